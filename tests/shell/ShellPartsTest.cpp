#include <gtest/gtest.h>

#include <QImage>

#include "app/PanelPlacement.h"
#include "app/TrayIconPainter.h"
#include "support/GuiApp.h"

namespace {

using tavro::PanelPlacement::place;

TEST(PanelPlacement, OpensBesideTheIconTowardsTheInsideOfTheScreen) {
  const QSize panel(360, 500);
  const QPoint nowhere(-1, -1);
  const struct {
    const char* where;
    QRect available;
    QRect icon;
    QPoint expected;
  } cases[] = {
      // A top bar 24 high: below the icon, centred on it.
      {"top bar", QRect(0, 24, 1920, 1056), QRect(1500, 0, 24, 24), QPoint(1331, 28)},
      // Near the right edge: kept on screen.
      {"top bar, right corner", QRect(0, 24, 1920, 1056), QRect(1890, 0, 24, 24), QPoint(1556, 28)},
      {"bottom bar", QRect(0, 0, 1920, 1040), QRect(1800, 1048, 24, 24), QPoint(1556, 536)},
      {"left dock", QRect(48, 0, 1872, 1080), QRect(8, 600, 32, 32), QPoint(52, 365)},
      {"right dock", QRect(0, 0, 1872, 1080), QRect(1880, 100, 32, 32), QPoint(1508, 4)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(place(c.icon, nowhere, c.available, panel), c.expected) << c.where;
  }
}

TEST(PanelPlacement, ThePointerStandsInForAnUnknownIcon) {
  const QRect available(0, 32, 1920, 1048);
  // A click in a top bar: the panel opens below the bar, centred on the pointer.
  EXPECT_EQ(place(QRect(), QPoint(1000, 12), available, QSize(360, 500)), QPoint(820, 36));
  // A panel taller than the screen starts at its top.
  EXPECT_EQ(place(QRect(), QPoint(1000, 12), available, QSize(360, 4000)).y(), 36);
}

class TrayIcon : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tavro::test::ensureGuiApplication(); }
};

// The share of pixels in a corner region that are drawn in a strong red.
double redShare(const QImage& image, QRect region) {
  int red = 0;
  for (int y = region.top(); y <= region.bottom(); ++y) {
    for (int x = region.left(); x <= region.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() > 200 && c.red() > 200 && c.green() < 90 && c.blue() < 110) ++red;
    }
  }
  return static_cast<double>(red) / (region.width() * region.height());
}

TEST_F(TrayIcon, BadgeAppearsOnlyWithPendingQuestions) {
  const QColor grey("#8D99AE");
  const QImage idle = tavro::TrayIconPainter::paint(false, 0, grey, 32);
  const QImage asking = tavro::TrayIconPainter::paint(false, 3, grey, 32);
  const QRect corner(22, 22, 10, 10);
  EXPECT_LT(redShare(idle, corner), 0.05) << "no badge without questions";
  EXPECT_GT(redShare(asking, corner), 0.4) << "the badge's disc in the lower right corner";
  // The idle symbol is drawn in the colour given, the recording one in the accent.
  const QImage recording = tavro::TrayIconPainter::paint(true, 0, grey, 32);
  EXPECT_GT(redShare(recording, QRect(8, 8, 16, 16)), 0.3);
  EXPECT_LT(redShare(idle, QRect(0, 0, 32, 32)), 0.01);
}

TEST_F(TrayIcon, BadgeNumbersStopAtFifty) {
  const QColor grey("#8D99AE");
  EXPECT_EQ(tavro::TrayIconPainter::paint(false, 51, grey, 48),
            tavro::TrayIconPainter::paint(false, 50, grey, 48));
  EXPECT_NE(tavro::TrayIconPainter::paint(false, 49, grey, 48),
            tavro::TrayIconPainter::paint(false, 50, grey, 48));
  EXPECT_NE(tavro::TrayIconPainter::paint(false, 1, grey, 48),
            tavro::TrayIconPainter::paint(false, 7, grey, 48));
}

}  // namespace
