#pragma once

#include <cstdint>
#include <optional>

namespace tavro {

// What a platform reports about failures of earlier runs, reduced to what diagnostics
// read: how many entries each of its four lists holds (absent: the payload has no such
// list). No stack, log or message is carried.
struct DiagnosticPayload {
  std::optional<int64_t> crashDiagnostics;
  std::optional<int64_t> hangDiagnostics;
  std::optional<int64_t> cpuExceptionDiagnostics;
  std::optional<int64_t> diskWriteExceptionDiagnostics;
};

}  // namespace tavro
