#pragma once

namespace tavro {

// Lets assistive technology hear that a Qt Quick control is disabled. Qt 6.4's accessible
// interface of an item reports every item enabled, so a screen reader announced a greyed-out
// "Answer" or "Check for Updates…" as a button to press. Installed once per process, before
// the first interface is asked for; later calls do nothing.
namespace AccessibleEnabledState {

void install();

}  // namespace AccessibleEnabledState
}  // namespace tavro
