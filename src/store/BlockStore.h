#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/BlockStatus.h"
#include "model/WorkBlock.h"
#include "store/StoreAccess.h"

namespace tavro {

// Work blocks (`work_block`): attributed spans of time with their billing state. A locked
// block is left alone by the general update, the billing update and approval. Spans are
// half-open: `from` inclusive, `to` exclusive.
class BlockStore {
 public:
  explicit BlockStore(StoreAccess access) : access_(access) {}

  // The new row id (the block's own id is ignored); 0 on failure.
  int64_t insertBlock(const WorkBlock& block);
  // Deletes the suggested cascade blocks that start in the span; the number deleted.
  int64_t deleteSuggestedCascade(int64_t from, int64_t to);
  // The span's suggested cascade blocks replaced by `blocks` in one transaction: all or
  // nothing, so no reader sees the span without blocks and a failure loses none. The
  // number of blocks inserted; none on failure, so that a span with nothing left to write
  // is told from one whose blocks were refused.
  std::optional<int64_t> replaceSuggestedCascade(int64_t from, int64_t to,
                                                 const std::vector<WorkBlock>& blocks);
  // The same, with the new blocks made by `plan` from the times of the blocks that stay
  // (every other block overlapping the span), read in the same transaction, so a block
  // written meanwhile can never be counted twice.
  using BlockSpan = std::pair<int64_t, int64_t>;
  using BlockPlanner = std::function<std::vector<WorkBlock>(const std::vector<BlockSpan>& kept)>;
  std::optional<int64_t> replaceSuggestedCascade(int64_t from, int64_t to,
                                                 const BlockPlanner& plan);
  // Blocks overlapping the span, latest start first.
  std::vector<WorkBlock> blocksOverlapping(int64_t from, int64_t to) const;
  // Replaces project, task, category, status and billable flag of an unlocked block.
  bool updateBlock(int64_t id, std::optional<int64_t> projectId, std::optional<int64_t> taskId,
                   const std::optional<std::string>& category, BlockStatus status, bool billable);
  // Blocks starting in the span, latest start first.
  std::vector<WorkBlock> blocksInRange(int64_t from, int64_t to) const;
  // The invoice's blocks, earliest start first.
  std::vector<WorkBlock> blocksForInvoice(int64_t invoiceId) const;
  bool setBlockBilling(int64_t id, std::optional<double> rate, std::optional<double> cost,
                       const std::optional<std::string>& currency, std::optional<double> amount);
  // Batches run in one transaction: a failure leaves every listed block as it was.
  int64_t approveBlocks(const std::vector<int64_t>& ids);
  bool lockBlocks(const std::vector<int64_t>& ids, bool locked);
  // Blocks already on another invoice stay there.
  int64_t invoiceBlocks(const std::vector<int64_t>& ids, int64_t invoiceId);

 private:
  StoreAccess access_;
};

}  // namespace tavro
