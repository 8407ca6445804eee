#pragma once

class QQmlEngine;

namespace tavro {

// What every QML engine of the app (windows, tests, the screenshot tool) gets before its
// first component loads: no network access at all (a remote image or script named in data,
// a window title or a model reply, must never make the engine send a request), the import
// path of the app's own modules, and the narrative font.
namespace EngineSetup {

void prepare(QQmlEngine& engine);

}  // namespace EngineSetup
}  // namespace tavro
