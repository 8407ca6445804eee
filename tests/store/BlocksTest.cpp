/*
 * Checks the work-block side of the store: every field read back after an insert, fallbacks for
 * stored names and evidence JSON it cannot read, half-open range and overlap queries, replacement
 * of suggested cascade blocks in a span, and the batch calls that approve, lock and invoice. The
 * block helper fills fixed defaults, so each test sets only what it checks. Files pairs a
 * file-backed Store with a RawSqlite connection on the same path. That connection reads raw
 * columns, inserts rows the API would not write, and adds triggers that make writes fail, so the
 * tests can check that the store rolls back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/Store.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

using namespace tavro;
using tavro::test::RawSqlite;
using tavro::test::TempDir;

namespace {

// durationMs is derived as end - start. The summary carries the start, so blocks can be told apart
// when compared, and each block defaults to suggested, cascade, billable and 0.85 confidence.
WorkBlock block(int64_t start, int64_t end, BlockStatus status = BlockStatus::suggested,
                BlockSource source = BlockSource::cascade) {
  WorkBlock b;
  b.startMs = start;
  b.endMs = end;
  b.durationMs = end - start;
  b.summary = "work " + std::to_string(start);
  b.billable = true;
  b.confidence = 0.85;
  b.status = status;
  b.source = source;
  return b;
}

// Reduces blocks to their start times, so a test can compare order at a glance.
std::vector<int64_t> starts(const std::vector<WorkBlock>& blocks) {
  std::vector<int64_t> out;
  for (const auto& b : blocks) out.push_back(b.startMs);
  return out;
}

// A file-backed store and a second connection to inspect and sabotage it.
struct Files {
  TempDir dir;
  std::string path = dir.file("tavro-raw.sqlite");
  Store store{path};
  RawSqlite raw{path};
};

}  // namespace

TEST(Blocks, InsertReadsBackEveryFieldAndAbsentOptionalsAsNull) {
  Files f;
  WorkBlock full = block(1000, 5000, BlockStatus::approved, BlockSource::manual);
  full.projectId = 3;
  full.taskId = 4;
  full.category = "Client work";
  // The third item is "café" as UTF-8 bytes, to show that multi-byte text round-trips.
  full.evidence = {"repo:api", "app:Code", "caf\xC3\xA9"};
  full.rateSnapshot = 120.0;
  full.costSnapshot = 60.0;
  full.currency = "EUR";
  full.amount = 133.33;
  full.locked = true;
  full.invoiceId = 9;
  full.id = f.store.blocks().insertBlock(full);
  ASSERT_GT(*full.id, 0);

  WorkBlock bare = block(6000, 7000);
  bare.id = f.store.blocks().insertBlock(bare);
  // In this expectation, | separates columns and ∅ stands for NULL. Evidence with no items is
  // stored as the text [] rather than NULL.
  EXPECT_EQ(f.raw.one("SELECT project_id, task_id, category, evidence_json, rate_snapshot, "
                      "cost_snapshot, currency, amount, invoice_id FROM work_block WHERE id=" +
                      std::to_string(*bare.id)),
            "∅|∅|∅|[]|∅|∅|∅|∅|∅");

  // blocksInRange lists the later start first, so bare comes before full. The equality covers
  // every field, id included.
  EXPECT_EQ(f.store.blocks().blocksInRange(0, 10000), (std::vector<WorkBlock>{bare, full}));
}

TEST(Blocks, UnknownStoredNamesAndBadEvidenceFallBack) {
  Files f;
  // Row by row: an object instead of an array, an array holding a non-string, and text that is not
  // JSON each give empty evidence. Status and source names match only in exact lowercase, so
  // 'Approved', '', 'MANUAL', 'manual ' and 'bogus' fall back to suggested and cascade. The
  // escaped slash in the fourth row decodes to x/y.
  f.raw.exec(
      "INSERT INTO work_block (start_ms,end_ms,duration_ms,summary,evidence_json,status,source) "
      "VALUES (1,2,1,'a','{\"x\":1}','Approved','MANUAL'),"
      "(3,4,1,'b','[\"ok\",2]','','manual '),"
      "(5,6,1,'c','not json','approved','manual'),"
      "(7,8,1,'d','[\"x\\/y\"]','bogus','Cascade')");
  auto blocks = f.store.blocks().blocksInRange(0, 10);
  ASSERT_EQ(blocks.size(), 4u);
  // Reversing puts the rows back in the order they were inserted, starts 1, 3, 5, 7.
  std::reverse(blocks.begin(), blocks.end());
  EXPECT_EQ(blocks[0].status, BlockStatus::suggested);
  EXPECT_EQ(blocks[0].source, BlockSource::cascade);
  EXPECT_TRUE(blocks[0].evidence.empty());
  EXPECT_EQ(blocks[1].status, BlockStatus::suggested);
  EXPECT_EQ(blocks[1].source, BlockSource::cascade);
  EXPECT_TRUE(blocks[1].evidence.empty());
  EXPECT_EQ(blocks[2].status, BlockStatus::approved);
  EXPECT_EQ(blocks[2].source, BlockSource::manual);
  EXPECT_EQ(blocks[3].evidence, (std::vector<std::string>{"x/y"}));
  EXPECT_EQ(blocks[3].source, BlockSource::cascade);
}

TEST(Blocks, EvidenceWithInvalidUtf8IsKeptWithReplacementCharacters) {
  auto store = Store::inMemory();
  WorkBlock b = block(0, 10);
  b.evidence = {"good", "bad \xFF byte"};
  ASSERT_GT(store->blocks().insertBlock(b), 0);
  // The 0xFF byte is not valid UTF-8. It comes back as the UTF-8 replacement character, and the
  // item itself is kept.
  EXPECT_EQ(store->blocks().blocksInRange(0, 10)[0].evidence,
            (std::vector<std::string>{"good", "bad \xEF\xBF\xBD byte"}));
}

TEST(Blocks, OverlapAndRangeEdgesAreHalfOpen) {
  auto store = Store::inMemory();
  for (auto [s, e] : std::vector<std::pair<int64_t, int64_t>>{
           {0, 1000}, {0, 1001}, {500, 5000}, {1500, 1600}, {1999, 3000}, {2000, 3000}}) {
    store->blocks().insertBlock(block(s, e));
  }
  // A block overlaps [1000, 2000) when it starts before 2000 and ends after 1000. So {0,1000} and
  // {2000,3000} are out, and {0,1001} and {1999,3000} are in.
  EXPECT_EQ(starts(store->blocks().blocksOverlapping(1000, 2000)),
            (std::vector<int64_t>{1999, 1500, 500, 0}));
  // The range query keeps only blocks whose start lies in [1000, 2000), which leaves 1500 and
  // 1999.
  EXPECT_EQ(starts(store->blocks().blocksInRange(1000, 2000)), (std::vector<int64_t>{1999, 1500}));
}

TEST(Blocks, ReattributionReplacesOnlySuggestedCascadeBlocksStartingInTheSpan) {
  Files f;
  f.store.blocks().insertBlock(block(500, 1500));  // starts before the span
  f.store.blocks().insertBlock(block(1000, 1100));
  f.store.blocks().insertBlock(block(1200, 1300, BlockStatus::suggested, BlockSource::manual));
  f.store.blocks().insertBlock(block(1300, 1400, BlockStatus::confirmed));
  f.store.blocks().insertBlock(block(1400, 1500, BlockStatus::edited));
  f.store.blocks().insertBlock(block(1600, 1700));
  f.store.blocks().insertBlock(block(2000, 2100));  // starts at the span's end

  // Only 1000 and 1600 are suggested cascade blocks starting in the span. Manual, confirmed and
  // edited blocks stay, and so do blocks starting at 500 or at 2000. The call returns 1 here,
  // though two rows went and one came in.
  EXPECT_EQ(f.store.blocks().replaceSuggestedCascade(1000, 2000, {block(1050, 1900)}), 1);
  EXPECT_EQ(starts(f.store.blocks().blocksInRange(0, 3000)),
            (std::vector<int64_t>{2000, 1400, 1300, 1200, 1050, 500}));

  // A failing insert leaves the span exactly as it was.
  f.raw.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON work_block WHEN NEW.summary='boom' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  WorkBlock boom = block(1060, 1070);
  boom.summary = "boom";
  // The trigger refuses only the second block, yet the 1010 block inserted before it is gone too.
  // The call returns nullopt, and the listing below matches the one above.
  EXPECT_EQ(f.store.blocks().replaceSuggestedCascade(1000, 2000, {block(1010, 1020), boom}),
            std::nullopt);
  EXPECT_EQ(starts(f.store.blocks().blocksInRange(0, 3000)),
            (std::vector<int64_t>{2000, 1400, 1300, 1200, 1050, 500}));

  // This removes the 1050 block from the first replacement; a second call finds nothing and
  // returns 0.
  EXPECT_EQ(f.store.blocks().deleteSuggestedCascade(1000, 2000), 1);
  EXPECT_EQ(f.store.blocks().deleteSuggestedCascade(1000, 2000), 0);
}

TEST(Blocks, LockedBlocksIgnoreUpdatesAndBillingButNotLockingOrInvoicing) {
  auto store = Store::inMemory();
  WorkBlock b = block(0, 10);
  b.projectId = 5;
  const int64_t open = store->blocks().insertBlock(b);
  b.locked = true;
  const int64_t locked = store->blocks().insertBlock(b);

  for (int64_t id : {open, locked}) {
    // The nullopt project clears the open block's project. The locked block takes neither this
    // update nor the billing below.
    store->blocks().updateBlock(id, std::nullopt, 2, std::string("Admin"), BlockStatus::edited,
                                false);
    store->blocks().setBlockBilling(id, 100.0, 40.0, std::string("EUR"), 1.5);
  }
  auto blocks = store->blocks().blocksInRange(0, 1);
  ASSERT_EQ(blocks.size(), 2u);
  // Both blocks share a start, so the test picks them by id instead of relying on their order.
  const WorkBlock& o = blocks[0].id == open ? blocks[0] : blocks[1];
  const WorkBlock& l = blocks[0].id == open ? blocks[1] : blocks[0];
  EXPECT_FALSE(o.projectId);  // an absent project clears it
  EXPECT_EQ(o.taskId, 2);
  EXPECT_EQ(o.status, BlockStatus::edited);
  EXPECT_EQ(o.currency, "EUR");
  EXPECT_EQ(l.projectId, 5);
  EXPECT_EQ(l.status, BlockStatus::suggested);
  EXPECT_FALSE(l.currency);
}

TEST(Blocks, ApprovalSkipsLockedAndExcludedAndCountsRepeats) {
  auto store = Store::inMemory();
  const int64_t a = store->blocks().insertBlock(block(0, 1));
  WorkBlock lockedBlock = block(1, 2);
  lockedBlock.locked = true;
  const int64_t l = store->blocks().insertBlock(lockedBlock);
  const int64_t x = store->blocks().insertBlock(block(2, 3, BlockStatus::excluded));
  // Only a counts: the locked and the excluded blocks are skipped. Below, a repeated id is counted
  // once per occurrence, and an empty list gives 0.
  EXPECT_EQ(store->blocks().approveBlocks({a, l, x}), 1);
  EXPECT_EQ(store->blocks().approveBlocks({a, a}), 2);
  EXPECT_EQ(store->blocks().approveBlocks({}), 0);
}

TEST(Blocks, BatchesRollBackWholeOnAFailure) {
  Files f;
  const int64_t a = f.store.blocks().insertBlock(block(0, 1));
  const int64_t b = f.store.blocks().insertBlock(block(1, 2));
  const int64_t c = f.store.blocks().insertBlock(block(2, 3));
  // The trigger refuses only an update of c, so a and b would change if the batches were not
  // all-or-nothing.
  f.raw.exec("CREATE TRIGGER refuse BEFORE UPDATE ON work_block WHEN NEW.id=" + std::to_string(c) +
             " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const auto before = f.raw.query("SELECT * FROM work_block ORDER BY id");

  EXPECT_EQ(f.store.blocks().approveBlocks({a, b, c}), 0);
  f.store.blocks().lockBlocks({a, b, c}, true);
  EXPECT_EQ(f.store.blocks().invoiceBlocks({a, b, c}, 7), 0);
  // After all three batches, the raw table matches the snapshot taken before them, so none of them
  // left a partial change.
  EXPECT_EQ(f.raw.query("SELECT * FROM work_block ORDER BY id"), before);
}

TEST(Blocks, InvoicingLocksAnyBlockButNeverMovesOneFromAnotherInvoice) {
  auto store = Store::inMemory();
  WorkBlock lockedBlock = block(300, 400);
  lockedBlock.locked = true;
  const int64_t a = store->blocks().insertBlock(block(100, 200, BlockStatus::excluded));
  const int64_t b = store->blocks().insertBlock(lockedBlock);
  const int64_t c = store->blocks().insertBlock(block(0, 50));

  // Invoicing takes excluded and locked blocks too: both count, turn invoiced and end up locked.
  EXPECT_EQ(store->blocks().invoiceBlocks({b, a}, 7), 2);
  EXPECT_EQ(store->blocks().invoiceBlocks({a, c}, 8), 1);  // a stays on invoice 7
  EXPECT_EQ(store->blocks().invoiceBlocks({a}, 7),
            1);  // invoicing again on the same one is harmless

  auto seven = store->blocks().blocksForInvoice(7);
  EXPECT_EQ(starts(seven), (std::vector<int64_t>{100, 300}));
  for (const auto& blk : seven) {
    EXPECT_EQ(blk.status, BlockStatus::invoiced);
    EXPECT_TRUE(blk.locked);
  }
  // blocksForInvoice lists the earliest start first, the reverse of blocksInRange.
  EXPECT_EQ(starts(store->blocks().blocksForInvoice(8)), (std::vector<int64_t>{0}));

  store->blocks().lockBlocks({c}, false);
  // Unlocking still works on a block that is on an invoice.
  EXPECT_FALSE(store->blocks().blocksForInvoice(8)[0].locked);
}
