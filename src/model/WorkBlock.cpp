#include "model/WorkBlock.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const WorkBlock& a, const WorkBlock& b) {
  return a.id == b.id && a.projectId == b.projectId && a.taskId == b.taskId &&
         a.startMs == b.startMs && a.endMs == b.endMs && a.durationMs == b.durationMs &&
         Unicode::canonicallyEqual(a.summary, b.summary) &&
         Unicode::canonicallyEqualOptional(a.category, b.category) &&
         Unicode::canonicallyEqualLists(a.evidence, b.evidence) && a.billable == b.billable &&
         a.rateSnapshot == b.rateSnapshot && a.costSnapshot == b.costSnapshot &&
         Unicode::canonicallyEqualOptional(a.currency, b.currency) && a.amount == b.amount &&
         a.confidence == b.confidence && a.status == b.status && a.source == b.source &&
         a.locked == b.locked && a.invoiceId == b.invoiceId;
}

JsonFields::ordered_json WorkBlock::toJson() const {
  JsonFields::ordered_json j;
  JsonFields::putOpt(j, "id", id);
  JsonFields::putOpt(j, "projectId", projectId);
  JsonFields::putOpt(j, "taskId", taskId);
  j["startMs"] = startMs;
  j["endMs"] = endMs;
  j["durationMs"] = durationMs;
  j["summary"] = summary;
  JsonFields::putOpt(j, "category", category);
  j["evidence"] = evidence;
  j["billable"] = billable;
  JsonFields::putOpt(j, "rateSnapshot", rateSnapshot);
  JsonFields::putOpt(j, "costSnapshot", costSnapshot);
  JsonFields::putOpt(j, "currency", currency);
  JsonFields::putOpt(j, "amount", amount);
  j["confidence"] = confidence;
  j["status"] = tavro::toJson(status);
  j["source"] = tavro::toJson(source);
  j["locked"] = locked;
  JsonFields::putOpt(j, "invoiceId", invoiceId);
  return j;
}

std::optional<WorkBlock> WorkBlock::fromJson(const JsonFields::json& j) {
  WorkBlock b;
  if (!JsonFields::readOptInt64(j, "id", b.id) ||
      !JsonFields::readOptInt64(j, "projectId", b.projectId) ||
      !JsonFields::readOptInt64(j, "taskId", b.taskId) ||
      !JsonFields::readInt64(j, "startMs", b.startMs) ||
      !JsonFields::readInt64(j, "endMs", b.endMs) ||
      !JsonFields::readInt64(j, "durationMs", b.durationMs) ||
      !JsonFields::readString(j, "summary", b.summary) ||
      !JsonFields::readOptString(j, "category", b.category) ||
      !JsonFields::readStringList(j, "evidence", b.evidence) ||
      !JsonFields::readBool(j, "billable", b.billable) ||
      !JsonFields::readOptDouble(j, "rateSnapshot", b.rateSnapshot) ||
      !JsonFields::readOptDouble(j, "costSnapshot", b.costSnapshot) ||
      !JsonFields::readOptString(j, "currency", b.currency) ||
      !JsonFields::readOptDouble(j, "amount", b.amount) ||
      !JsonFields::readDouble(j, "confidence", b.confidence) ||
      !JsonFields::readBool(j, "locked", b.locked) ||
      !JsonFields::readOptInt64(j, "invoiceId", b.invoiceId)) {
    return std::nullopt;
  }
  auto status = j.find("status");
  auto source = j.find("source");
  if (status == j.end() || source == j.end()) return std::nullopt;
  auto st = blockStatusFromJson(*status);
  auto so = blockSourceFromJson(*source);
  if (!st || !so) return std::nullopt;
  b.status = *st;
  b.source = *so;
  return b;
}

}  // namespace tavro
