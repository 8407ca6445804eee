/*
 * Records the GUI thread's id and reports broken thread rules. Each rule prints its message only
 * once, but strict mode aborts on every breach.
 */
#include "app/ThreadRules.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace tavro::ThreadRules {

namespace {

std::atomic<std::thread::id> guiThread;
std::atomic<bool> strict{false};
std::atomic<bool> storeRuleSaid{false};
std::atomic<bool> guiRuleSaid{false};

void broken(std::atomic<bool>& said, const char* rule) {
  // exchange lets only one caller print, even when two threads break the rule at once.
  if (!said.exchange(true)) std::fprintf(stderr, "tavro: thread rule broken: %s\n", rule);
  if (strict.load()) std::abort();
}

}  // namespace

void adoptGuiThread() {
  const char* setting = std::getenv("TAVRO_STRICT_THREADS");
  strict.store(setting != nullptr && std::strcmp(setting, "1") == 0);
  guiThread.store(std::this_thread::get_id());
}

bool onGuiThread() { return guiThread.load() == std::this_thread::get_id(); }

void storeEntered() {
  if (onGuiThread()) broken(storeRuleSaid, "the database was entered on the GUI thread");
}

void expectGuiThread(const char* what) {
  if (!onGuiThread()) broken(guiRuleSaid, what);
}

}  // namespace tavro::ThreadRules
