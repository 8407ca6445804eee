#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <vector>

class QWindow;

namespace tavro {

// Tells the views when one of the app's windows cannot be seen although Qt takes it for
// shown and exposed, so that nothing in it keeps redrawing: when other windows cover it
// wholly, and when the window manager hides the frame around it (some minimize, or show one
// window at a time, that way without telling the window itself). Qt neither asks the X
// server for either nor reads them: this asks for VisibilityNotify on each watched window
// and for map changes of the frames around it, and passes the outcome to `WindowPresence`.
class CoverWatch : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT
 public:
  explicit CoverWatch(QObject* parent = nullptr);
  ~CoverWatch() override;

  void watch(QWindow* window);

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Watched {
    QPointer<QWindow> window;
    xcb_window_t id = 0;
    // The frames the window manager put around it, up to the root.
    std::vector<xcb_window_t> frames;
    bool obscured = false;
  };
  void prepare(Watched& w);
  void followFrames(Watched& w);
  void update(Watched& w);

  std::vector<Watched> watched_;
};

}  // namespace tavro
