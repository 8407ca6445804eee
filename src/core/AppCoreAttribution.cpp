// Attribution of recorded time to projects.
#include "core/AppCore.h"

namespace tavro {

AttributionResult AppCore::runAttributionSync(int64_t, int64_t, const std::optional<std::string>&) {
  return {};
}

void AppCore::startPostStopAttribution() {}

}  // namespace tavro
