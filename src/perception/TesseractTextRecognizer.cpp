#include "perception/TesseractTextRecognizer.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ltrresultiterator.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <memory>
#include <mutex>
#include <vector>

#include "domain/PngCodec.h"
#include "text/Unicode.h"

namespace tavro {

namespace {

// Screenshots carry no resolution; screen text is close to 96 dpi.
constexpr int kScreenDpi = 96;

// Whether the picture holds light text on a dark ground anywhere (a dark theme, a terminal,
// a dark title bar). Only then is it worth reading a doubtful line a second time inverted;
// on a light screen those second readings cost a fifth of the time and find nothing.
// Text is told from a window's edge by its strokes: several dark-light changes along one
// row of a small tile, in many rows.
bool hasLightTextOnDark(const std::uint8_t* grey, int width, int height) {
  constexpr int kTile = 32;
  int textTiles = 0;
  for (int ty = 0; ty + kTile <= height; ty += kTile) {
    for (int tx = 0; tx + kTile <= width; tx += kTile) {
      unsigned sum = 0;
      for (int y = ty; y < ty + kTile; ++y) {
        const std::uint8_t* row = grey + static_cast<std::size_t>(y) * width + tx;
        for (int x = 0; x < kTile; ++x) sum += row[x];
      }
      const unsigned mean = sum / (kTile * kTile);
      if (mean >= 96) continue;
      const unsigned bright = mean + 80;
      int brightCount = 0;
      int strokeRows = 0;
      for (int y = ty; y < ty + kTile; ++y) {
        const std::uint8_t* row = grey + static_cast<std::size_t>(y) * width + tx;
        int changes = 0;
        bool wasBright = row[0] >= bright;
        for (int x = 0; x < kTile; ++x) {
          const bool isBright = row[x] >= bright;
          brightCount += isBright ? 1 : 0;
          changes += isBright != wasBright ? 1 : 0;
          wasBright = isBright;
        }
        strokeRows += changes >= 3 ? 1 : 0;
      }
      const int area = kTile * kTile;
      if (strokeRows >= 4 && brightCount * 100 >= area && brightCount * 2 <= area) {
        // A word spans two tiles or more; one busy tile may be an icon.
        if (++textTiles >= 2) return true;
      }
    }
  }
  return false;
}

void prepare(tesseract::TessBaseAPI& api, bool retryInverted) {
  // Full layout analysis, as the tesseract command does: a screenshot holds several
  // windows and columns, and their lines must come out in reading order.
  api.SetPageSegMode(tesseract::PSM_AUTO);
  api.SetVariable("tessedit_do_invert", retryInverted ? "1" : "0");
}

// The lines of the page set on the engine, in reading order; absent when none was read.
std::optional<std::string> readLines(tesseract::TessBaseAPI& api, tesseract::ETEXT_DESC* monitor) {
  api.SetSourceResolution(kScreenDpi);
  std::string out;
  bool any = false;
  if (api.Recognize(monitor) == 0) {
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    // Word by word in the engine's own (left-to-right) order: asking for whole lines makes
    // the iterator walk back to the page's start for every line, which costs more than a
    // tenth of the page's reading. The English model reads left to right only.
    std::string line;
    auto endLine = [&] {
      if (!Unicode::trim(line).empty()) {
        if (any) out.push_back('\n');
        out += line;
        any = true;
      }
      line.clear();
    };
    if (it && !it->Empty(tesseract::RIL_WORD)) {
      do {
        if (it->PageIterator::IsAtBeginningOf(tesseract::RIL_TEXTLINE)) endLine();
        std::unique_ptr<char[]> word(it->LTRResultIterator::GetUTF8Text(tesseract::RIL_WORD));
        if (!word) continue;
        if (!line.empty()) line.push_back(' ');
        line += Unicode::repairUtf8(word.get());
      } while (it->PageIterator::Next(tesseract::RIL_WORD));
      endLine();
    }
  }
  api.Clear();
  if (!any) return std::nullopt;
  return out;
}

std::vector<std::uint8_t> greyOf(const RgbaImage& image) {
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(image.width) * image.height);
  const std::uint8_t* p = image.pixels.data();
  for (std::uint8_t& g : grey) {
    g = static_cast<std::uint8_t>((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
    p += 4;
  }
  return grey;
}

}  // namespace

struct TesseractTextRecognizer::Engine {
  tesseract::TessBaseAPI api;
  bool ready = false;

  Engine() {
    // debug_file must be set before Init, or Init itself prints to stderr. Paragraphs are
    // never asked for: finding them would read the whole page's text once more.
    std::vector<std::string> names = {"debug_file", "paragraph_text_based"};
    std::vector<std::string> values = {"/dev/null", "0"};
    ready =
        api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) == 0;
  }
  ~Engine() { api.End(); }
};

TesseractTextRecognizer::TesseractTextRecognizer() = default;
TesseractTextRecognizer::~TesseractTextRecognizer() = default;

TesseractTextRecognizer::Engine* TesseractTextRecognizer::engineLocked() {
  // An engine that failed to start is kept too: it would fail again on every frame.
  if (!engine_) engine_ = std::make_unique<Engine>();
  return engine_->ready ? engine_.get() : nullptr;
}

std::optional<std::string> TesseractTextRecognizer::recognize(std::span<const std::uint8_t> image) {
  if (image.empty()) return std::nullopt;
  if (auto decoded = PngCodec::decode(image)) return recognizeImage(*decoded, {});
  // Other image formats: Leptonica reads them, and every doubtful line is tried inverted.
  // It prints to stderr for every buffer it cannot read; a frame that is not an image is
  // simply absent, and the capture files must not fill the log.
  static std::once_flag quiet;
  std::call_once(quiet, [] { setMsgSeverity(L_SEVERITY_NONE); });
  Pix* pix = pixReadMem(image.data(), image.size());
  if (!pix) return std::nullopt;
  std::lock_guard lock(mutex_);
  Engine* engine = engineLocked();
  if (!engine) {
    pixDestroy(&pix);
    return std::nullopt;
  }
  prepare(engine->api, true);
  engine->api.SetImage(pix);
  auto text = readLines(engine->api, nullptr);
  pixDestroy(&pix);
  return text;
}

std::optional<std::string> TesseractTextRecognizer::recognizeImage(const RgbaImage& image,
                                                                   std::stop_token stop) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return std::nullopt;
  }
  if (stop.stop_requested()) return std::nullopt;
  std::lock_guard lock(mutex_);
  Engine* engine = engineLocked();
  if (!engine) return std::nullopt;
  // The engine reads grey levels; handing them over saves it a copy four times the size.
  const std::vector<std::uint8_t> grey = greyOf(image);
  prepare(engine->api, hasLightTextOnDark(grey.data(), image.width, image.height));
  engine->api.SetImage(grey.data(), image.width, image.height, 1, image.width);
  // The engine asks between words whether to go on: a quit never waits for a whole page.
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = [](void* token, int) {
    return static_cast<std::stop_token*>(token)->stop_requested();
  };
  monitor.cancel_this = &stop;
  auto text = readLines(engine->api, &monitor);
  if (stop.stop_requested()) return std::nullopt;
  return text;
}

}  // namespace tavro
