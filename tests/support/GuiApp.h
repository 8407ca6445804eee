#pragma once

#include <QGuiApplication>

namespace tavro::test {

// The one application object of a test program whose tests paint or talk D-Bus; made on
// first use and kept for the program's life.
inline void ensureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "tavro_tests";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);
}

}  // namespace tavro::test
