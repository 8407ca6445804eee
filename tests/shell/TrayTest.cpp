#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QSystemTrayIcon>
#include <string>
#include <vector>

#include "FakeCoreBridge.h"
#include "app/Tray.h"
#include "support/ChildTest.h"

namespace {

// The tray's menu is a widget, so the tray needs a QApplication; a process whose earlier
// tests made a plain GUI application runs this test again in a process of its own.
bool inProcessOfItsOwn() {
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "tavro_shell_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) return true;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  const int status =
      tavro::test::runChildTest(std::string(test->test_suite_name()) + "." + test->name(), env);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return false;
}

// Failing writes are said in the tooltip too, for a user who never opens the window, and
// only while they fail.
TEST(Tray, TheTooltipSaysWhatCannotBeSavedWhileItCannot) {
  if (!inProcessOfItsOwn()) return;
  tavro::FakeCoreBridge core;
  tavro::Tray tray(core);
  const auto tip = [&] { return tray.icon()->toolTip().toStdString(); };
  EXPECT_EQ(tip(), "Tavro");
  core.setState("saveProblem", QStringLiteral("Tavro can't save: the disk is full"));
  EXPECT_EQ(tip(), "Tavro\nTavro can't save: the disk is full");
  core.startRecording();
  EXPECT_EQ(tip(), "Tavro: recording\nTavro can't save: the disk is full");
  core.setState("saveProblem", QString());
  EXPECT_EQ(tip(), "Tavro: recording");
}

}  // namespace
