#include "app/Tray.h"

#include <QAction>
#include <QCursor>
#include <QSystemTrayIcon>
#include <QToolTip>

#include "app/CoreBridge.h"
#include "app/TrayIconPainter.h"
#include "design/Theme.h"

namespace tavro {

Tray::Tray(CoreBridge& core, QObject* parent) : QObject(parent), core_(core) {
  icon_ = new QSystemTrayIcon(this);
  icon_->setToolTip(QStringLiteral("Tavro"));

  QAction* open = menu_.addAction(QStringLiteral("Open Tavro"));
  connect(open, &QAction::triggered, this, &Tray::mainWindowRequested);
  recordAction_ = menu_.addAction(QString());
  connect(recordAction_, &QAction::triggered, this, [this] {
    if (core_.recording()) {
      core_.stopRecording();
    } else {
      core_.startRecording();
    }
  });
  // Said here too: a run in memory only must not go unnoticed by one who never opens the
  // window.
  storeNotice_ = menu_.addAction(QStringLiteral("Nothing of this run will be kept"));
  storeNotice_->setEnabled(false);
  storeProblem_ = menu_.addAction(QString());
  storeProblem_->setEnabled(false);
  menu_.addSeparator();
  QAction* quit = menu_.addAction(QStringLiteral("Quit Tavro"));
  connect(quit, &QAction::triggered, this, &Tray::quitRequested);
  icon_->setContextMenu(&menu_);

  connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick) Q_EMIT panelToggled();
    if (r == QSystemTrayIcon::MiddleClick) Q_EMIT mainWindowRequested();
  });
  connect(&core_, &CoreBridge::recordingChanged, this, &Tray::repaint);
  connect(&core_, &CoreBridge::pendingSuggestionsChanged, this, &Tray::repaint);
  connect(&core_, &CoreBridge::storeTemporaryChanged, this, &Tray::repaint);
  connect(&core_, &CoreBridge::storeProblemChanged, this, &Tray::repaint);
  connect(&core_, &CoreBridge::saveProblemChanged, this, &Tray::repaint);
  repaint();
  icon_->show();
}

Tray::~Tray() { icon_->hide(); }

bool Tray::available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

QRect Tray::iconGeometry() const { return icon_->geometry(); }

void Tray::repaint() {
  const bool recording = core_.recording();
  const int pending = static_cast<int>(std::min<qsizetype>(core_.pendingSuggestions().size(), 50));
  recordAction_->setText(recording ? QStringLiteral("Stop Recording")
                                   : QStringLiteral("Start Recording"));
  const bool temporary = core_.storeTemporary();
  storeNotice_->setVisible(temporary);
  storeProblem_->setVisible(temporary);
  storeProblem_->setText(QStringLiteral("The database could not be opened: ") +
                         core_.storeProblem());
  // Failing writes are said where a user who never opens the window looks.
  const QString problem = core_.saveProblem();
  setToolTip((recording ? QStringLiteral("Tavro: recording") : QStringLiteral("Tavro")) +
             (problem.isEmpty() ? QString() : QStringLiteral("\n") + problem));
  const int key = (recording ? 1000 : 0) + pending;
  if (key == paintedKey_) return;
  paintedKey_ = key;
  // Tray bars are dark on some desktops whatever their appearance, light on others: the
  // idle symbol is a grey that reads on both, the recording one the accent.
  const QColor glyph = Theme::token(Theme::Token::textSubtle, true);
  icon_->setIcon(TrayIconPainter::icon(recording, pending, glyph));
}

void Tray::setToolTip(const QString& text) {
  const QString before = icon_->toolTip();
  if (text == before) return;
  icon_->setToolTip(text);
  // A tray that embeds the icon shows Qt's own tip, a copy of the text made when the pointer
  // came to rest: one who starts or stops recording from the keyboard meanwhile would go on
  // reading the old state. Tray hosts that draw the tip themselves ask for the new text.
  if (QToolTip::isVisible() && QToolTip::text() == before) {
    QToolTip::showText(QCursor::pos(), text);
  }
}

}  // namespace tavro
