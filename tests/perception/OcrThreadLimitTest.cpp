#include "perception/OcrThreadLimit.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "perception/TesseractTextRecognizer.h"
#include "support/ChildTest.h"
#include "support/TempDir.h"

using namespace tavro;

namespace {

constexpr const char* kReportVariable = "TAVRO_TEST_OCR_REPORT";

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string shown(const char* value) { return value ? std::string("=") + value : "unset"; }

// What a program the app starts sees of the variable.
std::string seenByAChild() {
  FILE* pipe = ::popen(
      R"(if [ "${OMP_THREAD_LIMIT+x}" ]; then printf =%s "$OMP_THREAD_LIMIT"; else printf unset; fi)",
      "r");
  if (pipe == nullptr) return "?";
  std::string out;
  char buffer[64];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

std::size_t threadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++n;
  return n;
}

}  // namespace

// Runs as the app's main would, in a process of its own: enforces the limit (restarting
// this very test), recognizes a frame, and reports what it saw.
TEST(OcrThreadLimitChild, EnforceThenRecognize) {
  const char* report = std::getenv(kReportVariable);
  if (report == nullptr) GTEST_SKIP() << "runs only as the child of OcrThreadLimit tests";
  std::istringstream cmdline(readAll("/proc/self/cmdline"));
  std::vector<std::string> args;
  for (std::string arg; std::getline(cmdline, arg, '\0');) args.push_back(arg);
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const bool single = OcrThreadLimit::enforce(argv.data());

  const auto png = [] {
    std::ifstream in(std::string(TAVRO_FIXTURES_DIR) + "/ocr-three-lines.png", std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  TesseractTextRecognizer recognizer;
  const bool read = recognizer.recognize(png).has_value();
  const std::string started = std::string(1, '\0') + readAll("/proc/self/environ");
  std::ofstream(report) << single << ' ' << read << ' ' << threadCount() << ' '
                        << (started.find(std::string("\0OMP_THREAD_LIMIT=1\0", 20)) !=
                            std::string::npos)
                        << ' ' << shown(std::getenv("OMP_THREAD_LIMIT")) << ' '
                        << shown(std::getenv(OcrThreadLimit::kSavedVariable)) << ' '
                        << seenByAChild();
}

TEST(OcrThreadLimit, RecognizerRunsOnOneThreadAndChildrenKeepTheUsersValue) {
  // A value of the user's own, none, one that already is 1, and an empty one.
  const std::optional<std::string> userValues[] = {"8", std::nullopt, "1", ""};
  for (const auto& user : userValues) {
    test::TempDir dir;
    const std::string report = dir.file("report");
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string item(*e);
      if (item.rfind("OMP_THREAD_LIMIT=", 0) == 0) continue;
      env.push_back(item);
    }
    if (user) env.push_back("OMP_THREAD_LIMIT=" + *user);
    env.push_back(std::string(kReportVariable) + "=" + report);
    const int status = test::runChildTest("OcrThreadLimitChild.EnforceThenRecognize", env);
    const std::string label = user ? "=" + *user : "unset";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << label;
    // Enforced, read, one thread (the recognizer's), started with the limit, the user's
    // value back in the environment and nothing saved left over, as a child sees it too.
    std::ostringstream expected;
    expected << "1 1 1 1 " << label << " unset " << label;
    EXPECT_EQ(readAll(report), expected.str()) << label;
  }
}
