#pragma once

#include <QtQml/qqml.h>
#include <QColor>
#include <QQuickPaintedItem>
#include <QVariantList>

namespace tavro {

// A capsule track with one coloured stretch per value laid end to end from the leading
// edge, each as wide as its share of `total` (at most the whole bar, none when negative;
// a total below 1 counts as 1). Shares are not normalised: more than the total runs past
// the end and is clipped to the capsule, less leaves the track showing.
class ShareBar : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  // Milliseconds per stretch, in order.
  Q_PROPERTY(QVariantList values READ values WRITE setValues NOTIFY changed)
  Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY changed)
  Q_PROPERTY(double total READ total WRITE setTotal NOTIFY changed)
  Q_PROPERTY(QColor track READ track WRITE setTrack NOTIFY changed)
 public:
  explicit ShareBar(QQuickItem* parent = nullptr);

  QVariantList values() const { return values_; }
  void setValues(const QVariantList& values);
  QVariantList colors() const { return colors_; }
  void setColors(const QVariantList& colors);
  double total() const { return total_; }
  void setTotal(double total);
  QColor track() const { return track_; }
  void setTrack(const QColor& track);

  // The stretches' widths at the bar's current width, in order.
  Q_INVOKABLE QVariantList segmentWidths() const;
  static double share(double ms, double total);

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void changed();

 private:
  QVariantList values_;
  QVariantList colors_;
  double total_ = 0;
  QColor track_;
};

}  // namespace tavro
