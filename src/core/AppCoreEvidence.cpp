// Segment evidence and recaps.
#include "core/AppCore.h"

namespace tavro {

SegmentEvidence AppCore::segmentEvidence(const SessionSegment&, int64_t, const std::string&) {
  return {};
}

RecapResult AppCore::generateRecap(int64_t, int64_t) { return {}; }

}  // namespace tavro
