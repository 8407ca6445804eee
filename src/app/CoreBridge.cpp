#include "app/CoreBridge.h"

#include <QJSEngine>
#include <QPointer>

namespace tavro {

namespace {

QPointer<CoreBridge>& installed() {
  static QPointer<CoreBridge> bridge;
  return bridge;
}

}  // namespace

CoreBridge::~CoreBridge() = default;

void CoreBridge::setInstance(CoreBridge* bridge) { installed() = bridge; }

CoreBridge* CoreBridge::instance() { return installed().data(); }

CoreBridge* CoreBridge::create(QQmlEngine*, QJSEngine*) {
  CoreBridge* bridge = instance();
  // Every engine shares the one bridge; none may delete it.
  if (bridge != nullptr) QJSEngine::setObjectOwnership(bridge, QJSEngine::CppOwnership);
  return bridge;
}

}  // namespace tavro
