#pragma once

namespace tavro {

// Which thread may do what, checked where the app can see it: the GUI thread never enters
// the database (another program holding it would freeze the window until it lets go), and
// the core is stopped only on the GUI thread, where every other call into it is made. A
// broken rule is said once on stderr; with TAVRO_STRICT_THREADS=1 in the environment (the
// test environment sets it) it ends the process at once, so the test that met it fails.
namespace ThreadRules {

// The calling thread is the GUI thread from now on.
void adoptGuiThread();
[[nodiscard]] bool onGuiThread();
// The store's access watch (Store::watchAccess).
void storeEntered();
// Reports `what` unless the caller is on the GUI thread.
void expectGuiThread(const char* what);

}  // namespace ThreadRules

}  // namespace tavro
