#pragma once

#include <exception>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "store/Database.h"
#include "store/WriteFailure.h"

namespace tavro {

// Hears how every write access ended: `none` when it committed.
using WriteObserver = std::function<void(WriteFailure)>;

// What one write access came to: the operation's value (its "nothing" when the write
// failed) and why it failed.
template <typename T>
struct WriteOutcome {
  T value{};
  WriteFailure failure = WriteFailure::none;
};

// The one guarded way into the database for the store's operations. A failed access
// never reaches the caller: it is rolled back, logged once to stderr with the operation's
// name and the SQLite result code (never SQL arguments or other data), and the
// operation's "nothing" is returned: an empty list, no value, 0, or false for an access
// that returns nothing otherwise.
class StoreAccess {
 public:
  // `observer`, when given, must outlive the access object and every copy of it.
  explicit StoreAccess(Database& db, const WriteObserver* observer = nullptr)
      : db_(&db), observer_(observer) {}

  // One read access: fn sees one consistent snapshot, however many queries it runs.
  template <typename Fn>
  auto read(std::string_view operation, Fn&& fn) const {
    int ignored = 0;
    return guard(
        operation, [&] { return db_->read(std::forward<Fn>(fn)); }, ignored);
  }

  // One write access: everything fn does commits together or not at all.
  template <typename Fn>
  auto write(std::string_view operation, Fn&& fn) const {
    return writeReporting(operation, std::forward<Fn>(fn)).value;
  }

  // The same, saying why the write failed: for a caller that keeps what the database could
  // not take yet.
  template <typename Fn>
  auto writeReporting(std::string_view operation, Fn&& fn) const {
    int code = 0;
    auto value = guard(
        operation, [&] { return db_->write(std::forward<Fn>(fn)); }, code);
    const WriteFailure failure = writeFailureOf(code);
    if (observer_ != nullptr && *observer_) (*observer_)(failure);
    return WriteOutcome<decltype(value)>{std::move(value), failure};
  }

 private:
  // Runs the access; on failure sets `code` to SQLite's result code (-1 for a failure that
  // is not SQLite's).
  template <typename Run>
  static auto guard(std::string_view operation, Run&& run, int& code) {
    using Result = decltype(run());
    try {
      if constexpr (std::is_void_v<Result>) {
        run();
        return true;
      } else {
        return run();
      }
    } catch (...) {
      code = logFailure(operation, std::current_exception());
      if constexpr (std::is_void_v<Result>) {
        return false;
      } else {
        return Result{};
      }
    }
  }

  // Logs the failure and gives its SQLite result code, -1 when it is not SQLite's.
  static int logFailure(std::string_view operation, const std::exception_ptr& failure) noexcept;

  Database* db_;
  const WriteObserver* observer_;
};

}  // namespace tavro
