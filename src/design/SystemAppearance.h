#pragma once

#include <QDBusMessage>
#include <QObject>
#include <optional>

namespace tavro {

// Whether the desktop asks for a dark appearance. Read from the desktop portal's
// `org.freedesktop.appearance` `color-scheme` setting (1 dark, 2 light, 0 no preference) and
// followed through its SettingChanged signal; without a portal answer, or with no
// preference, the application palette's window colour decides (dark when it is dark).
class SystemAppearance : public QObject {
  Q_OBJECT
 public:
  explicit SystemAppearance(QObject* parent = nullptr);

  // The one the themes of every window follow; created on first use (needs the app object).
  static SystemAppearance* instance();

  bool dark() const { return dark_; }
  // The portal's last answer, absent while none arrived.
  std::optional<uint> portalScheme() const { return portalScheme_; }

 Q_SIGNALS:
  void changed();

 public Q_SLOTS:
  // The portal's SettingChanged(group, key, value) signal.
  void onSettingChanged(const QDBusMessage& message);

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void readPortal();
  void setScheme(const QVariant& value);
  void update();

  std::optional<uint> portalScheme_;
  bool dark_ = false;
};

}  // namespace tavro
