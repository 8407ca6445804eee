#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

#include <QtQml/qqmlextensionplugin.h>
#include <QApplication>
#include <QIcon>
#include <QQuickStyle>
#include <QSocketNotifier>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "app/AppCoreBridge.h"
#include "app/CachedPermissions.h"
#include "app/RendererChoice.h"
#include "app/SingleInstance.h"
#include "app/TavroApp.h"
#include "app/ThreadRules.h"
#include "core/AppCore.h"
#include "perception/OcrThreadLimit.h"
#include "perception/TesseractTextRecognizer.h"
#include "perception/X11ScreenCapturer.h"
#include "perception/X11WindowCollector.h"
#include "permissions/DesktopPermissions.h"
#include "platform/AbandonableCredentialStore.h"
#include "platform/CrashHook.h"
#include "platform/LogindTerminationGuard.h"
#include "platform/SecretServiceCredentialStore.h"
#include "seams/ProcessEnvironment.h"
#include "seams/SystemClock.h"
#include "seams/SystemSleeper.h"
#include "synthesis/Provider.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>

Q_IMPORT_QML_PLUGIN(TavroPlugin)
Q_IMPORT_QML_PLUGIN(Tavro_DesignPlugin)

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

// The core and its bridge while they exist, for the exit paths that skip main's stack:
// when the display goes away, Qt calls exit() from inside the event loop, and Xlib ends the
// process from whichever thread noticed.
tavro::AppCore* liveCore = nullptr;
tavro::AppCoreBridge* liveBridge = nullptr;
// The user's keyring as the core reaches it; outlives both.
std::shared_ptr<tavro::AbandonableCredentialStore> keyring;

std::mutex stopMutex;
// How far the orderly stop got: not begun, begun, done. Polled, not waited on with a
// condition variable: exit() may destroy that while a waiter still holds it.
enum StopPhase { kNotBegun, kBegun, kDone };
std::atomic<int> stopPhase{kNotBegun};

// The orderly stop, on the GUI thread, where every other call into the core is made, so
// it never runs beside one of them: requests answered or cut short, loops finish their
// current write and are joined, the termination guard is let go. Once only. Nothing waits
// on the keyring: a call still waiting there (an unlock prompt nobody answers) is given
// up first, as if no keyring had answered.
void stopCore() {
  tavro::AppCoreBridge* bridge = nullptr;
  tavro::AppCore* core = nullptr;
  {
    const std::lock_guard lock(stopMutex);
    bridge = std::exchange(liveBridge, nullptr);
    core = std::exchange(liveCore, nullptr);
    if (core == nullptr) return;
    stopPhase.store(kBegun);
  }
  tavro::ThreadRules::expectGuiThread("the core was stopped off the GUI thread");
  if (keyring) keyring->abandon();
  if (bridge != nullptr) bridge->finishRequests();
  core->shutdown();
  stopPhase.store(kDone);
}

// From any thread: the GUI thread does the stop, and another thread waits for it. Not for
// ever: a GUI thread that is itself waiting for the caller (Qt's render thread) never
// begins, and then the process ends without it, as after a kill (every write is one
// transaction, so nothing half-written stays).
void stopCoreFromAnyThread() {
  if (tavro::ThreadRules::onGuiThread()) {
    stopCore();
    return;
  }
  {
    const std::lock_guard lock(stopMutex);
    if (liveCore == nullptr && stopPhase.load() == kNotBegun) return;
  }
  if (qApp == nullptr) return;
  QMetaObject::invokeMethod(
      qApp, [] { stopCore(); }, Qt::QueuedConnection);
  using Clock = std::chrono::steady_clock;
  auto waitFor = [](int phase, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (stopPhase.load() < phase && Clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return stopPhase.load() >= phase;
  };
  if (waitFor(kBegun, std::chrono::seconds(3))) waitFor(kDone, std::chrono::seconds(30));
}

void stopCoreAtExit() { stopCoreFromAnyThread(); }

QtMessageHandler qtMessageHandler = nullptr;

// exit() destroys the static objects made after our atexit handler was registered (those
// the loops' libraries and our own code create on first use) before that handler runs,
// so the loops must stop before exit() begins. Qt says that the X connection broke just
// before it calls exit(), so that warning is where the core stops.
void stopCoreWhenTheDisplayGoes(QtMsgType type, const QMessageLogContext& context,
                                const QString& message) {
  if (qtMessageHandler != nullptr) qtMessageHandler(type, context, message);
  // Only Qt's own connection, which the GUI thread serves, ends the process this way; the
  // loops' connections recover by themselves.
  if (type == QtWarningMsg && message.startsWith(u"The X11 connection broke") &&
      tavro::ThreadRules::onGuiThread()) {
    stopCore();
  }
}

// Qt's GL rendering talks to the X server through an Xlib display of its own, from the
// render thread. When the server goes away, Xlib ends the process from whichever thread
// noticed first, racing the GUI thread's own exit(); two exits at once crash. The first
// thread to notice has the core stopped on the GUI thread and ends the process on the spot.
void onQtDisplayLost(Display*, void*) {
  stopCoreFromAnyThread();
  std::_Exit(1);
}

void stopCoreWhenQtDisplayIsLost() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 != nullptr && x11->display() != nullptr) {
    XSetIOErrorExitHandler(x11->display(), onQtDisplayLost, nullptr);
  }
}

// An instance started by a relaunch waits for the one that started it to let go.
bool acquireInstance(tavro::SingleInstance& instance) {
  if (instance.acquire()) return true;
  if (std::getenv("TAVRO_RELAUNCHED") == nullptr) return false;
  for (int i = 0; i < 300; ++i) {
    QThread::msleep(100);
    if (instance.acquire()) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  tavro::OcrThreadLimit::enforce(argv);
  // Frames and their decoded copies are megabytes each and come every few minutes. With
  // glibc's sliding threshold they would land in the heaps after the first one and stay
  // resident between frames; a fixed threshold maps and unmaps them each time.
  ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  ::mallopt(M_TRIM_THRESHOLD, 1024 * 1024);

  // The HTTP library's set-up is not safe once other threads run; Qt starts some.
  tavro::Provider::initGlobal();

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavro"));
  QApplication::setApplicationVersion(QStringLiteral(TAVRO_VERSION));
  QApplication::setOrganizationDomain(QStringLiteral("tavro.app"));
  // The launcher entry is app.tavro.desktop; docks match windows to it by this name and
  // by the window class "Tavro" (the application name).
  QApplication::setDesktopFileName(QStringLiteral("app.tavro"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.tavro.svg")));
  QApplication::setQuitOnLastWindowClosed(false);
  QQuickStyle::setStyle(QStringLiteral("Basic"));
  tavro::RendererChoice::apply();

  auto environment = std::make_shared<tavro::ProcessEnvironment>();
  const std::string folder = tavro::AppCore::defaultDataDir(*environment);
  if (folder.empty()) {
    std::fprintf(stderr, "tavro: no data folder (neither XDG_DATA_HOME nor HOME is set)\n");
  }

  tavro::SingleInstance instance(QString::fromStdString(folder));
  const bool relaunched = std::getenv("TAVRO_RELAUNCHED") != nullptr;
  if (!acquireInstance(instance)) {
    return !relaunched && instance.activateRunning() ? 0 : 1;
  }
  ::unsetenv("TAVRO_RELAUNCHED");

  // Grants are read without waiting on the desktop's buses on the GUI thread.
  auto permissions =
      std::make_shared<tavro::CachedPermissions>(std::make_shared<tavro::DesktopPermissions>());
  keyring = std::make_shared<tavro::AbandonableCredentialStore>(
      std::make_shared<tavro::SecretServiceCredentialStore>());
  tavro::AppCore core(tavro::AppCoreParts{
      .dataDir = folder,
      .mainThread =
          [](std::function<void()> fn) {
            QMetaObject::invokeMethod(qApp, std::move(fn), Qt::QueuedConnection);
          },
      .clock = std::make_shared<tavro::SystemClock>(),
      .sleeper = std::make_shared<tavro::SystemSleeper>(),
      .environment = environment,
      .collector = std::make_shared<tavro::X11WindowCollector>(),
      .shotter = std::make_shared<tavro::X11ScreenCapturer>(),
      .recognizer = std::make_shared<tavro::TesseractTextRecognizer>(),
      .permissions = permissions,
      .terminationGuard = std::make_shared<tavro::LogindTerminationGuard>(),
      .credentials = keyring,
      .crashHook = std::make_shared<tavro::CrashHook>(folder),
      .appVersion = QCoreApplication::applicationVersion().toStdString(),
  });
  tavro::AppCoreBridge bridge(core);
  tavro::CoreBridge::setInstance(&bridge);
  tavro::ThreadRules::adoptGuiThread();
  core.store().watchAccess(tavro::ThreadRules::storeEntered);
  liveCore = &core;
  liveBridge = &bridge;
  std::atexit(stopCoreAtExit);
  qtMessageHandler = qInstallMessageHandler(stopCoreWhenTheDisplayGoes);
  stopCoreWhenQtDisplayIsLost();
  struct Forget {
    ~Forget() {
      const std::lock_guard lock(stopMutex);
      liveBridge = nullptr;
      liveCore = nullptr;
    }
  } forget;

  QObject::connect(permissions.get(), &tavro::CachedPermissions::changed, &bridge,
                   &tavro::AppCoreBridge::refreshPermissions);

  tavro::TavroApp tavroApp(bridge);
  QObject::connect(&instance, &tavro::SingleInstance::activationRequested, &tavroApp,
                   &tavro::TavroApp::showMainWindow);
  QObject::connect(&bridge, &tavro::AppCoreBridge::showMainWindowRequested, &tavroApp,
                   &tavro::TavroApp::showMainWindow);
  QObject::connect(&bridge, &tavro::AppCoreBridge::openSettingsRequested, &tavroApp,
                   &tavro::TavroApp::openSettings);
  QObject::connect(&bridge, &tavro::AppCoreBridge::showTrayPanelRequested, &tavroApp,
                   &tavro::TavroApp::showPanel);
  QObject::connect(&tavroApp, &tavro::TavroApp::trayAvailabilityChecked, &bridge,
                   &tavro::AppCoreBridge::setTrayAvailable);
  if (!tavroApp.start()) return 1;
  quitOnTerminationSignals(app);
  const int status = QApplication::exec();
  stopCore();
  return status;
}
