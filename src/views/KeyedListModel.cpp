#include "views/KeyedListModel.h"

#include <QSet>

namespace tavro {

namespace {
constexpr int kItemRole = Qt::UserRole + 1;
}

KeyedListModel::KeyedListModel(QObject* parent) : QAbstractListModel(parent) {}

void KeyedListModel::setKeyField(const QString& field) {
  if (field == keyField_) return;
  beginResetModel();
  keyField_ = field;
  endResetModel();
  Q_EMIT keyFieldChanged();
}

QVariant KeyedListModel::keyOf(const QVariant& item) const { return item.toMap().value(keyField_); }

void KeyedListModel::setItems(const QVariantList& next) {
  const int before = static_cast<int>(items_.size());
  QList<QVariant> nextKeys;
  nextKeys.reserve(next.size());
  for (const QVariant& item : next) nextKeys.append(keyOf(item));

  // Rows whose key is gone, from the end so the indexes ahead stay valid.
  for (int row = static_cast<int>(items_.size()) - 1; row >= 0; --row) {
    if (nextKeys.contains(keyOf(items_.at(row)))) continue;
    beginRemoveRows({}, row, row);
    items_.removeAt(row);
    endRemoveRows();
  }

  // Then, position by position, the row that belongs there: kept and updated when it is
  // already there, moved up when it is further down, inserted when it is new.
  for (int i = 0; i < static_cast<int>(next.size()); ++i) {
    const QVariant& key = nextKeys.at(i);
    int found = -1;
    for (int row = i; row < static_cast<int>(items_.size()); ++row) {
      if (keyOf(items_.at(row)) == key) {
        found = row;
        break;
      }
    }
    if (found < 0) {
      beginInsertRows({}, i, i);
      items_.insert(i, next.at(i));
      endInsertRows();
      continue;
    }
    if (found != i) {
      beginMoveRows({}, found, found, {}, i);
      items_.move(found, i);
      endMoveRows();
    }
    if (items_.at(i) != next.at(i)) {
      items_[i] = next.at(i);
      const QModelIndex at = index(i);
      Q_EMIT dataChanged(at, at, {kItemRole});
    }
  }

  // Keys that appear twice leave a duplicate behind at the end.
  if (items_.size() > next.size()) {
    beginRemoveRows({}, static_cast<int>(next.size()), static_cast<int>(items_.size()) - 1);
    items_.resize(next.size());
    endRemoveRows();
  }

  Q_EMIT itemsChanged();
  if (before != items_.size()) Q_EMIT countChanged();
}

int KeyedListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant KeyedListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= items_.size() || role != kItemRole) return {};
  return items_.at(index.row());
}

QHash<int, QByteArray> KeyedListModel::roleNames() const { return {{kItemRole, "item"}}; }

}  // namespace tavro
