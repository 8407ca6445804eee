#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "store/WriteFailure.h"

namespace tavro {

// Whether what this run writes reaches the disk, as the last write of each kind went: the
// database's writes and the frame files. Reports come from any thread; the listener hears,
// on the reporting thread and outside the lock, that the notice may have changed, and
// reads it again where it publishes it, so notices raced from two threads never arrive
// out of order.
class SaveHealth {
 public:
  explicit SaveHealth(std::function<void()> changed = nullptr);
  SaveHealth(const SaveHealth&) = delete;
  SaveHealth& operator=(const SaveHealth&) = delete;

  // How a database write went; a row the database refused for what it is says nothing
  // about saving and changes nothing.
  void noteDatabaseWrite(WriteFailure failure);
  // How a frame file write went: 0, or the error number it failed with.
  void noteFrameFile(int error);

  // What the user is told while writes fail, in plain words; empty while they succeed.
  std::string notice() const;

  static std::string databaseNotice(WriteFailure failure);
  static std::string frameFileNotice(int error);

 private:
  void update(const std::function<void()>& change);

  std::function<void()> changed_;
  mutable std::mutex mutex_;
  WriteFailure database_ = WriteFailure::none;
  int frameFile_ = 0;
};

}  // namespace tavro
