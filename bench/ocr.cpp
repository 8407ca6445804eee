// OCR of a text-dense 2-megapixel screenshot of real windows, beside the `tesseract`
// command on the same file, both on one thread (the command gets OMP_THREAD_LIMIT=1). Both
// report CPU seconds (the command's as a child process) as their time, so the two rows
// compare directly, and both report word recall: the share of the words shown on the
// screen found in the text read, each word of the reading counted once. The estimation
// loop's own reading, the leading lines that fill the kept start of the text, is measured
// beside them.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "domain/Estimate.h"
#include "domain/PngCodec.h"
#include "gen/TextScreen.h"
#include "perception/TesseractTextRecognizer.h"
#include "perception/X11ScreenCapturer.h"

using namespace tavro;

namespace {

struct Shot {
  std::string path;
  std::vector<std::uint8_t> png;
  std::vector<std::string> pages;
};

std::string wordKey(const std::string& word) {
  std::string out;
  for (char c : word) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  return out;
}

double recall(const std::vector<std::string>& pages, const std::string& text) {
  std::map<std::string, int> read;
  std::istringstream in(text);
  std::string word;
  while (in >> word) ++read[wordKey(word)];
  int shown = 0;
  int found = 0;
  for (const auto& page : pages) {
    std::istringstream words(page);
    while (words >> word) {
      ++shown;
      auto it = read.find(wordKey(word));
      if (it != read.end() && it->second > 0) {
        --it->second;
        ++found;
      }
    }
  }
  return shown == 0 ? 0.0 : static_cast<double>(found) / shown;
}

const Shot& shot() {
  static Shot s = [] {
    Shot out;
    static benchgen::TextScreen screen;
    if (screen.display().empty()) return out;
    auto png = X11ScreenCapturer(screen.display()).capturePNG();
    if (!png) return out;
    out.png = *png;
    out.pages = screen.pages();
    out.path = screen.folder() + "/screenshot.png";
    std::ofstream(out.path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()),
               static_cast<std::streamsize>(png->size()));
    return out;
  }();
  return s;
}

double cpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Argument 0: the whole page; 1: the leading lines that fill the kept start of the text, as
// the estimation loop asks, with whether that start equals the whole reading's.
void BM_OcrRecognize(benchmark::State& state) {
  if (shot().png.empty()) {
    state.SkipWithError("could not make the screenshot (Xvfb, ImageMagick)");
    return;
  }
  // The estimation loop decodes the frame once and hands the pixels over.
  const auto image = PngCodec::decode(shot().png);
  TesseractTextRecognizer recognizer;
  // The engine starts once per recognizer, not per frame.
  const std::string whole = recognizer.recognizeImage(*image, {}, std::nullopt).value_or("");
  std::optional<std::size_t> leading;
  if (state.range(0) == 1) leading = Estimate::kOcrSnippetScalars;
  std::string text;
  // The recognizer takes a picture's leading lines from memory when nothing changed where
  // they came from: each round's picture differs from the last in its top left pixel, so
  // each is read.
  auto picture = *image;
  bool flipped = false;
  for (auto _ : state) {
    flipped = !flipped;
    for (std::size_t c = 0; c < 3; ++c) {
      picture.pixels[c] = flipped ? 255 - image->pixels[c] : image->pixels[c];
    }
    const double before = cpuSeconds(RUSAGE_SELF);
    text = recognizer.recognizeImage(picture, {}, leading).value_or("");
    state.SetIterationTime(cpuSeconds(RUSAGE_SELF) - before);
  }
  state.counters["chars"] = static_cast<double>(text.size());
  state.counters["recall"] = recall(shot().pages, text);
  state.counters["same_start"] = Estimate::ocrSnippet(text) == Estimate::ocrSnippet(whole) ? 1 : 0;
}
BENCHMARK(BM_OcrRecognize)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

void BM_TesseractCommand(benchmark::State& state) {
  if (shot().path.empty()) {
    state.SkipWithError("could not make the screenshot (Xvfb, ImageMagick)");
    return;
  }
  const std::string out = shot().path + ".out";
  for (auto _ : state) {
    std::vector<std::string> args = {"tesseract", shot().path, out, "--oem", "1", "-l", "eng"};
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = {"OMP_THREAD_LIMIT=1"};
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::string(*e).rfind("OMP_THREAD_LIMIT=", 0) != 0) env.emplace_back(*e);
    }
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "tesseract", &actions, nullptr, argv.data(), envp.data()) != 0) {
      posix_spawn_file_actions_destroy(&actions);
      state.SkipWithError("tesseract command not found");
      break;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    state.SetIterationTime(static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6);
  }
  std::ifstream in(out + ".txt");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  state.counters["chars"] = static_cast<double>(text.size());
  state.counters["recall"] = recall(shot().pages, text);
}
BENCHMARK(BM_TesseractCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
