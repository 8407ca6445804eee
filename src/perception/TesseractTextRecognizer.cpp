#include "perception/TesseractTextRecognizer.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>
#include <mutex>

#include "text/Unicode.h"

namespace tavro {

namespace {

// Screenshots carry no resolution; screen text is close to 96 dpi.
constexpr int kScreenDpi = 96;

struct Engine {
  tesseract::TessBaseAPI api;
  bool ready = false;

  Engine() {
    // debug_file must be set before Init, or Init itself prints to stderr.
    std::vector<std::string> names = {"debug_file"};
    std::vector<std::string> values = {"/dev/null"};
    ready =
        api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) == 0;
  }
  ~Engine() { api.End(); }
};

Engine* engineForThisThread() {
  thread_local std::unique_ptr<Engine> engine;
  if (!engine) engine = std::make_unique<Engine>();
  return engine->ready ? engine.get() : nullptr;
}

}  // namespace

std::optional<std::string> TesseractTextRecognizer::recognize(std::span<const std::uint8_t> image) {
  if (image.empty()) return std::nullopt;
  // Leptonica prints to stderr for every buffer it cannot read; a frame that is not an image
  // is simply absent, and the capture files must not fill the log.
  static std::once_flag quiet;
  std::call_once(quiet, [] { setMsgSeverity(L_SEVERITY_NONE); });
  Pix* pix = pixReadMem(image.data(), image.size());
  if (!pix) return std::nullopt;
  Engine* engine = engineForThisThread();
  if (!engine) {
    pixDestroy(&pix);
    return std::nullopt;
  }
  tesseract::TessBaseAPI& api = engine->api;
  // Full layout analysis, as the tesseract command does: a screenshot holds several windows
  // and columns, and their lines must come out in reading order.
  api.SetPageSegMode(tesseract::PSM_AUTO);
  api.SetImage(pix);
  api.SetSourceResolution(kScreenDpi);
  std::string out;
  bool any = false;
  if (api.Recognize(nullptr) == 0) {
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it && !it->Empty(tesseract::RIL_TEXTLINE)) {
      do {
        std::unique_ptr<char[]> raw(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
        if (!raw) continue;
        std::string line = Unicode::repairUtf8(raw.get());
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (Unicode::trim(line).empty()) continue;
        if (any) out.push_back('\n');
        out += line;
        any = true;
      } while (it->Next(tesseract::RIL_TEXTLINE));
    }
  }
  api.Clear();
  pixDestroy(&pix);
  if (!any) return std::nullopt;
  return out;
}

}  // namespace tavro
