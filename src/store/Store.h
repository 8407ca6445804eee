#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "store/BillingStore.h"
#include "store/BlockStore.h"
#include "store/CatalogStore.h"
#include "store/Database.h"
#include "store/FrameStore.h"
#include "store/RuleStore.h"
#include "store/SettingStore.h"

namespace tavro {

// The application's one gateway to its SQLite database, by area: frames(), blocks(),
// catalog(), billing(), rules() and settings(), all over one connection. Opening sets the
// schema up and seeds it; after that no operation throws: a failed read yields an empty
// result, a failed write is dropped (and reports false) leaving the database as it was,
// an insert yields 0. Every operation is one access, safe from any thread; accesses never
// nest. Reads are const: a component that only reads takes a const area.
class Store {
 public:
  // Opens (creating when missing) the database file and sets it up. Throws DatabaseError
  // when the file cannot be used, the set-up fails or the file (or the folder its journal
  // goes into) refuses writes.
  explicit Store(const std::string& path,
                 std::chrono::milliseconds busyTimeout = Database::kDefaultBusyTimeout);
  // A new private in-memory database, set up and seeded like a file. Throws on failure.
  static std::unique_ptr<Store> inMemory();

  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // True when this store lives in memory only (its data is lost at quit).
  bool isInMemory() const { return inMemory_; }
  // See Database::watchAccess.
  void watchAccess(void (*watch)()) { db_->watchAccess(watch); }

  // How many reads have failed so far (another program held the file, the disk failed):
  // a result built from several reads is whole only when this did not change meanwhile.
  uint64_t failedReads() const { return db_->failedReads(); }

  // Told how every write ends, on the writing thread, after the database is free again.
  // Set it before the store is shared between threads.
  void setWriteObserver(WriteObserver observer) { writeObserver_ = std::move(observer); }

  FrameStore& frames() { return frames_; }
  const FrameStore& frames() const { return frames_; }
  BlockStore& blocks() { return blocks_; }
  const BlockStore& blocks() const { return blocks_; }
  CatalogStore& catalog() { return catalog_; }
  const CatalogStore& catalog() const { return catalog_; }
  BillingStore& billing() { return billing_; }
  const BillingStore& billing() const { return billing_; }
  RuleStore& rules() { return rules_; }
  const RuleStore& rules() const { return rules_; }
  SettingStore& settings() { return settings_; }
  const SettingStore& settings() const { return settings_; }

 private:
  Store(std::unique_ptr<Database> db, bool inMemory);

  std::unique_ptr<Database> db_;
  bool inMemory_;
  // Before the areas, whose accesses point at it.
  WriteObserver writeObserver_;
  FrameStore frames_;
  BlockStore blocks_;
  CatalogStore catalog_;
  BillingStore billing_;
  RuleStore rules_;
  SettingStore settings_;
};

}  // namespace tavro
