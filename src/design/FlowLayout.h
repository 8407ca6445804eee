#pragma once

#include <QtQml/qqml.h>
#include <QQuickItem>

namespace tavro {

// Places its visible children in rows, left to right, at their own size, starting a new
// row when the next child would pass the right edge; `spacing` separates both the children
// of a row and the rows. A child wider than the layout gets a row of its own. The implicit
// size is what the children need within the width the layout is given (unbounded when it is
// given none): the widest row and the rows' total height.
class FlowLayout : public QQuickItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
 public:
  explicit FlowLayout(QQuickItem* parent = nullptr);

  qreal spacing() const { return spacing_; }
  void setSpacing(qreal spacing);

  // Lays the children out now instead of before the next frame.
  Q_INVOKABLE void forceLayout();

 Q_SIGNALS:
  void spacingChanged();

 protected:
  void updatePolish() override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void watch(QQuickItem* child);
  void layout();

  qreal spacing_ = 0;
};

}  // namespace tavro
