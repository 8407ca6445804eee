#include "store/Database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "support/RawSqlite.h"
#include "support/TempDir.h"

using namespace tavro;

namespace {

std::unique_ptr<Database> withTable() {
  auto db = Database::openInMemory();
  db->withoutTransaction([](DbConnection& c) {
    c.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)");
  });
  return db;
}

int64_t count(Database& db) {
  return db.read([](DbConnection& c) { return c.fetchInt64("SELECT COUNT(*) FROM t"); })
      .value_or(-1);
}

}  // namespace

// Every access waiting out the whole busy time-out in turn would keep the connection for
// minutes while another program holds the file, and every caller behind it: once one has
// met the lock past the time-out, the next wait only briefly, until one goes through.
TEST(Database, WhileTheFileStaysHeldAccessesStopWaitingOutTheWholeTimeOut) {
  tavro::test::TempDir dir;
  const std::string path = dir.file("held.sqlite");
  auto db = Database::openFile(path, std::chrono::milliseconds(2000));
  db->withoutTransaction([](DbConnection& c) { c.execute("CREATE TABLE t (v TEXT)"); });
  tavro::test::RawSqlite other(path);
  const auto waited = [&] {
    const auto start = std::chrono::steady_clock::now();
    try {
      db->write([](DbConnection& c) { c.execute("INSERT INTO t (v) VALUES ('x')"); });
    } catch (const DatabaseError& e) {
      EXPECT_EQ(e.code() & 0xff, 5) << e.what();
    }
    return std::chrono::steady_clock::now() - start;
  };
  other.exec("BEGIN EXCLUSIVE");
  EXPECT_GE(waited(), std::chrono::milliseconds(1900));
  EXPECT_LT(waited(), std::chrono::milliseconds(1000));
  EXPECT_LT(waited(), std::chrono::milliseconds(1000));
  other.exec("COMMIT");
  EXPECT_EQ(count(*db), 0);
  // Through again: the next lock is waited out in full.
  other.exec("BEGIN EXCLUSIVE");
  EXPECT_GE(waited(), std::chrono::milliseconds(1900));
  other.exec("COMMIT");
}

TEST(Database, ReadAccessRefusesWrites) {
  auto db = withTable();
  EXPECT_THROW(db->read([](DbConnection& c) { c.execute("INSERT INTO t (v) VALUES ('x')"); }),
               DatabaseError);
  EXPECT_EQ(count(*db), 0);
  // The connection writes again afterwards.
  db->write([](DbConnection& c) { c.execute("INSERT INTO t (v) VALUES ('y')"); });
  EXPECT_EQ(count(*db), 1);
}

TEST(Database, AFailedWriteRollsBackWhole) {
  auto db = withTable();
  EXPECT_THROW(db->write([](DbConnection& c) {
    c.execute("INSERT INTO t (v) VALUES (?)", {"first"});
    c.execute("INSERT INTO t (v) VALUES (?)", {nullptr});  // NOT NULL fails
  }),
               DatabaseError);
  EXPECT_EQ(count(*db), 0);
  EXPECT_THROW(db->write([](DbConnection& c) {
    c.execute("INSERT INTO t (v) VALUES ('x')");
    throw std::runtime_error("caller gave up");
  }),
               std::runtime_error);
  EXPECT_EQ(count(*db), 0);
}

TEST(Database, RejectsDoubleQuotedLiteralsAndEnforcesForeignKeys) {
  auto db = Database::openInMemory();
  EXPECT_THROW(db->read([](DbConnection& c) { return c.fetchText("SELECT \"not a column\""); }),
               DatabaseError);
  db->withoutTransaction([](DbConnection& c) {
    c.execute("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
    c.execute(
        "CREATE TABLE child (id INTEGER PRIMARY KEY, "
        "parent_id INTEGER NOT NULL REFERENCES parent(id))");
  });
  EXPECT_THROW(
      db->write([](DbConnection& c) { c.execute("INSERT INTO child (parent_id) VALUES (42)"); }),
      DatabaseError);
}

TEST(Database, BindsAndReadsEveryType) {
  auto db = Database::openInMemory();
  auto row = db->read([](DbConnection& c) {
    return c.fetchOne("SELECT ?, ?, ?, ?, ?",
                      {int64_t{1} << 62, 2.5, "t\xC3\xA9xt", nullptr, std::optional<int64_t>()});
  });
  ASSERT_TRUE(row);
  EXPECT_EQ((*row)[0].int64(), int64_t{1} << 62);
  EXPECT_DOUBLE_EQ((*row)[1].real(), 2.5);
  EXPECT_EQ((*row)[2].text(), "t\xC3\xA9xt");
  EXPECT_EQ((*row)[3].optText(), std::nullopt);
  EXPECT_TRUE((*row)[4].isNull());
}

TEST(Database, NestedAccessFailsInsteadOfDeadlocking) {
  auto db = withTable();
  EXPECT_THROW(db->read([&](DbConnection&) { return count(*db); }), DatabaseError);
  EXPECT_EQ(count(*db), 0);
}

// A damaged or foreign file can hold reals where integers belong; only those with an
// integer value read as one (truncated, as SQLite does).
TEST(Database, RealsWithoutAnIntegerValueReadAsAbsent) {
  auto db = withTable();
  db->withoutTransaction([](DbConnection& c) { c.execute("CREATE TABLE n (x)"); });
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double stored;
    std::optional<int64_t> expected;
  };
  const Case cases[] = {{2.9, 2},     {-2.9, -2},    {-9223372036854775808.0, INT64_MIN},
                        {9.3e18, {}}, {-9.3e18, {}}, {1e300, {}},
                        {inf, {}},    {-inf, {}}};
  for (const auto& c : cases) {
    db->write([&](DbConnection& w) {
      w.execute("DELETE FROM n");
      w.execute("INSERT INTO n (x) VALUES (?)", {c.stored});
    });
    db->read([&](DbConnection& r) {
      const auto row = r.fetchOne("SELECT x FROM n");
      ASSERT_TRUE(row);
      EXPECT_EQ((*row)[0].optInt64(), c.expected) << c.stored;
      EXPECT_EQ((*row)[0].int64(), c.expected.value_or(0)) << c.stored;
      r.forEachRow("SELECT x FROM n", {}, [&](const DbRowView& v) {
        EXPECT_EQ(v.optInt64(0), c.expected) << c.stored;
        EXPECT_EQ(v.int64(0), c.expected.value_or(0)) << c.stored;
      });
    });
  }
  // NaN cannot be stored (it binds as NULL) but can be handed around.
  EXPECT_EQ(DbValue(std::nan("")).optInt64(), std::nullopt);
  EXPECT_EQ(DbValue(std::nan("")).int64(), 0);
}
