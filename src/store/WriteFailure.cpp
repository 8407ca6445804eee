/*
 * Maps an SQLite result code onto the WriteFailure a user can act on. Negative codes stand for
 * failures outside SQLite, and anything unrecognised counts as refused.
 */
#include "store/WriteFailure.h"

#include <sqlite3.h>

namespace tavro {

WriteFailure writeFailureOf(int sqliteCode) {
  if (sqliteCode < 0) return WriteFailure::refused;
  // Masking to the low byte folds extended codes into their primary ones, so SQLITE_IOERR_WRITE
  // becomes ioError.
  switch (sqliteCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
      return WriteFailure::none;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return WriteFailure::busy;
    case SQLITE_FULL:
      return WriteFailure::diskFull;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    // The rollback journal could not be made beside the file.
    case SQLITE_CANTOPEN:
      return WriteFailure::readOnly;
    case SQLITE_IOERR:
      return WriteFailure::ioError;
    default:
      return WriteFailure::refused;
  }
}

}  // namespace tavro
