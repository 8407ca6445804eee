#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tavro {

// Owners of the raw SQLite handles: a connection is closed and a statement finalized
// exactly once, on every path.
struct SqliteConnectionCloser {
  void operator()(sqlite3* db) const noexcept;
};
struct SqliteStatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const noexcept;
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteConnectionCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalizer>;

// A failed SQLite call: the extended result code and SQLite's message.
class DatabaseError : public std::runtime_error {
 public:
  DatabaseError(int code, const std::string& message);
  int code() const { return code_; }

 private:
  int code_;
};

// One bound argument or column value: NULL, 64-bit integer, real or text.
class DbValue {
 public:
  using Storage = std::variant<std::monostate, int64_t, double, std::string>;

  DbValue() = default;
  DbValue(std::nullptr_t) {}
  DbValue(bool b) : v_(int64_t{b ? 1 : 0}) {}
  DbValue(int i) : v_(int64_t{i}) {}
  DbValue(long i) : v_(int64_t{i}) {}
  DbValue(long long i) : v_(static_cast<int64_t>(i)) {}
  DbValue(double d) : v_(d) {}
  DbValue(std::string s) : v_(std::move(s)) {}
  DbValue(std::string_view s) : v_(std::string(s)) {}
  DbValue(const char* s) : v_(std::string(s)) {}
  template <typename T>
  DbValue(const std::optional<T>& o) {
    if (o) *this = DbValue(*o);
  }

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  const Storage& storage() const { return v_; }

  // Typed reads with SQLite's usual conversions; NULL reads as 0, 0.0 or the empty text.
  // A real that is NaN, infinite or outside the 64-bit range (a damaged or foreign file)
  // has no integer value: it reads as 0, and as absent through optInt64.
  int64_t int64() const;
  double real() const;
  std::string text() const;
  bool boolean() const { return int64() != 0; }
  std::optional<int64_t> optInt64() const;
  std::optional<double> optReal() const;
  std::optional<std::string> optText() const;

 private:
  Storage v_;
};

using DbArgs = std::vector<DbValue>;

// One result row, indexed by column position.
class DbRow {
 public:
  explicit DbRow(std::vector<DbValue> values) : values_(std::move(values)) {}
  const DbValue& operator[](std::size_t i) const;
  std::size_t size() const { return values_.size(); }

 private:
  std::vector<DbValue> values_;
};

// One result row read in place, without copying it into DbValues first; valid only
// inside the callback that receives it. Reads follow DbValue's conversions.
class DbRowView {
 public:
  bool isNull(int i) const;
  int64_t int64(int i) const;
  double real(int i) const;
  std::string text(int i) const;
  // The text in place, valid until the statement moves to the next row.
  std::string_view textView(int i) const;
  bool boolean(int i) const { return int64(i) != 0; }
  std::optional<int64_t> optInt64(int i) const;
  std::optional<double> optReal(int i) const;
  std::optional<std::string> optText(int i) const;

 private:
  friend class DbConnection;
  explicit DbRowView(sqlite3_stmt* stmt) : stmt_(stmt) {}
  sqlite3_stmt* stmt_;
};

// The open connection as seen from inside one access. Every method throws DatabaseError.
class DbConnection {
 public:
  void execute(std::string_view sql, const DbArgs& args = {});
  std::vector<DbRow> fetchAll(std::string_view sql, const DbArgs& args = {});
  std::optional<DbRow> fetchOne(std::string_view sql, const DbArgs& args = {});
  // Hands every row to fn as it is stepped; for large results, where building DbRows
  // first would cost more than the query.
  void forEachRow(std::string_view sql, const DbArgs& args,
                  const std::function<void(const DbRowView&)>& fn);
  std::optional<int64_t> fetchInt64(std::string_view sql, const DbArgs& args = {});
  std::optional<std::string> fetchText(std::string_view sql, const DbArgs& args = {});
  int64_t lastInsertRowId() const;
  int64_t changes() const;
  bool inTransaction() const;

 private:
  friend class Database;
  explicit DbConnection(sqlite3* db) : db_(db) {}
  sqlite3_stmt* prepare(std::string_view sql, const DbArgs& args);

  sqlite3* db_;
  // Prepared once per SQL text and kept for the connection's life.
  std::map<std::string, SqliteStatement, std::less<>> cache_;
};

// A single SQLite connection with serialised access. Foreign keys are enforced and
// double-quoted string literals are rejected. While another process holds the file (a
// backup, the sqlite3 shell, a database browser), an access waits up to the busy
// time-out for it before it fails. Once one has failed so, the file is known to be held:
// later accesses wait only kHeldBusyTimeout, so they do not queue up behind one another
// for a whole time-out each, until one goes through.
class Database {
 public:
  static constexpr std::chrono::milliseconds kDefaultBusyTimeout{5000};
  static constexpr std::chrono::milliseconds kHeldBusyTimeout{250};

  // Opens (and creates, mode 0600) the file; throws when it cannot be used as a database.
  static std::unique_ptr<Database> openFile(
      const std::string& path, std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
  // A private, unnamed in-memory database.
  static std::unique_ptr<Database> openInMemory();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Proves that a write reaches the file: a table is made and rolled back, which takes the
  // write lock and makes the rollback journal beside the file. Throws DatabaseError when
  // the file, or the folder the journal goes into, refuses writes; a lock held past the
  // busy time-out, a full disk or an I/O error say nothing lasting about the file and
  // pass.
  void checkWritable();

  // How many read accesses have failed so far: work that reads several times can tell
  // that one of its reads came back empty for want of the database, not of data.
  uint64_t failedReads() const { return failedReads_.load(); }

  // Runs fn inside a transaction during which the connection refuses writes.
  template <typename Fn>
  auto read(Fn&& fn) {
    return access(Mode::Read, std::forward<Fn>(fn));
  }
  // Runs fn inside one transaction, committed when fn returns and rolled back when it
  // throws. The transaction takes the write lock at its start (BEGIN IMMEDIATE), so
  // waiting for another process happens there, under the busy time-out, and never in
  // the middle of fn where a reader that wants to write could deadlock against it.
  template <typename Fn>
  auto write(Fn&& fn) {
    return access(Mode::Write, std::forward<Fn>(fn));
  }
  // Runs fn with every statement committing by itself; for schema set-up only.
  template <typename Fn>
  auto withoutTransaction(Fn&& fn) {
    return access(Mode::None, std::forward<Fn>(fn));
  }

  // Called on the accessing thread at the start of every access from now on, before it
  // waits for anything; the app uses it to catch an access from its GUI thread, where a
  // database held by another program would freeze the window.
  void watchAccess(void (*watch)()) { watch_.store(watch); }

 private:
  enum class Mode { Read, Write, None };
  Database(SqliteConnection db, std::chrono::milliseconds busyTimeout);

  void begin(Mode mode);
  void commit(Mode mode);
  void rollback(Mode mode) noexcept;

  template <typename Fn>
  auto access(Mode mode, Fn&& fn) -> decltype(fn(std::declval<DbConnection&>())) {
    // Accesses never nest: a nested one would wait on its own lock for ever.
    if (owner_.load() == std::this_thread::get_id()) {
      throw DatabaseError(-1, "nested database access");
    }
    if (auto* watch = watch_.load()) watch();
    std::lock_guard lock(mutex_);
    owner_.store(std::this_thread::get_id());
    struct Release {
      std::atomic<std::thread::id>& owner;
      ~Release() { owner.store(std::thread::id()); }
    } release{owner_};
    try {
      begin(mode);
      if constexpr (std::is_void_v<decltype(fn(std::declval<DbConnection&>()))>) {
        fn(connection_);
        commit(mode);
        noteOutcome(nullptr);
      } else {
        auto result = fn(connection_);
        commit(mode);
        noteOutcome(nullptr);
        return result;
      }
    } catch (...) {
      rollback(mode);
      noteOutcome(std::current_exception());
      if (mode == Mode::Read) ++failedReads_;
      throw;
    }
  }

  // Learns from how an access ended whether another process holds the file, and sets the
  // busy time-out of the next access accordingly.
  void noteOutcome(const std::exception_ptr& failure) noexcept;

  // Declared before the connection view so that the statements it caches are finalized
  // before the connection closes.
  SqliteConnection db_;
  DbConnection connection_;
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_;
  std::atomic<void (*)()> watch_{nullptr};
  int busyTimeoutMs_ = 0;
  // Guarded by mutex_: the last access failed on another process's lock.
  bool heldElsewhere_ = false;
  std::atomic<uint64_t> failedReads_{0};
};

}  // namespace tavro
