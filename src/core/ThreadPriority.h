#pragma once

#include <string>

// Background threads yield the processor to the user's own work.
namespace tavro::ThreadPriority {

// Gives the calling thread this nice value (Linux schedules threads one by one) and a name
// that shows in `top -H`; failures leave the thread as it was.
void lowerThisThread(int niceValue, const std::string& name);

}  // namespace tavro::ThreadPriority
