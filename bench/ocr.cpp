// OCR of a text-dense 2-megapixel screenshot of real windows, beside the `tesseract`
// command on the same file. Both report CPU seconds (all threads; the command's as a child
// process) as their time, so the two rows compare directly. Run with OMP_THREAD_LIMIT=1.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <fstream>
#include <iterator>

#include "gen/TextScreen.h"
#include "perception/TesseractTextRecognizer.h"
#include "perception/X11ScreenCapturer.h"

using namespace tavro;

extern char** environ;

namespace {

struct Shot {
  std::string path;
  std::vector<std::uint8_t> png;
};

const Shot& shot() {
  static Shot s = [] {
    Shot out;
    static benchgen::TextScreen screen;
    if (screen.display().empty()) return out;
    auto png = X11ScreenCapturer(screen.display()).capturePNG();
    if (!png) return out;
    out.png = *png;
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

void BM_OcrRecognize(benchmark::State& state) {
  if (shot().png.empty()) {
    state.SkipWithError("could not make the screenshot (Xvfb, ImageMagick)");
    return;
  }
  TesseractTextRecognizer recognizer;
  recognizer.recognize(shot().png);  // the engine is started once per thread, not per frame
  std::size_t chars = 0;
  for (auto _ : state) {
    const double before = cpuSeconds(RUSAGE_SELF);
    auto text = recognizer.recognize(shot().png);
    state.SetIterationTime(cpuSeconds(RUSAGE_SELF) - before);
    chars = text ? text->size() : 0;
  }
  state.counters["chars"] = static_cast<double>(chars);
}
BENCHMARK(BM_OcrRecognize)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_TesseractCommand(benchmark::State& state) {
  if (shot().path.empty()) {
    state.SkipWithError("could not make the screenshot (Xvfb, ImageMagick)");
    return;
  }
  const std::string out = shot().path + ".out";
  for (auto _ : state) {
    std::vector<std::string> args = {"tesseract", shot().path, out, "--oem", "1", "-l", "eng"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "tesseract", &actions, nullptr, argv.data(), environ) != 0) {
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
}
BENCHMARK(BM_TesseractCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
