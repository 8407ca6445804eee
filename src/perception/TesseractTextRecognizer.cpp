#include "perception/TesseractTextRecognizer.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ltrresultiterator.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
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

// What the engine hears between words: whether to stop, and for a reading of the leading
// lines only, whether the words it was handed so far hold enough text. Their text is not
// known before the end, so it is judged by their size: a word holds at least about as many
// letters as it is wide by its own height (letters are narrower than tall, and a word's box
// reaches from its highest ascender to its lowest descender). Too little is found out at
// the end and costs a second, whole reading; too much only costs time.
struct Watch {
  const std::stop_token* stop = nullptr;
  std::optional<std::size_t> leading;
  double handed = 0;
  double handedBefore = 0;
  bool enough = false;
  bool tooLittle = false;  // the lines read whole held less than wanted

  static bool onWord(tesseract::ETEXT_DESC* monitor, int left, int right, int top, int bottom) {
    auto* watch = static_cast<Watch*>(monitor->cancel_this);
    watch->handedBefore = watch->handed;
    const int height = std::abs(top - bottom);
    if (height > 0) watch->handed += static_cast<double>(std::abs(right - left)) / height;
    return true;
  }
  static bool cancel(void* self, int) {
    auto* watch = static_cast<Watch*>(self);
    if (watch->stop->stop_requested()) return true;
    if (watch->leading && watch->handedBefore > static_cast<double>(*watch->leading)) {
      watch->enough = true;
    }
    return watch->enough;
  }
};

struct Line {
  std::string text;
  std::size_t scalars = 0;  // other than white space
  int height = 0;           // of the line's box
  int blockLeft = 0;        // the block the line belongs to, in picture rows and columns
  int blockBottom = 0;
};

// The lines the engine read, in reading order, without the empty ones.
std::vector<Line> linesRead(tesseract::TessBaseAPI& api) {
  std::vector<Line> lines;
  std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
  if (!it || it->Empty(tesseract::RIL_WORD)) return lines;
  // Word by word in the engine's own (left-to-right) order: asking for whole lines makes
  // the iterator walk back to the page's start for every line, which costs more than a
  // tenth of the page's reading. The English model reads left to right only.
  Line line;
  auto endLine = [&] {
    if (line.scalars > 0) lines.push_back(std::move(line));
    line = Line{};
  };
  do {
    if (it->PageIterator::IsAtBeginningOf(tesseract::RIL_TEXTLINE)) {
      endLine();
      int left = 0;
      int top = 0;
      int right = 0;
      int bottom = 0;
      if (it->PageIterator::BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
        line.height = bottom - top;
      }
      if (it->PageIterator::BoundingBox(tesseract::RIL_BLOCK, &left, &top, &right, &bottom)) {
        line.blockLeft = left;
        line.blockBottom = bottom;
      }
    }
    std::unique_ptr<char[]> word(it->LTRResultIterator::GetUTF8Text(tesseract::RIL_WORD));
    if (!word) continue;
    const std::string repaired = Unicode::repairUtf8(word.get());
    Unicode::forEachScalar(repaired, [&](char32_t scalar, std::size_t, std::size_t) {
      if (!Unicode::isWhiteSpace(scalar)) ++line.scalars;
    });
    if (!line.text.empty()) line.text.push_back(' ');
    line.text += repaired;
  } while (it->PageIterator::Next(tesseract::RIL_WORD));
  endLine();
  return lines;
}

// What a reading of the leading lines depends on. The page layout hands out its blocks a
// column at a time, and a column's blocks from the top down; text that shows up in a later
// picture below every block the lines came from, and not left of them, comes after those
// lines in the reading, and the lines themselves are the same. Text that shows up to their
// left may be a column of its own that is read first, so it counts, however low.
struct Settled {
  int top = 0;   // the first row that may change without changing the text
  int left = 0;  // the first column that may
};

Settled settledBy(const std::vector<Line>& lines) {
  Settled settled{0, std::numeric_limits<int>::max()};
  int tallest = 0;
  for (const Line& line : lines) {
    settled.top = std::max(settled.top, line.blockBottom);
    settled.left = std::min(settled.left, line.blockLeft);
    tallest = std::max(tallest, line.height);
  }
  // A line a little below a block could have joined it, or changed where it ends.
  settled.top += 3 * std::max(tallest, 1);
  if (lines.empty()) settled.left = 0;
  return settled;
}

// The lines of the page set on the engine, in reading order; absent when none was read.
// With `watch.leading`, the reading may end once the words read hold enough; it then keeps
// only the lines read whole, which are the lines a whole reading begins with (the same
// layout, the same lines handed to the recognizer in the same order). When they turn out to
// hold too little, it says so in `watch.tooLittle` and the caller reads the whole page.
// A reading that ended early sets `settled` to the part of the picture its text depends on.
std::optional<std::string> readLines(tesseract::TessBaseAPI& api, tesseract::ETEXT_DESC* monitor,
                                     Watch& watch, Settled* settled = nullptr) {
  api.SetSourceResolution(kScreenDpi);
  const bool finished = api.Recognize(monitor) == 0;
  std::vector<Line> lines;
  if (finished || watch.enough) lines = linesRead(api);
  api.Clear();
  if (watch.enough) {
    if (settled != nullptr) *settled = settledBy(lines);
    // The words after the end are left unread, so the last line may be cut short.
    if (!lines.empty()) lines.pop_back();
    std::size_t scalars = 0;
    for (const Line& line : lines) scalars += line.scalars;
    if (scalars <= *watch.leading) {
      watch.tooLittle = true;
      return std::nullopt;
    }
  }
  std::string out;
  for (const Line& line : lines) {
    if (!out.empty()) out.push_back('\n');
    out += line.text;
  }
  if (out.empty()) return std::nullopt;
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

// A hash of every pixel row and of every pixel column of a grey picture: two pictures of one
// size differ first in the first row and the first column whose hashes differ.
struct Signature {
  int width = 0;
  int height = 0;
  std::vector<std::uint64_t> rows;
  std::vector<std::uint64_t> columns;
};

Signature signatureOf(const std::vector<std::uint8_t>& grey, int width, int height) {
  constexpr std::uint64_t kBasis = 14695981039346656037ULL;
  constexpr std::uint64_t kPrime = 1099511628211ULL;
  Signature out{width, height, std::vector<std::uint64_t>(static_cast<std::size_t>(height)),
                std::vector<std::uint64_t>(static_cast<std::size_t>(width), kBasis)};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = grey.data() + static_cast<std::size_t>(y) * width;
    std::uint64_t hash = kBasis;
    for (int x = 0; x < width; ++x) {
      hash = (hash ^ row[x]) * kPrime;
      out.columns[static_cast<std::size_t>(x)] =
          (out.columns[static_cast<std::size_t>(x)] ^ row[x]) * kPrime;
    }
    out.rows[static_cast<std::size_t>(y)] = hash;
  }
  return out;
}

// Whether `now` differs from `before` only in rows from `settled.top` and columns from
// `settled.left` on (or not at all).
bool changedOnlyIn(const Signature& before, const Signature& now, const Settled& settled) {
  if (before.width != now.width || before.height != now.height) return false;
  const auto firstChange = [](const std::vector<std::uint64_t>& a,
                              const std::vector<std::uint64_t>& b) {
    const auto at = std::mismatch(a.begin(), a.end(), b.begin());
    return static_cast<int>(at.first - a.begin());
  };
  return firstChange(before.rows, now.rows) >= settled.top &&
         firstChange(before.columns, now.columns) >= settled.left;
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

struct TesseractTextRecognizer::Remembered {
  Signature signature;
  bool retryInverted = false;
  std::size_t leading = 0;
  Settled settled;
  std::optional<std::string> text;
};

namespace {
// A user going back and forth between a few windows brings their pictures back.
constexpr std::size_t kRemembered = 8;
}  // namespace

TesseractTextRecognizer::TesseractTextRecognizer() = default;
TesseractTextRecognizer::~TesseractTextRecognizer() = default;

TesseractTextRecognizer::Engine* TesseractTextRecognizer::engineLocked() {
  // An engine that failed to start is kept too: it would fail again on every frame.
  if (!engine_) engine_ = std::make_unique<Engine>();
  return engine_->ready ? engine_.get() : nullptr;
}

std::int64_t TesseractTextRecognizer::readings() {
  std::lock_guard lock(mutex_);
  return readings_;
}

std::optional<std::string> TesseractTextRecognizer::recognize(std::span<const std::uint8_t> image) {
  if (image.empty()) return std::nullopt;
  if (auto decoded = PngCodec::decode(image)) return recognizeImage(*decoded, {}, std::nullopt);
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
  ++readings_;
  prepare(engine->api, true);
  engine->api.SetImage(pix);
  Watch watch;
  auto text = readLines(engine->api, nullptr, watch);
  pixDestroy(&pix);
  return text;
}

std::optional<std::string> TesseractTextRecognizer::recognizeImage(
    const RgbaImage& image, std::stop_token stop, std::optional<std::size_t> leading) {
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
  const bool retryInverted = hasLightTextOnDark(grey.data(), image.width, image.height);
  std::optional<Signature> signature;
  if (leading) {
    signature = signatureOf(grey, image.width, image.height);
    // The same set-up, the same lines asked for, and no change where the lines came from.
    const auto same =
        std::find_if(remembered_.begin(), remembered_.end(), [&](const Remembered& r) {
          return r.retryInverted == retryInverted && r.leading == *leading &&
                 changedOnlyIn(r.signature, *signature, r.settled);
        });
    if (same != remembered_.end()) {
      Remembered now{std::move(*signature), retryInverted, *leading, same->settled, same->text};
      remembered_.erase(same);
      remembered_.insert(remembered_.begin(), std::move(now));
      return remembered_.front().text;
    }
  }
  ++readings_;
  // The engine asks between words whether to go on: a quit never waits for a whole page.
  Watch watch{&stop, leading};
  tesseract::ETEXT_DESC monitor;
  monitor.cancel = &Watch::cancel;
  monitor.progress_callback2 = &Watch::onWord;
  monitor.cancel_this = &watch;
  prepare(engine->api, retryInverted);
  engine->api.SetImage(grey.data(), image.width, image.height, 1, image.width);
  Settled settled;
  auto text = readLines(engine->api, &monitor, watch, &settled);
  if (signature && watch.enough && !watch.tooLittle && !stop.stop_requested()) {
    remembered_.insert(remembered_.begin(),
                       Remembered{std::move(*signature), retryInverted, *leading, settled, text});
    if (remembered_.size() > kRemembered) remembered_.pop_back();
  }
  if (watch.tooLittle && !stop.stop_requested()) {
    // The words handed over held less than they seemed: the page is read whole.
    watch = Watch{&stop, std::nullopt};
    prepare(engine->api, retryInverted);
    engine->api.SetImage(grey.data(), image.width, image.height, 1, image.width);
    text = readLines(engine->api, &monitor, watch);
  }
  if (stop.stop_requested()) return std::nullopt;
  return text;
}

}  // namespace tavro
