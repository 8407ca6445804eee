#pragma once

#include <QtQml/qqml.h>
#include <QAbstractListModel>
#include <QVariantList>

namespace tavro {

// A list model over a QML list of maps that keeps each row's delegate while its key stays
// in the list: setting `items` again updates changed rows in place, removes and inserts
// only what came and went, and moves rows whose order changed. So a list that is replaced
// every few seconds (the live summary's segments, the pending questions) keeps the view
// state of its rows (an open evidence card, a picked answer) and rebuilds no delegate that
// did not change. Each row offers its map as the role `item`.
class KeyedListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  // The map key that identifies a row ("id", "key", ...).
  Q_PROPERTY(QString keyField READ keyField WRITE setKeyField NOTIFY keyFieldChanged)
  Q_PROPERTY(QVariantList items READ items WRITE setItems NOTIFY itemsChanged)
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
 public:
  explicit KeyedListModel(QObject* parent = nullptr);

  QString keyField() const { return keyField_; }
  void setKeyField(const QString& field);
  QVariantList items() const { return items_; }
  void setItems(const QVariantList& items);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 Q_SIGNALS:
  void keyFieldChanged();
  void itemsChanged();
  void countChanged();

 private:
  QVariant keyOf(const QVariant& item) const;

  QString keyField_ = QStringLiteral("id");
  QVariantList items_;
};

}  // namespace tavro
