/*
 * Reads and writes `work_block` rows through `StoreAccess`. One column list, one insert statement
 * and one argument builder keep the field order in step with `blockFromRow`. Evidence is stored as
 * a JSON array of strings. Replacing suggested cascade blocks deletes and then inserts within one
 * write. One overload plans the new blocks from the surviving spans, read in that same write.
 * Updates that must leave locked blocks alone carry `locked=0` in their `WHERE` clause.
 */
#include "store/BlockStore.h"

#include "model/JsonFields.h"

namespace tavro {

namespace {

// The column order must match the indexes read in `blockFromRow`.
const char* const kBlockColumns =
    "SELECT id,project_id,task_id,start_ms,end_ms,duration_ms,summary,category,evidence_json,"
    "billable,rate_snapshot,cost_snapshot,amount,currency,confidence,status,source,locked,"
    "invoice_id";

// Eighteen placeholders, in the order `blockArgs` lists its values; the id is left to the
// database.
const char* const kInsertBlock =
    "INSERT INTO work_block (project_id,task_id,start_ms,end_ms,duration_ms,summary,category,"
    "evidence_json,billable,rate_snapshot,cost_snapshot,amount,currency,confidence,status,source,"
    "locked,invoice_id) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// A block overlaps the half-open span when it starts before `to` and ends after `from`. Bind the
// arguments as {to, from}. Example with span [100,200): a block [50,100) is out and a block
// [150,250) is in.
const char* const kOverlapping =
    " FROM work_block WHERE start_ms < ? AND end_ms > ? ORDER BY start_ms DESC";

// Only blocks that start in the span and are both suggested and from cascade. Approved blocks and
// blocks from other sources survive.
const char* const kDeleteSuggestedCascade =
    "DELETE FROM work_block WHERE start_ms>=? AND start_ms<? AND status='suggested' AND "
    "source='cascade'";

// Invalid UTF-8 in a text becomes U+FFFD rather than costing the whole list. Absent
// only when the writer still fails: the block is then not written at all, since storing
// "[]" in its place would lose the evidence for good.
std::optional<std::string> encodeEvidence(const std::vector<std::string>& evidence) {
  return JsonFields::dump(JsonFields::ordered_json(evidence));
}

// Malformed JSON or a value that is not an array gives an empty list, so a damaged row still
// loads.
std::vector<std::string> decodeEvidence(std::string_view text) {
  auto j = JsonFields::parse(text);
  if (!j || !j->is_array()) return {};
  std::vector<std::string> out;
  out.reserve(j->size());
  for (const auto& item : *j) {
    // A single non-string item discards the whole list rather than returning part of it.
    if (!item.is_string()) return {};
    out.push_back(item.get<std::string>());
  }
  return out;
}

// Empty when the evidence cannot be encoded. The value order mirrors `kInsertBlock`.
std::optional<DbArgs> blockArgs(const WorkBlock& b) {
  auto evidence = encodeEvidence(b.evidence);
  if (!evidence) return std::nullopt;
  return DbArgs{b.projectId,  b.taskId,       b.startMs,          b.endMs,
                b.durationMs, b.summary,      b.category,         std::move(*evidence),
                b.billable,   b.rateSnapshot, b.costSnapshot,     b.amount,
                b.currency,   b.confidence,   rawValue(b.status), rawValue(b.source),
                b.locked,     b.invoiceId};
}

WorkBlock blockFromRow(const DbRowView& r) {
  WorkBlock b;
  b.id = r.int64(0);
  b.projectId = r.optInt64(1);
  b.taskId = r.optInt64(2);
  b.startMs = r.int64(3);
  b.endMs = r.int64(4);
  b.durationMs = r.int64(5);
  b.summary = r.text(6);
  b.category = r.optText(7);
  // Unreadable evidence becomes an empty list instead of failing the row.
  b.evidence = decodeEvidence(r.text(8));
  b.billable = r.boolean(9);
  b.rateSnapshot = r.optReal(10);
  b.costSnapshot = r.optReal(11);
  b.amount = r.optReal(12);
  b.currency = r.optText(13);
  b.confidence = r.real(14);
  b.status = blockStatusFromDB(r.text(15));
  b.source = blockSourceFromDB(r.text(16));
  b.locked = r.boolean(17);
  b.invoiceId = r.optInt64(18);
  return b;
}

// Throws, so that the access rolls back, rather than writing a block without its
// evidence.
void insertBlockRow(DbConnection& db, const WorkBlock& b) {
  auto args = blockArgs(b);
  // Throwing inside the access makes the write roll back, so `insertBlock` stores nothing and a
  // batch keeps none of its blocks.
  if (!args) throw std::runtime_error("evidence could not be encoded");
  db.execute(kInsertBlock, *args);
}

int64_t replaceSuggestedIn(DbConnection& db, int64_t from, int64_t to,
                           const std::vector<WorkBlock>& blocks) {
  // The delete must come first, or it would remove the suggested cascade blocks just inserted.
  db.execute(kDeleteSuggestedCascade, {from, to});
  for (const auto& b : blocks) insertBlockRow(db, b);
  // Equals the number inserted, because any failed insert throws before this point.
  return static_cast<int64_t>(blocks.size());
}

std::vector<WorkBlock> fetchBlocks(DbConnection& db, std::string_view tail, const DbArgs& args) {
  std::vector<WorkBlock> out;
  db.forEachRow(std::string(kBlockColumns) + std::string(tail), args,
                [&](const DbRowView& r) { out.push_back(blockFromRow(r)); });
  return out;
}

}  // namespace

int64_t BlockStore::insertBlock(const WorkBlock& block) {
  return access_.write("insertBlock", [&](DbConnection& db) {
    insertBlockRow(db, block);
    return db.lastInsertRowId();
  });
}

int64_t BlockStore::deleteSuggestedCascade(int64_t from, int64_t to) {
  return access_.write("deleteSuggestedCascade", [&](DbConnection& db) {
    db.execute(kDeleteSuggestedCascade, {from, to});
    // Counts the rows removed by the delete just run.
    return db.changes();
  });
}

std::optional<int64_t> BlockStore::replaceSuggestedCascade(int64_t from, int64_t to,
                                                           const std::vector<WorkBlock>& blocks) {
  return access_.write("replaceSuggestedCascade", [&](DbConnection& db) {
    return std::optional<int64_t>(replaceSuggestedIn(db, from, to, blocks));
  });
}

std::optional<int64_t> BlockStore::replaceSuggestedCascade(int64_t from, int64_t to,
                                                           const BlockPlanner& plan) {
  return access_.write("replaceSuggestedCascade", [&](DbConnection& db) -> std::optional<int64_t> {
    std::vector<BlockSpan> kept;
    // The `NOT (...)` clause mirrors the delete condition exactly, so the kept set is every
    // overlapping block the delete will not remove. A suggested cascade block that starts before
    // `from` but reaches into the span is therefore kept.
    db.forEachRow(
        "SELECT start_ms,end_ms FROM work_block WHERE start_ms<? AND end_ms>? AND NOT "
        "(start_ms>=? AND start_ms<? AND status='suggested' AND source='cascade')",
        {to, from, from, to},
        [&](const DbRowView& r) { kept.emplace_back(r.int64(0), r.int64(1)); });
    // `plan` runs while the write is still open, on spans read in this same write.
    const std::vector<WorkBlock> blocks = plan(kept);
    return replaceSuggestedIn(db, from, to, blocks);
  });
}

std::vector<WorkBlock> BlockStore::blocksOverlapping(int64_t from, int64_t to) const {
  return access_.read("blocksOverlapping", [&](DbConnection& db) {
    // {to, from} matches the order of `start_ms<?` then `end_ms>?` in `kOverlapping`.
    return fetchBlocks(db, kOverlapping, {to, from});
  });
}

bool BlockStore::updateBlock(int64_t id, std::optional<int64_t> projectId,
                             std::optional<int64_t> taskId,
                             const std::optional<std::string>& category, BlockStatus status,
                             bool billable) {
  return access_.write("updateBlock", [&](DbConnection& db) {
    // A locked block matches nothing and is left unchanged. The result reports the write, not
    // whether a row changed.
    db.execute(
        "UPDATE work_block SET project_id=?,task_id=?,category=?,status=?,billable=? WHERE id=? "
        "AND locked=0",
        {projectId, taskId, category, rawValue(status), billable, id});
  });
}

std::vector<WorkBlock> BlockStore::blocksInRange(int64_t from, int64_t to) const {
  return access_.read("blocksInRange", [&](DbConnection& db) {
    return fetchBlocks(
        db, " FROM work_block WHERE start_ms>=? AND start_ms<? ORDER BY start_ms DESC", {from, to});
  });
}

std::vector<WorkBlock> BlockStore::blocksForInvoice(int64_t invoiceId) const {
  return access_.read("blocksForInvoice", [&](DbConnection& db) {
    return fetchBlocks(db, " FROM work_block WHERE invoice_id=? ORDER BY start_ms ASC",
                       {invoiceId});
  });
}

bool BlockStore::setBlockBilling(int64_t id, std::optional<double> rate, std::optional<double> cost,
                                 const std::optional<std::string>& currency,
                                 std::optional<double> amount) {
  return access_.write("setBlockBilling", [&](DbConnection& db) {
    // Like the general update, this leaves locked blocks untouched.
    db.execute(
        "UPDATE work_block SET rate_snapshot=?,cost_snapshot=?,currency=?,amount=? WHERE id=? AND "
        "locked=0",
        {rate, cost, currency, amount, id});
  });
}

int64_t BlockStore::approveBlocks(const std::vector<int64_t>& ids) {
  return access_.write("approveBlocks", [&](DbConnection& db) {
    int64_t total = 0;
    for (int64_t id : ids) {
      db.execute(
          "UPDATE work_block SET status='approved' WHERE id=? AND locked=0 AND "
          "status!='excluded'",
          {id});
      // Sums the rows each update changed. Locked, excluded and unknown ids add nothing; for
      // example, ids {1,2,3} with 2 locked give at most 2.
      total += db.changes();
    }
    return total;
  });
}

bool BlockStore::lockBlocks(const std::vector<int64_t>& ids, bool locked) {
  return access_.write("lockBlocks", [&](DbConnection& db) {
    // There is no lock filter, so this also unlocks invoiced blocks.
    for (int64_t id : ids) db.execute("UPDATE work_block SET locked=? WHERE id=?", {locked, id});
  });
}

int64_t BlockStore::invoiceBlocks(const std::vector<int64_t>& ids, int64_t invoiceId) {
  return access_.write("invoiceBlocks", [&](DbConnection& db) {
    int64_t total = 0;
    for (int64_t id : ids) {
      // A block billed on one invoice must not be billed again on another.
      db.execute(
          "UPDATE work_block SET invoice_id=?,status='invoiced',locked=1 WHERE id=? AND "
          "(invoice_id IS NULL OR invoice_id=?)",
          {invoiceId, id, invoiceId});
      // A block on another invoice adds 0; one already on this invoice matches again. Example: ids
      // {5,6} with 6 on invoice 9 and `invoiceId` 7 give 1. Setting `locked=1` keeps later
      // updates, billing changes and approval off the block.
      total += db.changes();
    }
    return total;
  });
}

}  // namespace tavro
