#include "platform/CrashHook.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

#include <cstring>
#include <vector>

#include "synthesis/CrashReporter.h"

namespace tavro {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
constexpr size_t kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// Filled before the handlers are installed and only read by them: the handler may use
// nothing that allocates or locks.
char gMarkerPath[4096];
struct sigaction gPrevious[kSignalCount];

void onFatalSignal(int signal) {
  const int fd = ::open(gMarkerPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd >= 0) {
    static const char kLine[] = "crash\n";
    (void)!::write(fd, kLine, sizeof kLine - 1);
    ::close(fd);
  }
  // Hand the signal on to what was there before us (by default: end with a core dump).
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (kSignals[i] == signal) ::sigaction(signal, &gPrevious[i], nullptr);
  }
  ::raise(signal);
}

}  // namespace

CrashHook::CrashHook(const std::string& folder) : markerPath_(folder + "/" + kMarkerFileName) {}

void CrashHook::start(CrashReporter& reporter) {
  struct stat info {};
  // Deleted before it is reported, so one crash is never reported twice.
  if (::lstat(markerPath_.c_str(), &info) == 0 && ::unlink(markerPath_.c_str()) == 0) {
    DiagnosticPayload payload;
    payload.crashDiagnostics = 1;
    reporter.didReceive(std::vector<DiagnosticPayload>{payload});
  }
  install();
}

void CrashHook::install() {
  if (markerPath_.size() >= sizeof gMarkerPath) return;
  std::memcpy(gMarkerPath, markerPath_.c_str(), markerPath_.size() + 1);
  // A second installation would record our own handler as the one to hand on to, and a
  // fatal signal would then never end the process.
  static bool installed = false;
  if (installed) return;
  installed = true;

  // A stack overflow leaves no stack for the handler: give this thread a spare one.
  static std::vector<char> spareStack(std::size_t{64} * 1024);
  stack_t spare{};
  spare.ss_sp = spareStack.data();
  spare.ss_size = spareStack.size();
  (void)::sigaltstack(&spare, nullptr);

  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  for (size_t i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &action, &gPrevious[i]);
}

}  // namespace tavro
