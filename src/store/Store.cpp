/*
 * Opens a Store. Both public routes go through the private constructor, which gives each area its
 * own StoreAccess on the one database and the shared write observer, then runs the schema
 * migration outside any transaction.
 */
#include "store/Store.h"

#include "store/Schema.h"

namespace tavro {

// The delegated constructor has already migrated, so writability is checked on a file that is
// already set up.
Store::Store(const std::string& path, std::chrono::milliseconds busyTimeout)
    : Store(Database::openFile(path, busyTimeout), false) {
  // A file that opens but takes no writes would lose everything recorded into it.
  db_->checkWritable();
}

Store::Store(std::unique_ptr<Database> db, bool inMemory)
    : db_(std::move(db)),
      inMemory_(inMemory),
      frames_(StoreAccess(*db_, &writeObserver_)),
      blocks_(StoreAccess(*db_, &writeObserver_)),
      catalog_(StoreAccess(*db_, &writeObserver_)),
      billing_(StoreAccess(*db_, &writeObserver_)),
      rules_(StoreAccess(*db_, &writeObserver_)),
      settings_(StoreAccess(*db_, &writeObserver_)) {
  db_->withoutTransaction([](DbConnection& db) { Schema::migrate(db); });
}

std::unique_ptr<Store> Store::inMemory() {
  // Uses new because make_unique cannot reach the private constructor.
  return std::unique_ptr<Store>(new Store(Database::openInMemory(), true));
}

}  // namespace tavro
