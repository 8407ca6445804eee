/*
 * Sets the nice value of only the calling thread, found by its kernel thread id, and names it; the
 * results of both calls are ignored.
 */
#include "core/ThreadPriority.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tavro::ThreadPriority {

void lowerThisThread(int niceValue, const std::string& name) {
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  ::setpriority(PRIO_PROCESS, tid, niceValue);
  // Thread names are limited to 15 bytes.
  ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace tavro::ThreadPriority
