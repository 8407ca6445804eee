// Work blocks.

#include "model/JsonFields.h"
#include "store/Store.h"

namespace tavro {

namespace {

// The column order fixes the indices blockFromRow reads, 0 for id through 18 for invoice_id, so a
// column added or moved here must move there too. Callers append their own FROM, WHERE and ORDER
// BY.
const char* const kBlockColumns =
    "SELECT id,project_id,task_id,start_ms,end_ms,duration_ms,summary,category,evidence_json,"
    "billable,rate_snapshot,cost_snapshot,amount,currency,confidence,status,source,locked,"
    "invoice_id";

// There are eighteen placeholders, bound by position from blockArgs. The id is left out so the
// database assigns it.
const char* const kInsertBlock =
    "INSERT INTO work_block (project_id,task_id,start_ms,end_ms,duration_ms,summary,category,"
    "evidence_json,billable,rate_snapshot,cost_snapshot,amount,currency,confidence,status,source,"
    "locked,invoice_id) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// The range is half-open on start_ms. With from=1000 and to=2000, a block starting at 1000 is
// deleted and one starting at 2000 is kept. Only rows that are both suggested and from cascade
// match, so approved, excluded or otherwise sourced blocks in the window survive.
const char* const kDeleteSuggestedCascade =
    "DELETE FROM work_block WHERE start_ms>=? AND start_ms<? AND status='suggested' AND "
    "source='cascade'";

// Invalid UTF-8 in a text becomes U+FFFD rather than costing the whole list. Absent
// only when the writer still fails: the block is then not written at all, since storing
// "[]" in its place would lose the evidence for good.
std::optional<std::string> encodeEvidence(const std::vector<std::string>& evidence) {
  return JsonFields::dump(JsonFields::ordered_json(evidence));
}

// Any flaw gives an empty list, never a partial one. Text that does not parse, a non-array, or an
// array such as ["a",1] all decode to {}.
std::vector<std::string> decodeEvidence(std::string_view text) {
  auto j = JsonFields::parse(text);
  if (!j || !j->is_array()) return {};
  std::vector<std::string> out;
  out.reserve(j->size());
  for (const auto& item : *j) {
    if (!item.is_string()) return {};
    out.push_back(item.get<std::string>());
  }
  return out;
}

// The values follow the column order of kInsertBlock. Status and source go in as their raw text.
// The result is absent only when the evidence cannot be encoded, so no row is written with lost
// evidence.
std::optional<DbArgs> blockArgs(const WorkBlock& b) {
  auto evidence = encodeEvidence(b.evidence);
  if (!evidence) return std::nullopt;
  return DbArgs{b.projectId,  b.taskId,       b.startMs,          b.endMs,
                b.durationMs, b.summary,      b.category,         std::move(*evidence),
                b.billable,   b.rateSnapshot, b.costSnapshot,     b.amount,
                b.currency,   b.confidence,   rawValue(b.status), rawValue(b.source),
                b.locked,     b.invoiceId};
}

}  // namespace

// The row must come from a query that starts with kBlockColumns. Nullable columns are read through
// the opt accessors.
WorkBlock Store::blockFromRow(const DbRow& r) {
  WorkBlock b;
  b.id = r[0].int64();
  b.projectId = r[1].optInt64();
  b.taskId = r[2].optInt64();
  b.startMs = r[3].int64();
  b.endMs = r[4].int64();
  b.durationMs = r[5].int64();
  b.summary = r[6].text();
  b.category = r[7].optText();
  // Corrupt evidence text loads as an empty list rather than failing the whole row.
  b.evidence = decodeEvidence(r[8].text());
  b.billable = r[9].boolean();
  b.rateSnapshot = r[10].optReal();
  b.costSnapshot = r[11].optReal();
  b.amount = r[12].optReal();
  b.currency = r[13].optText();
  b.confidence = r[14].real();
  b.status = blockStatusFromDB(r[15].text());
  b.source = blockSourceFromDB(r[16].text());
  b.locked = r[17].boolean();
  b.invoiceId = r[18].optInt64();
  return b;
}

// When the evidence cannot be encoded, 0 is returned without touching the database.
int64_t Store::insertBlock(const WorkBlock& block) {
  auto args = blockArgs(block);
  if (!args) return 0;
  return execReturningID(kInsertBlock, *args);
}

// The count comes from db.changes() after the delete. Any exception also returns 0, so 0 means
// either that nothing matched or that the write failed.
int64_t Store::deleteSuggestedCascade(int64_t from, int64_t to) {
  try {
    return db_->write([&](DbConnection& db) {
      db.execute(kDeleteSuggestedCascade, {from, to});
      return db.changes();
    });
  } catch (const std::exception&) {
    return 0;
  }
}

// Deleting and inserting share one db_->write call. A block whose evidence fails to encode throws
// out of the lambda, and the catch returns 0 instead of a count. On success the count is the
// number of blocks inserted, not the number deleted.
int64_t Store::replaceSuggestedCascade(int64_t from, int64_t to,
                                       const std::vector<WorkBlock>& blocks) {
  try {
    return db_->write([&](DbConnection& db) {
      db.execute(kDeleteSuggestedCascade, {from, to});
      for (const auto& b : blocks) {
        auto args = blockArgs(b);
        if (!args) throw std::runtime_error("evidence could not be encoded");
        db.execute(kInsertBlock, *args);
      }
      return static_cast<int64_t>(blocks.size());
    });
  } catch (const std::exception&) {
    return 0;
  }
}

// A block overlaps when it starts before `to` and ends after `from`, so touching at an edge is not
// overlap. With from=100 and to=200, a block from 50 to 100 is left out and one from 50 to 101 is
// included. The arguments go {to, from} to match the placeholder order. Newest blocks come first.
std::vector<WorkBlock> Store::blocksOverlapping(int64_t from, int64_t to) {
  std::vector<WorkBlock> out;
  for (const auto& r :
       rows(std::string(kBlockColumns) +
                " FROM work_block WHERE start_ms < ? AND end_ms > ? ORDER BY start_ms DESC",
            {to, from})) {
    out.push_back(blockFromRow(r));
  }
  return out;
}

// Locked blocks are skipped without any signal to the caller. All five fields are overwritten
// together, so a caller changing one must pass the current values of the others.
void Store::updateBlock(int64_t id, std::optional<int64_t> projectId, std::optional<int64_t> taskId,
                        const std::optional<std::string>& category, BlockStatus status,
                        bool billable) {
  exec(
      "UPDATE work_block SET project_id=?,task_id=?,category=?,status=?,billable=? WHERE id=? AND "
      "locked=0",
      {projectId, taskId, category, rawValue(status), billable, id});
}

// Unlike blocksOverlapping, this selects by start time alone in [from, to). A block that began
// before `from` is left out even if it runs into the range.
std::vector<WorkBlock> Store::blocksInRange(int64_t from, int64_t to) {
  std::vector<WorkBlock> out;
  for (const auto& r :
       rows(std::string(kBlockColumns) +
                " FROM work_block WHERE start_ms>=? AND start_ms<? ORDER BY start_ms DESC",
            {from, to})) {
    out.push_back(blockFromRow(r));
  }
  return out;
}

// Invoice lines come oldest first, the reverse of the range queries.
std::vector<WorkBlock> Store::blocksForInvoice(int64_t invoiceId) {
  std::vector<WorkBlock> out;
  for (const auto& r : rows(
           std::string(kBlockColumns) + " FROM work_block WHERE invoice_id=? ORDER BY start_ms ASC",
           {invoiceId})) {
    out.push_back(blockFromRow(r));
  }
  return out;
}

// The locked=0 guard freezes the billing snapshots once invoiceBlocks has locked a block.
void Store::setBlockBilling(int64_t id, std::optional<double> rate, std::optional<double> cost,
                            const std::optional<std::string>& currency,
                            std::optional<double> amount) {
  exec(
      "UPDATE work_block SET rate_snapshot=?,cost_snapshot=?,currency=?,amount=? WHERE id=? AND "
      "locked=0",
      {rate, cost, currency, amount, id});
}

// The rows changed are counted per id. Ids that are locked, excluded or missing add nothing, so
// the total can be less than ids.size().
int64_t Store::approveBlocks(const std::vector<int64_t>& ids) {
  try {
    return db_->write([&](DbConnection& db) {
      int64_t total = 0;
      for (int64_t id : ids) {
        db.execute(
            "UPDATE work_block SET status='approved' WHERE id=? AND locked=0 AND "
            "status!='excluded'",
            {id});
        total += db.changes();
      }
      return total;
    });
  } catch (const std::exception&) {
    return 0;
  }
}

// The flag is set without the locked or status guards the other updates use. This can also unlock
// an invoiced block, after which updateBlock and setBlockBilling apply to it again.
void Store::lockBlocks(const std::vector<int64_t>& ids, bool locked) {
  writeAll([&](DbConnection& db) {
    for (int64_t id : ids) db.execute("UPDATE work_block SET locked=? WHERE id=?", {locked, id});
  });
}

// Passing the block's own invoice again re-applies the change and counts it. A block already on
// another invoice is left alone and not counted. For example, a block on invoice 7 passed with
// invoiceId 9 adds 0. Setting locked=1 makes updateBlock, setBlockBilling and approveBlocks skip
// the block from then on.
int64_t Store::invoiceBlocks(const std::vector<int64_t>& ids, int64_t invoiceId) {
  try {
    return db_->write([&](DbConnection& db) {
      int64_t total = 0;
      for (int64_t id : ids) {
        // A block billed on one invoice must not be billed again on another.
        db.execute(
            "UPDATE work_block SET invoice_id=?,status='invoiced',locked=1 WHERE id=? AND "
            "(invoice_id IS NULL OR invoice_id=?)",
            {invoiceId, id, invoiceId});
        total += db.changes();
      }
      return total;
    });
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace tavro
