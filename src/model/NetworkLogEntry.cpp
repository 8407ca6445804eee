#include "model/NetworkLogEntry.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const NetworkLogEntry& a, const NetworkLogEntry& b) {
  return a.tsMs == b.tsMs && a.status == b.status && a.latencyMs == b.latencyMs &&
         a.reqBytes == b.reqBytes && a.respBytes == b.respBytes &&
         Unicode::canonicallyEqual(a.feature, b.feature) &&
         Unicode::canonicallyEqual(a.host, b.host) && Unicode::canonicallyEqual(a.path, b.path);
}

JsonFields::ordered_json NetworkLogEntry::toJson() const {
  JsonFields::ordered_json j;
  j["tsMs"] = tsMs;
  j["feature"] = feature;
  j["host"] = host;
  j["path"] = path;
  j["status"] = status;
  j["latencyMs"] = latencyMs;
  j["reqBytes"] = reqBytes;
  j["respBytes"] = respBytes;
  return j;
}

std::optional<NetworkLogEntry> NetworkLogEntry::fromJson(const JsonFields::json& j) {
  NetworkLogEntry e;
  if (!JsonFields::readInt64(j, "tsMs", e.tsMs) ||
      !JsonFields::readString(j, "feature", e.feature) ||
      !JsonFields::readString(j, "host", e.host) || !JsonFields::readString(j, "path", e.path) ||
      !JsonFields::readInt64(j, "status", e.status) ||
      !JsonFields::readInt64(j, "latencyMs", e.latencyMs) ||
      !JsonFields::readInt64(j, "reqBytes", e.reqBytes) ||
      !JsonFields::readInt64(j, "respBytes", e.respBytes)) {
    return std::nullopt;
  }
  return e;
}

}  // namespace tavro
