/*
 * Opens and configures one SQLite connection, and runs SQL on it through a cache of prepared
 * statements, one per SQL text. A call binds its arguments in prepare, then steps the statement
 * either into copied DbRow values or through a DbRowView read in place; a reset always follows, so
 * the cached statement can be used again. DbValue and DbRowView convert column values the way
 * SQLite does. Database brackets each access with begin, commit or rollback for its mode. After
 * each access, noteOutcome shortens or restores the busy time-out, depending on whether another
 * process held the lock.
 */
#include "store/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "store/WriteFailure.h"

namespace tavro {

namespace {

// Prefers the connection's own message, which carries the detail of its last failure; without a
// handle, only the generic text for the code is available.
[[noreturn]] void fail(sqlite3* db, int code) {
  const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  throw DatabaseError(code, message != nullptr ? message : "database error");
}

void check(sqlite3* db, int code) {
  if (code != SQLITE_OK) fail(db, code);
}

// NOMUTEX because Database serialises every access with its own mutex. EXRESCODE makes every code
// extended, which is why noteOutcome masks codes down to their primary value.
SqliteConnection openConnection(const char* filename, int flags) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(filename, &raw, flags | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
  // The handle is owned even when opening failed: SQLite hands one out to carry the message.
  SqliteConnection db(raw);
  if (rc != SQLITE_OK) {
    throw DatabaseError(rc, db != nullptr ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
  }
  return db;
}

// Resets a statement when the step loop ends, also by an exception, so that it holds no
// read lock and can be reused.
class ResetOnExit {
 public:
  explicit ResetOnExit(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~ResetOnExit() { sqlite3_reset(stmt_); }
  ResetOnExit(const ResetOnExit&) = delete;
  ResetOnExit& operator=(const ResetOnExit&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

// A real's integer value as SQLite truncates it, or none when it has none: NaN, the
// infinities and values outside the 64-bit range (casting those would be undefined).
std::optional<int64_t> integerOfReal(double d) {
  // Written as a negated range so that NaN, for which every comparison is false, also falls out.
  // The range runs from -2^63 inclusive to 2^63 exclusive; for example, 1e19 gives none and -3.7
  // gives -3.
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::nullopt;
  return static_cast<int64_t>(d);
}

}  // namespace

void SqliteConnectionCloser::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

void SqliteStatementFinalizer::operator()(sqlite3_stmt* stmt) const noexcept {
  sqlite3_finalize(stmt);
}

DatabaseError::DatabaseError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) {}

int64_t DbValue::int64() const { return optInt64().value_or(0); }

std::optional<int64_t> DbValue::optInt64() const {
  if (const auto* i = std::get_if<int64_t>(&v_)) return *i;
  if (const auto* d = std::get_if<double>(&v_)) return integerOfReal(*d);
  // from_chars reads only the leading digits and skips no white space: "12abc" reads 12, while
  // "abc" and " 5" read 0. A text therefore always yields a value, never none.
  if (const auto* s = std::get_if<std::string>(&v_)) {
    int64_t out = 0;
    std::from_chars(s->data(), s->data() + s->size(), out);
    return out;
  }
  return std::nullopt;
}

double DbValue::real() const {
  if (const auto* d = std::get_if<double>(&v_)) return *d;
  if (const auto* i = std::get_if<int64_t>(&v_)) return static_cast<double>(*i);
  if (const auto* s = std::get_if<std::string>(&v_)) {
    double out = 0;
    std::from_chars(s->data(), s->data() + s->size(), out);
    return out;
  }
  return 0;
}

std::string DbValue::text() const {
  if (const auto* s = std::get_if<std::string>(&v_)) return *s;
  if (const auto* i = std::get_if<int64_t>(&v_)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v_)) {
    char buf[32];
    // Writes the shortest text that reads back as the same double, so 0.1 becomes "0.1". On
    // failure the result is the empty text.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *d);
    return ec == std::errc() ? std::string(buf, end) : std::string();
  }
  return {};
}

std::optional<double> DbValue::optReal() const {
  if (isNull()) return std::nullopt;
  return real();
}

std::optional<std::string> DbValue::optText() const {
  if (isNull()) return std::nullopt;
  return text();
}

const DbValue& DbRow::operator[](std::size_t i) const {
  static const DbValue null;
  // A column past the end reads as one shared NULL, which gives 0 or the empty text rather than
  // throwing.
  return i < values_.size() ? values_[i] : null;
}

sqlite3_stmt* DbConnection::prepare(std::string_view sql, const DbArgs& args) {
  sqlite3_stmt* stmt = nullptr;
  // A cached statement keeps the state and bindings of its last run, so both are cleared before
  // new arguments are bound.
  if (auto it = cache_.find(sql); it != cache_.end()) {
    stmt = it->second.get();
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  } else {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &raw, &tail);
    // Owned before rc is checked, so a statement that fails its checks is finalized when the
    // exception leaves. Only a statement that passes every check reaches the cache.
    SqliteStatement prepared(raw);
    if (rc != SQLITE_OK) fail(db_, rc);
    // SQL holding only white space or comments prepares with no error but yields no statement.
    if (prepared == nullptr) throw DatabaseError(SQLITE_MISUSE, "empty statement");
    // Only separators may follow the first statement: "SELECT 1; " is accepted, while "SELECT 1;
    // SELECT 2" throws.
    if (tail != nullptr && tail != sql.data() + sql.size()) {
      std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
      if (rest.find_first_not_of(" \t\r\n;") != std::string_view::npos) {
        throw DatabaseError(SQLITE_MISUSE, "one statement per call");
      }
    }
    stmt = prepared.get();
    cache_.emplace(std::string(sql), std::move(prepared));
  }
  // Checked on every call, cached or not; a missing or extra argument is never bound silently as
  // NULL.
  if (static_cast<int>(args.size()) != sqlite3_bind_parameter_count(stmt)) {
    throw DatabaseError(SQLITE_RANGE, "wrong number of arguments");
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    int rc = SQLITE_OK;
    const auto& v = args[i].storage();
    if (const auto* n = std::get_if<int64_t>(&v)) {
      rc = sqlite3_bind_int64(stmt, index, *n);
    } else if (const auto* d = std::get_if<double>(&v)) {
      rc = sqlite3_bind_double(stmt, index, *d);
    } else if (const auto* s = std::get_if<std::string>(&v)) {
      // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the binding does not depend on
      // args outliving the call.
      rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else {
      rc = sqlite3_bind_null(stmt, index);
    }
    check(db_, rc);
  }
  return stmt;
}

namespace {

DbValue columnValue(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return {static_cast<long long>(sqlite3_column_int64(stmt, i))};
    case SQLITE_FLOAT:
      return {sqlite3_column_double(stmt, i)};
    case SQLITE_NULL:
      return {};
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      // Read after sqlite3_column_text so that the count matches the text as converted. An empty
      // blob may give a null pointer, which becomes "".
      const int bytes = sqlite3_column_bytes(stmt, i);
      return {std::string(text != nullptr ? text : "", static_cast<std::size_t>(bytes))};
    }
  }
}

// Steps a prepared statement to the end (or the first row when `limit` is 1) and
// resets it, also when a step fails.
std::vector<DbRow> run(sqlite3* db, sqlite3_stmt* stmt, std::size_t limit) {
  const ResetOnExit reset(stmt);
  std::vector<DbRow> out;
  const int columns = sqlite3_column_count(stmt);
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(db, rc);
    std::vector<DbValue> values;
    values.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) values.push_back(columnValue(stmt, i));
    out.emplace_back(std::move(values));
    // A limit of 0 never equals a size that is already at least 1, so 0 means every row. With a
    // limit of 1, the loop stops early and ResetOnExit ends the statement without stepping it to
    // DONE.
    if (out.size() == limit) break;
  }
  return out;
}

}  // namespace

void DbConnection::execute(std::string_view sql, const DbArgs& args) {
  // Rows are discarded, but the statement is still stepped to DONE, so a statement that returns
  // rows runs to completion.
  run(db_, prepare(sql, args), 0);
}

std::vector<DbRow> DbConnection::fetchAll(std::string_view sql, const DbArgs& args) {
  return run(db_, prepare(sql, args), 0);
}

void DbConnection::forEachRow(std::string_view sql, const DbArgs& args,
                              const std::function<void(const DbRowView&)>& fn) {
  // The statement is shared through the cache: inside fn, a call with the same SQL text would
  // reset it in the middle of this loop.
  sqlite3_stmt* stmt = prepare(sql, args);
  const ResetOnExit reset(stmt);
  // One view serves every row; what it returns for a row is valid only during that call of fn.
  const DbRowView view(stmt);
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) fail(db_, rc);
    fn(view);
  }
}

bool DbRowView::isNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

int64_t DbRowView::int64(int i) const { return optInt64(i).value_or(0); }

double DbRowView::real(int i) const { return sqlite3_column_double(stmt_, i); }

std::string DbRowView::text(int i) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))};
}

std::string_view DbRowView::textView(int i) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i))};
}

std::optional<int64_t> DbRowView::optInt64(int i) const {
  switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_FLOAT:
      return integerOfReal(sqlite3_column_double(stmt_, i));
    case SQLITE_INTEGER:
      return sqlite3_column_int64(stmt_, i);
    default:
      // Text and blobs read as DbValue reads its text.
      return DbValue(text(i)).optInt64();
  }
}

std::optional<double> DbRowView::optReal(int i) const {
  if (isNull(i)) return std::nullopt;
  return real(i);
}

std::optional<std::string> DbRowView::optText(int i) const {
  if (isNull(i)) return std::nullopt;
  return text(i);
}

std::optional<DbRow> DbConnection::fetchOne(std::string_view sql, const DbArgs& args) {
  auto rows = run(db_, prepare(sql, args), 1);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::optional<int64_t> DbConnection::fetchInt64(std::string_view sql, const DbArgs& args) {
  auto row = fetchOne(sql, args);
  // None when there is no row or the first column is NULL. A text column is parsed as DbValue
  // parses text.
  if (!row || row->size() == 0) return std::nullopt;
  return (*row)[0].optInt64();
}

std::optional<std::string> DbConnection::fetchText(std::string_view sql, const DbArgs& args) {
  auto row = fetchOne(sql, args);
  if (!row || row->size() == 0) return std::nullopt;
  return (*row)[0].optText();
}

int64_t DbConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int64_t DbConnection::changes() const { return sqlite3_changes64(db_); }

// SQLite leaves autocommit mode exactly while a transaction is open.
bool DbConnection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

Database::Database(SqliteConnection db, std::chrono::milliseconds busyTimeout)
    : db_(std::move(db)), connection_(db_.get()) {
  int ignored = 0;
  // With DQS off, double-quoted words can only be identifiers. Foreign keys are a per-connection
  // setting, so they are enabled here.
  check(db_.get(), sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DQS_DML, 0, &ignored));
  check(db_.get(), sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DQS_DDL, 0, &ignored));
  check(db_.get(), sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_ENABLE_FKEY, 1, &ignored));
  // Clamped to the int that SQLite takes: a negative count gives 0 (no waiting), and an oversized
  // one gives INT32_MAX.
  busyTimeoutMs_ = static_cast<int>(
      std::clamp<std::chrono::milliseconds::rep>(busyTimeout.count(), 0, INT32_MAX));
  check(db_.get(), sqlite3_busy_timeout(db_.get(), busyTimeoutMs_));
  // A file that is not a database opens fine and fails only at its first read.
  connection_.fetchAll("SELECT * FROM sqlite_master LIMIT 1");
}

Database::~Database() = default;

std::unique_ptr<Database> Database::openFile(const std::string& path,
                                             std::chrono::milliseconds busyTimeout) {
  if (path.empty()) throw DatabaseError(SQLITE_CANTOPEN, "empty database path");
  // Create a missing file readable by its owner only; SQLite's journal copies its mode.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
  } else if (errno != EEXIST) {
    throw DatabaseError(SQLITE_CANTOPEN,
                        std::string("cannot create ") + path + ": " + std::strerror(errno));
  }
  struct stat st {};
  // A failing stat is passed over here; the open below then reports the cause.
  if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    throw DatabaseError(SQLITE_CANTOPEN, path + " is a folder");
  }
  auto db = openConnection(path.c_str(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  return std::unique_ptr<Database>(new Database(std::move(db), busyTimeout));
}

std::unique_ptr<Database> Database::openInMemory() {
  auto db = openConnection(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY);
  // No busy time-out, since no other process can hold a private in-memory database.
  return std::unique_ptr<Database>(new Database(std::move(db), std::chrono::milliseconds(0)));
}

void Database::checkWritable() {
  try {
    // Runs without a transaction so that its own BEGIN IMMEDIATE is not nested inside one from
    // begin(). If the CREATE fails, rollback still ends the transaction, because rollback checks
    // autocommit whatever the mode.
    withoutTransaction([](DbConnection& c) {
      c.execute("BEGIN IMMEDIATE TRANSACTION");
      c.execute("CREATE TABLE tavro_write_check (x INTEGER)");
      c.execute("ROLLBACK TRANSACTION");
    });
  } catch (const DatabaseError& e) {
    // Only a failure classed as read-only is reported; every other failure is swallowed, as the
    // header describes.
    if (writeFailureOf(e.code()) == WriteFailure::readOnly) {
      throw DatabaseError(e.code(), std::string("the file cannot be written: ") + e.what());
    }
  }
}

void Database::noteOutcome(const std::exception_ptr& failure) noexcept {
  bool held = false;
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const DatabaseError& e) {
      // The mask reduces an extended code such as SQLITE_BUSY_SNAPSHOT to SQLITE_BUSY.
      held = (e.code() & 0xff) == SQLITE_BUSY;
    } catch (...) {
      // Not the database's answer: it says nothing about the lock.
      return;
    }
  }
  // The time-out is touched only when the held state flips. With 5000 ms configured, a held file
  // gives min(5000, 250) = 250; a configured 100 stays 100.
  if (held == heldElsewhere_) return;
  heldElsewhere_ = held;
  const int shorter = static_cast<int>(kHeldBusyTimeout.count());
  sqlite3_busy_timeout(db_.get(), held ? std::min(busyTimeoutMs_, shorter) : busyTimeoutMs_);
}

void Database::begin(Mode mode) {
  if (mode == Mode::None) return;
  // IMMEDIATE takes the write lock at once. DEFERRED takes no lock until the first read, and
  // query_only then refuses writes.
  connection_.execute(mode == Mode::Write ? "BEGIN IMMEDIATE TRANSACTION"
                                          : "BEGIN DEFERRED TRANSACTION");
  if (mode == Mode::Read) {
    try {
      connection_.execute("PRAGMA query_only = 1");
    } catch (...) {
      // Write mode skips resetting query_only, which never took effect.
      rollback(Mode::Write);
      throw;
    }
  }
}

void Database::commit(Mode mode) {
  if (mode == Mode::None) return;
  // Reset before COMMIT; if COMMIT fails, the catch in access calls rollback(Read), which resets
  // it again.
  if (mode == Mode::Read) connection_.execute("PRAGMA query_only = 0");
  connection_.execute("COMMIT TRANSACTION");
}

// Uses sqlite3_exec and ignores its result so that nothing can throw here.
void Database::rollback(Mode mode) noexcept {
  if (mode == Mode::Read) {
    sqlite3_exec(db_.get(), "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
  }
  // A failed COMMIT (for example BUSY) leaves the transaction open.
  if (sqlite3_get_autocommit(db_.get()) == 0) {
    sqlite3_exec(db_.get(), "ROLLBACK TRANSACTION", nullptr, nullptr, nullptr);
  }
}

}  // namespace tavro
