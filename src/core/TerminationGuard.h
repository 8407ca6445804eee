#pragma once

#include <functional>

namespace tavro {

// Keeps the system from ending a recording without warning: while held, a system shutdown
// waits until the current write is done (logind's delay inhibitor on Linux).
class TerminationGuard {
 public:
  // Called on a thread of the guard when the system announces a shutdown (true) or calls
  // an announced one off (false).
  using ShutdownHandler = std::function<void(bool starting)>;

  virtual ~TerminationGuard() = default;
  // Takes the guard; taking it twice holds it once. Never blocks on the system.
  virtual void acquire() = 0;
  // Lets the system go on; a no-op when not held.
  virtual void release() = 0;
  // Replaces the handler; an empty one stops the calls. Returns after any running call.
  virtual void setShutdownHandler(ShutdownHandler handler) = 0;
};

}  // namespace tavro
