#include "store/StoreAccess.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cstdio>
#include <new>

namespace tavro {

int StoreAccess::logFailure(std::string_view operation,
                            const std::exception_ptr& failure) noexcept {
  int code = -1;
  // SQLite's own message can quote parts of a statement; its generic text for the result
  // code cannot, so that is what the line carries.
  try {
    try {
      std::rethrow_exception(failure);
    } catch (const DatabaseError& e) {
      code = e.code();
      const char* text = code >= 0 ? sqlite3_errstr(code) : "nested access";
      fmt::print(stderr, "tavro: store: {} failed: SQLite result {} ({})\n", operation, code,
                 text != nullptr ? text : "unknown");
    } catch (const std::bad_alloc&) {
      fmt::print(stderr, "tavro: store: {} failed: out of memory\n", operation);
    } catch (...) {
      fmt::print(stderr, "tavro: store: {} failed: not an SQLite error\n", operation);
    }
  } catch (...) {
    // Nothing is left to report a failure of the report itself to.
  }
  return code;
}

}  // namespace tavro
