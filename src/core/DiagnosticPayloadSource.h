#pragma once

namespace tavro {

class CrashReporter;

// The platform's source of crash and metric payloads (a crash hook on Linux).
class DiagnosticPayloadSource {
 public:
  virtual ~DiagnosticPayloadSource() = default;
  // Hands the reporter what earlier runs left and starts watching this run.
  virtual void start(CrashReporter& reporter) = 0;
};

}  // namespace tavro
