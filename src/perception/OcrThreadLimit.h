#pragma once

// The text recognizer's single thread. Its OpenMP runtime reads OMP_THREAD_LIMIT once, as
// the library loads, before main runs: setting the variable or the runtime's own thread
// count later changes nothing, so the process has to start with OMP_THREAD_LIMIT=1.
namespace tavro::OcrThreadLimit {

// Carries the user's own OMP_THREAD_LIMIT across the restart: "=" and the value when it was
// set, "-" when it was not.
inline constexpr const char* kSavedVariable = "TAVRO_USER_OMP_THREAD_LIMIT";

// Call first thing in main, before any thread starts. When the process did not start with
// OMP_THREAD_LIMIT=1, starts this program again in its place (same process id and
// arguments) with the limit and the user's value saved, and does not return. In the
// program started again, or when starting it failed, puts the user's value (or its
// absence) back, so that nothing else the app starts inherits the limit. Returns whether
// the recognizer runs on one thread.
bool enforce(char** argv);

}  // namespace tavro::OcrThreadLimit
