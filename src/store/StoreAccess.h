#pragma once

#include <exception>
#include <string_view>
#include <type_traits>
#include <utility>

#include "store/Database.h"

namespace tavro {

// The one guarded way into the database for the store's operations. A failed access
// never reaches the caller: it is rolled back, logged once to stderr with the operation's
// name and the SQLite result code (never SQL arguments or other data), and the
// operation's "nothing" is returned: an empty list, no value, 0, or false for an access
// that returns nothing otherwise.
class StoreAccess {
 public:
  explicit StoreAccess(Database& db) : db_(&db) {}

  // One read access: fn sees one consistent snapshot, however many queries it runs.
  template <typename Fn>
  auto read(std::string_view operation, Fn&& fn) const {
    return guard(operation, [&] { return db_->read(std::forward<Fn>(fn)); });
  }

  // One write access: everything fn does commits together or not at all.
  template <typename Fn>
  auto write(std::string_view operation, Fn&& fn) const {
    return guard(operation, [&] { return db_->write(std::forward<Fn>(fn)); });
  }

 private:
  template <typename Run>
  static auto guard(std::string_view operation, Run&& run) {
    using Result = decltype(run());
    try {
      if constexpr (std::is_void_v<Result>) {
        run();
        return true;
      } else {
        return run();
      }
    } catch (...) {
      logFailure(operation, std::current_exception());
      if constexpr (std::is_void_v<Result>) {
        return false;
      } else {
        return Result{};
      }
    }
  }

  static void logFailure(std::string_view operation, const std::exception_ptr& failure) noexcept;

  Database* db_;
};

}  // namespace tavro
