#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "core/WindowCollector.h"

namespace tavro {

class AtspiFocusReader;
class DesktopEntries;
class X11Connection;
class X11InputIdle;

// The front window of an X11 desktop (EWMH), input idle times from XInput2 raw events,
// and the focused element's text over AT-SPI.
class X11WindowCollector : public WindowCollector {
 public:
  // `display` names the X display; empty uses DISPLAY.
  explicit X11WindowCollector(std::string display = {});
  ~X11WindowCollector() override;

  std::optional<WindowSignal> current() override;
  std::optional<double> idleSecs() override;
  std::optional<double> keyIdleSecs() override;
  std::optional<std::string> focusedContent() override;

 private:
  struct Atoms;
  struct Front;
  bool connect();
  std::optional<Front> frontWindow();

  std::string displayName_;
  std::mutex mutex_;  // guards the connection; held only for the X round trips of one look
  std::unique_ptr<X11Connection> conn_;
  std::unique_ptr<Atoms> atoms_;
  std::unique_ptr<DesktopEntries> desktop_;
  std::unique_ptr<X11InputIdle> idle_;
  std::unique_ptr<AtspiFocusReader> focus_;
};

}  // namespace tavro
