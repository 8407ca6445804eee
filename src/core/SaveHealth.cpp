/*
 * Keeps the latest outcome of database writes and of frame file writes under one mutex, and turns
 * each into a plain notice. Each note goes through update, which compares the combined notice text
 * before and after the change. It calls the listener only when that text differs, and only after
 * the lock is released. notice() prefers the database's text over the frame file's.
 */
#include "core/SaveHealth.h"

#include <cerrno>
#include <utility>

namespace tavro {

SaveHealth::SaveHealth(std::function<void()> changed) : changed_(std::move(changed)) {}

void SaveHealth::noteDatabaseWrite(WriteFailure failure) {
  // A refused row leaves the stored state as it was, so an earlier failure stays reported.
  if (failure == WriteFailure::refused) return;
  update([&] { database_ = failure; });
}

void SaveHealth::noteFrameFile(int error) {
  update([&] { frameFile_ = error; });
}

void SaveHealth::update(const std::function<void()>& change) {
  bool differs = false;
  {
    std::lock_guard lock(mutex_);
    const std::string before = databaseNotice(database_) + frameFileNotice(frameFile_);
    change();
    // Comparing texts rather than values means busy then diskFull notifies, but ENOSPC then EDQUOT
    // does not, since both read the same.
    differs = before != databaseNotice(database_) + frameFileNotice(frameFile_);
  }
  if (differs && changed_) changed_();
}

std::string SaveHealth::notice() const {
  std::lock_guard lock(mutex_);
  // The database holds what the user recorded; its trouble is the one to name first.
  std::string text = databaseNotice(database_);
  return text.empty() ? frameFileNotice(frameFile_) : text;
}

std::string SaveHealth::databaseNotice(WriteFailure failure) {
  switch (failure) {
    case WriteFailure::none:
    case WriteFailure::refused:
      return {};
    case WriteFailure::busy:
      return "Tavro is waiting to save: another program is using its database";
    case WriteFailure::diskFull:
      return "Tavro can't save: the disk is full";
    case WriteFailure::readOnly:
      return "Tavro can't save: its database is read-only";
    case WriteFailure::ioError:
      return "Tavro can't save: the disk reports an error";
  }
  return {};
}

std::string SaveHealth::frameFileNotice(int error) {
  switch (error) {
    case 0:
      return {};
    case ENOSPC:
    case EDQUOT:
      return "Tavro can't save: the disk is full";
    case EROFS:
    case EACCES:
    case EPERM:
      return "Tavro can't save screenshots: their folder is read-only";
    case ENOTDIR:
    case ENOENT:
      return "Tavro can't save screenshots: their folder is missing or is a file";
    default:
      return "Tavro can't save screenshots: the disk reports an error";
  }
}

}  // namespace tavro
