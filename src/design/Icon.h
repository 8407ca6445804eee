#pragma once

#include <QtQml/qqml.h>
#include <QColor>
#include <QQuickPaintedItem>
#include <QString>

namespace tavro {

// A symbol drawn from the bundled SVG icons in one colour: `Icon { name: "sparkles";
// color: Theme.textSubtle; size: 11 }`. An unknown name draws nothing.
class Icon : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  // Width and height in logical pixels (the implicit size).
  Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
  // False when the name maps to no icon.
  Q_PROPERTY(bool valid READ valid NOTIFY nameChanged)
 public:
  explicit Icon(QQuickItem* parent = nullptr);

  QString name() const { return name_; }
  void setName(const QString& name);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  qreal size() const { return size_; }
  void setSize(qreal size);
  bool valid() const { return !svg_.isEmpty(); }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void nameChanged();
  void colorChanged();
  void sizeChanged();

 private:
  QString name_;
  QColor color_ = Qt::black;
  qreal size_ = 16;
  QByteArray svg_;  // the icon's source, currentColor still unresolved
};

}  // namespace tavro
