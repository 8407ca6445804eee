// The capture loop's rules for keeping a look and a frame and writing its signals text, each
// at its boundary: typing, the picture's change in difference-hash bits, the two-minute
// refresh of a still picture, and the idle seconds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CaptureLoop.h"
#include "domain/Perceptual.h"
#include "support/FakeCapture.h"
#include "support/FakeClock.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

using namespace tavro;
using namespace tavro::test;

namespace {

constexpr int64_t kStart = 1'700'000'000'000;

// A 90 x 80 grey picture of 10-pixel blocks, one per cell of the 9 x 8 grid the difference
// hash samples. Raising the block right of a hash bit sets that bit alone, so `bits` bits
// of the hash differ from those of the flat picture.
RgbaImage pictureWithBits(int bits) {
  constexpr int kCell = 10;
  std::uint8_t grey[8][9];
  for (auto& row : grey) {
    for (auto& value : row) value = 100;
  }
  // Columns 1, 3, 5 and 7 of each row: raised blocks that are never neighbours.
  for (int n = 0; n < bits; ++n) grey[n / 4][1 + 2 * (n % 4)] = 200;
  RgbaImage image{9 * kCell, 8 * kCell, {}};
  image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
      p[0] = p[1] = p[2] = grey[y / kCell][x / kCell];
      p[3] = 255;
    }
  }
  return image;
}

// One capture loop over a database of its own; the test runs each look at a time it picks.
struct Recorder {
  Recorder() {
    collector->show("Editor", "notes.txt");
    // Typing: a look of the same window is stored 15 s after the last one.
    collector->idle = 0.0;
    collector->keyIdle = 1.0;
  }
  // Looks at these times (ms after the start); the times of the frames kept.
  std::vector<int64_t> lookAt(const std::vector<int64_t>& times) {
    for (const int64_t t : times) {
      clock->set(kStart + t);
      (void)loop.pass();
    }
    return timesIn("screenshot");
  }
  std::vector<int64_t> timesIn(const std::string& table) {
    std::vector<int64_t> out;
    for (const auto& ts : RawSqlite(dbPath).query("SELECT ts FROM " + table + " ORDER BY ts")) {
      out.push_back(std::stoll(ts) - kStart);
    }
    return out;
  }

  TempDir dir;
  std::string dbPath = dir.file("tavro-raw.sqlite");
  std::shared_ptr<Store> store = std::make_shared<Store>(dbPath);
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(kStart);
  std::shared_ptr<FakeWindowCollector> collector = std::make_shared<FakeWindowCollector>();
  std::shared_ptr<FakeScreenCapturer> screen = std::make_shared<FakeScreenCapturer>();
  CaptureLoop loop{CaptureLoopParts{std::make_shared<AtomicBool>(true), collector, screen, nullptr,
                                    store, dir.path(), clock}};
};

}  // namespace

// A key pressed less than 4 s before a look counts as typing, and a look of the same window
// is then stored 15 s after the last one instead of 60 s.
TEST(FrameRules, TypingIsAKeyPressedLessThanFourSecondsAgo) {
  struct Case {
    double keyIdle;
    bool typing;
  };
  for (const Case c : {Case{0.0, true}, Case{3.999, true}, Case{4.0, false}, Case{4.5, false}}) {
    Recorder r;
    r.collector->keyIdle = c.keyIdle;
    r.lookAt({0, 15'000});
    const std::vector<int64_t> stored =
        c.typing ? std::vector<int64_t>{0, 15'000} : std::vector<int64_t>{0};
    EXPECT_EQ(r.timesIn("raw_capture"), stored) << c.keyIdle << " s since a key press";
  }
}

// Within two minutes, in the same window, a changed picture is kept only when more than 10
// of the 64 hash bits differ; the baseline stays the last kept frame.
TEST(FrameRules, APictureIsKeptWhenMoreThanTenHashBitsDiffer) {
  struct Case {
    int bits;
    bool kept;
  };
  for (const Case c : {Case{9, false}, Case{10, false}, Case{11, true}, Case{16, true}}) {
    ASSERT_EQ(Perceptual::hamming(*Perceptual::dHash(pictureWithBits(0)),
                                  *Perceptual::dHash(pictureWithBits(c.bits))),
              c.bits);
    Recorder r;
    r.screen->image = pictureWithBits(0);
    ASSERT_EQ(r.lookAt({0}), std::vector<int64_t>{0});
    r.screen->image = pictureWithBits(c.bits);
    const std::vector<int64_t> expected =
        c.kept ? std::vector<int64_t>{0, 15'000} : std::vector<int64_t>{0};
    EXPECT_EQ(r.lookAt({15'000}), expected) << c.bits << " bits";
  }
}

// A picture that changes a little at every look is kept once it is more than 10 bits from
// the last kept frame, however little each look changed it.
TEST(FrameRules, ChangeIsMeasuredFromTheLastKeptFrame) {
  Recorder r;
  for (const auto& [at, bits] : {std::pair{0, 0}, std::pair{15'000, 6}, std::pair{30'000, 12}}) {
    r.screen->image = pictureWithBits(bits);
    r.lookAt({at});
  }
  EXPECT_EQ(r.timesIn("screenshot"), (std::vector<int64_t>{0, 30'000}));
}

// A picture that does not change is kept again once two minutes have passed since the last
// kept frame: at 120 s exactly, not a millisecond before.
TEST(FrameRules, AStillPictureIsKeptAgainAfterTwoMinutes) {
  struct Case {
    std::vector<int64_t> looks;
    std::vector<int64_t> kept;
  };
  const std::vector<Case> cases = {
      {{0, 60'000, 119'999}, {0}},
      {{0, 60'000, 120'000}, {0, 120'000}},
      {{0, 60'000, 120'000, 200'000, 239'999}, {0, 120'000}},
      {{0, 60'000, 120'000, 200'000, 240'000}, {0, 120'000, 240'000}},
  };
  for (const Case& c : cases) {
    Recorder r;
    EXPECT_EQ(r.lookAt(c.looks), c.kept) << "last look at " << c.looks.back();
  }
}

// The signals text carries the idle time in whole seconds, the fraction cut: 119.9 s of
// idle is 119 s, and a frame is idle only from 120 s on.
TEST(FrameRules, IdleSecondsAreCutNotRounded) {
  struct Case {
    double idle;
    const char* written;
  };
  for (const Case c : {Case{0.4, "0s"}, Case{0.6, "0s"}, Case{59.5, "59s"}, Case{119.6, "119s"},
                       Case{119.999, "119s"}, Case{120.0, "120s"}, Case{120.7, "120s"}}) {
    Recorder r;
    r.collector->idle = c.idle;
    r.lookAt({0});
    EXPECT_EQ(RawSqlite(r.dbPath).query("SELECT signals FROM screenshot"),
              std::vector<std::string>{std::string(R"(app="Editor" window="notes.txt" repo="" )") +
                                       "idle=\"" + c.written + "\""})
        << c.idle;
  }
}
