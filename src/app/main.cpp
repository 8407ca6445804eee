#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QApplication>
#include <QQuickStyle>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>

#include "app/SingleInstance.h"
#include "app/TavroApp.h"
#include "core/DataFolder.h"
#include "synthesis/Provider.h"

Q_IMPORT_QML_PLUGIN(TavroPlugin)

namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
  const char byte = 1;
  [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// A session logout or `kill` ends the event loop normally, so the store closes cleanly.
void quitOnTerminationSignals(QCoreApplication& app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
    char byte = 0;
    [[maybe_unused]] auto got = ::read(signalPipe[0], &byte, 1);
    app.quit();
  });
  struct sigaction sa {};
  sa.sa_handler = onTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
  // The OCR engine's thread pool reads OMP_THREAD_LIMIT when the library loads, before
  // main could set it: start once more with it in the environment.
  if (std::getenv("OMP_THREAD_LIMIT") == nullptr) {
    ::setenv("OMP_THREAD_LIMIT", "1", 1);
    ::execv("/proc/self/exe", argv);
  }

  // The HTTP library's set-up is not safe once other threads run; Qt starts some.
  tavro::Provider::initGlobal();

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavro"));
  QApplication::setOrganizationDomain(QStringLiteral("tavro.app"));
  QApplication::setDesktopFileName(QStringLiteral("app.tavro.desktop"));
  QApplication::setQuitOnLastWindowClosed(false);
  QQuickStyle::setStyle(QStringLiteral("Basic"));

  const std::string folder = tavro::DataFolder::defaultPath();
  if (!tavro::DataFolder::prepare(folder)) {
    std::fprintf(stderr, "tavro: cannot create the data folder %s\n", folder.c_str());
  }

  tavro::SingleInstance instance(QString::fromStdString(folder));
  if (!instance.acquire()) {
    return instance.activateRunning() ? 0 : 1;
  }

  auto store = tavro::DataFolder::openStore(folder);
  if (store == nullptr) {
    std::fprintf(stderr, "cannot open store\n");
    std::abort();
  }

  tavro::TavroApp tavroApp(std::move(store));
  QObject::connect(&instance, &tavro::SingleInstance::activationRequested, &tavroApp,
                   &tavro::TavroApp::showMainWindow);
  if (!tavroApp.start()) return 1;
  quitOnTerminationSignals(app);
  return app.exec();
}
