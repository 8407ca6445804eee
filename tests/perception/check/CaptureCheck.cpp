// tavro-capture-check: shows on a running X11 desktop what the recorder would see now.
//   tavro-capture-check [--ocr] [OUTPUT.png]
// Prints the front window, the idle times, the focused text and the grants, takes one
// capture of the primary monitor and writes it to OUTPUT.png (default
// ./tavro-capture-check.png); with --ocr also prints the text read from it.
#include <fmt/core.h>

#include <cstring>
#include <fstream>
#include <string>

#include "domain/Perceptual.h"
#include "domain/PngCodec.h"
#include "perception/TesseractTextRecognizer.h"
#include "perception/X11ScreenCapturer.h"
#include "perception/X11WindowCollector.h"
#include "permissions/DesktopPermissions.h"

using namespace tavro;

namespace {

std::string orNone(const std::optional<std::string>& s) {
  return s ? fmt::format("\"{}\"", *s) : std::string("(none)");
}

std::string secs(const std::optional<double>& s) {
  return s ? fmt::format("{:.1f} s", *s) : std::string("(none)");
}

}  // namespace

int main(int argc, char** argv) {
  bool ocr = false;
  std::string out = "tavro-capture-check.png";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--ocr") == 0) {
      ocr = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      fmt::print("usage: {} [--ocr] [OUTPUT.png]\n", argv[0]);
      return 0;
    } else {
      out = argv[i];
    }
  }

  const PermissionStatus grants = DesktopPermissions().status();
  fmt::print("accessibility bus enabled: {}\nscreen readable (X11):     {}\n",
             grants.accessibility ? "yes" : "no", grants.screenRecording ? "yes" : "no");

  X11WindowCollector collector;
  if (auto front = collector.current()) {
    fmt::print("front window:  app \"{}\", title {}, id 0x{:x}\n", front->appName,
               orNone(front->windowTitle), front->windowId);
  } else {
    fmt::print("front window:  (none)\n");
  }
  // The idle listener needs a moment to hear from the X server.
  struct timespec pause {
    0, 300'000'000
  };
  nanosleep(&pause, nullptr);
  fmt::print("idle:          {} (all input), {} (keys)\n", secs(collector.idleSecs()),
             secs(collector.keyIdleSecs()));
  fmt::print("focused text:  {}\n", orNone(collector.focusedContent()));

  X11ScreenCapturer capturer;
  auto image = capturer.captureImage();
  if (!image) {
    fmt::print("capture:       failed\n");
    return 1;
  }
  auto png = PngCodec::encode(*image);
  if (!png) {
    fmt::print("capture:       PNG encoding failed\n");
    return 1;
  }
  std::ofstream(out, std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
  const auto hash = Perceptual::dHash(*image);
  fmt::print("capture:       {}x{}, {} bytes, hash {:016x}, written to {}\n", image->width,
             image->height, png->size(), hash.value_or(0), out);
  if (ocr) {
    TesseractTextRecognizer recognizer;
    fmt::print("recognised text:\n{}\n", recognizer.recognize(*png).value_or("(none)"));
  }
  return 0;
}
