/*
 * Tests that KeyedListModel::setItems updates its rows by the "id" key. A view receives inserts,
 * removals, moves and data changes for just the rows that differ, never a reset.
 * QAbstractItemModelTester runs fatally throughout, so any signal inconsistent with the rows
 * aborts the test. Changes spies count each kind of signal during a single setItems call. A random
 * run checks that any list can follow any other.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <random>

#include "views/KeyedListModel.h"

namespace {

using tavro::KeyedListModel;

QVariantMap row(int id, const QString& text = {}) {
  // Without a text argument a row reads "row N", so two rows with the same id are equal maps.
  return {{"id", id}, {"text", text.isEmpty() ? QStringLiteral("row %1").arg(id) : text}};
}

QVariantList rows(std::initializer_list<int> ids) {
  QVariantList out;
  for (int id : ids) out << row(id);
  return out;
}

// Role UserRole + 1 returns the whole row map, so the shown list can be compared with the list
// given to setItems.
QVariantList shown(const KeyedListModel& model) {
  QVariantList out;
  for (int i = 0; i < model.rowCount(); ++i) out << model.data(model.index(i), Qt::UserRole + 1);
  return out;
}

// Signals the model gave while it changed, as a view would have received them.
struct Changes {
  // Spies are made fresh for each step, so they count only the signals of the next setItems call.
  explicit Changes(KeyedListModel& m)
      : inserted(&m, &KeyedListModel::rowsInserted),
        removed(&m, &KeyedListModel::rowsRemoved),
        moved(&m, &KeyedListModel::rowsMoved),
        changed(&m, &KeyedListModel::dataChanged),
        reset(&m, &KeyedListModel::modelReset) {}
  QSignalSpy inserted, removed, moved, changed, reset;
};

TEST(KeyedListModel, KeepsRowsWhoseKeysStayAndTouchesOnlyWhatChanged) {
  KeyedListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  model.setItems(rows({1, 2, 3}));

  struct Step {
    const char* name;
    QVariantList next;
    int inserted, removed, moved, changed;
  };
  QVariantList grown = rows({1, 2, 3});
  grown[2] = row(3, "longer");
  grown << row(4);
  // Counts are signal emissions, not rows. In "the first row leaves", row 3 also reverts from
  // "longer" to "row 3", hence one data change. In "everything goes", four signals remove the four
  // rows.
  const Step steps[] = {
      {"the same list again", rows({1, 2, 3}), 0, 0, 0, 0},
      {"the last row grows, a new one follows", grown, 1, 0, 0, 1},
      {"the first row leaves", rows({2, 3, 4}), 0, 1, 0, 1},
      {"a new row at the top", rows({9, 2, 3, 4}), 1, 0, 0, 0},
      {"two rows change places", rows({9, 3, 2, 4}), 0, 0, 1, 0},
      {"everything goes", {}, 0, 4, 0, 0},
  };
  for (const Step& step : steps) {
    Changes changes(model);
    model.setItems(step.next);
    EXPECT_EQ(shown(model), step.next) << step.name;
    EXPECT_EQ(changes.inserted.count(), step.inserted) << step.name;
    EXPECT_EQ(changes.removed.count(), step.removed) << step.name;
    EXPECT_EQ(changes.moved.count(), step.moved) << step.name;
    EXPECT_EQ(changes.changed.count(), step.changed) << step.name;
    EXPECT_EQ(changes.reset.count(), 0) << step.name;
  }
}

TEST(KeyedListModel, AnyListCanFollowAnyOther) {
  KeyedListModel model;
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  // A fixed seed makes the 400 rounds the same on every run.
  std::mt19937 random(7);
  for (int round = 0; round < 400; ++round) {
    QVariantList next;
    // Lists of 0 to 7 rows with keys 0 to 9, so duplicates and empty lists occur; the model must
    // still show exactly the given list.
    const int n = static_cast<int>(random() % 8);
    for (int i = 0; i < n; ++i) {
      // Small key and text ranges, so keys repeat and rows change now and then.
      next << row(static_cast<int>(random() % 10), QStringLiteral("t%1").arg(random() % 3));
    }
    model.setItems(next);
    ASSERT_EQ(shown(model), next) << "round " << round;
  }
}

}  // namespace
