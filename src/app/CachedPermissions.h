#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "core/Permissions.h"

namespace tavro {

// The two grants without a wait on the GUI thread. The accessibility bus is asked
// asynchronously with a short time-out each time the grants are read (a read that fails or
// times out keeps the last answer, so a busy bus never sends the window back to
// onboarding); `status` answers at once with what is known and `changed` reports a new
// answer. Whether this is an X11 session whose screen can be read does not change while
// the app runs: it is worked out once.
class CachedPermissions : public QObject, public Permissions {
  Q_OBJECT
 public:
  // `desktop` gives the grants as the desktop reports them (synchronously); `busName` is
  // the accessibility bus's service (another name only in tests).
  explicit CachedPermissions(std::shared_ptr<Permissions> desktop,
                             QString busName = QStringLiteral("org.a11y.Bus"),
                             QObject* parent = nullptr);

  PermissionStatus status() override;
  bool promptAccessibility() override;
  bool requestScreenRecording() override;
  void openScreenRecordingSettings() override;
  void openAccessibilitySettings() override;

 Q_SIGNALS:
  // A read found a different answer than the one `status` gave last.
  void changed();

 private:
  void readAccessibility();

  std::shared_ptr<Permissions> desktop_;
  QString busName_;
  bool accessibility_ = false;
  bool screen_ = false;
  bool reading_ = false;
};

}  // namespace tavro
