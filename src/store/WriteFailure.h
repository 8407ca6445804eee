#pragma once

namespace tavro {

// Why the database did not take a write, in the terms a user can act on.
enum class WriteFailure {
  // The write went through.
  none,
  // Another program held the database past the busy time-out.
  busy,
  diskFull,
  // The file, or the folder its journal goes into, refuses writes.
  readOnly,
  // The disk reported an error.
  ioError,
  // The database refused the row itself (a constraint, a missing table): trying the same
  // write again would fail again.
  refused,
};

// The failure of an SQLite result code (extended codes included); -1 stands for a failure
// that did not come from SQLite.
WriteFailure writeFailureOf(int sqliteCode);

// Whether the write may go through later unchanged: the row is worth keeping until then.
constexpr bool mayGoThroughLater(WriteFailure failure) {
  return failure != WriteFailure::none && failure != WriteFailure::refused;
}

}  // namespace tavro
