/*
 * Keeps one secret in the Secret Service through libsecret's blocking calls, finding it by a fixed
 * schema with an application and an account attribute. Each public method asks for the service
 * afresh. Small owning wrappers release GLib errors, objects, attribute tables, secret values and
 * item lists on every return. Searches never unlock. Only write and remove, when `mayUnlock`
 * allows, call unlock() and so may show the desktop's prompt. remove searches again at the end, so
 * an item that survived deletion shows as failed.
 */
#include "platform/SecretServiceCredentialStore.h"

#include <libsecret/secret.h>

#include <memory>
#include <utility>

namespace tavro {

namespace {

// Two string attributes followed by the null-named entry that ends the list; the other fields are
// left zero. The schema is a function-local static, built once.
const SecretSchema* schema() {
  static const SecretSchema value = {"app.tavro.Tavro.Credential",
                                     SECRET_SCHEMA_NONE,
                                     {
                                         {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     },
                                     0,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};
  return &value;
}

constexpr const char* kApplication = "tavro";
constexpr const char* kLabel = "Tavro API key";

struct ErrorDeleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using Error = std::unique_ptr<GError, ErrorDeleter>;

struct ObjectDeleter {
  void operator()(gpointer o) const { g_object_unref(o); }
};
template <typename T>
using Ref = std::unique_ptr<T, ObjectDeleter>;

struct TableDeleter {
  void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using Attributes = std::unique_ptr<GHashTable, TableDeleter>;

struct ValueDeleter {
  void operator()(SecretValue* v) const { secret_value_unref(v); }
};

// The items of a search, released with their list.
class ItemList {
 public:
  // Takes the list and the reference to each item in it, and releases both on destruction.
  explicit ItemList(GList* list) : list_(list) {}
  ~ItemList() { g_list_free_full(list_, g_object_unref); }
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  [[nodiscard]] GList* get() const { return list_; }
  [[nodiscard]] bool empty() const { return list_ == nullptr; }

 private:
  GList* list_;
};

// The session's Secret Service, or absent when none answers. Opens no session and loads
// no collection: that alone never asks the user anything.
Ref<SecretService> service() {
  GError* raw = nullptr;
  SecretService* s = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &raw);
  Error error(raw);
  // A service that comes back together with an error is released too. Callers see only either
  // nothing or a usable service.
  if (s == nullptr || error) {
    if (s != nullptr) g_object_unref(s);
    return nullptr;
  }
  return Ref<SecretService>(s);
}

Attributes attributesFor(const std::string& account) {
  return Attributes(secret_attributes_build(schema(), "application", kApplication, "account",
                                            account.c_str(), nullptr));
}

// Every item of the account, locked or not; nothing is unlocked. With `loadSecrets` the
// secrets of the unlocked ones come along. Absent when the search failed.
std::optional<std::unique_ptr<ItemList>> search(SecretService* s, const std::string& account,
                                                bool loadSecrets) {
  const Attributes attributes = attributesFor(account);
  GError* raw = nullptr;
  // SECRET_SEARCH_ALL returns every matching item rather than only the first. No unlock flag is
  // passed, so locked items come back as they are.
  const int flags = SECRET_SEARCH_ALL | (loadSecrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
  GList* found = secret_service_search_sync(s, schema(), attributes.get(),
                                            static_cast<SecretSearchFlags>(flags), nullptr, &raw);
  Error error(raw);
  // The list is wrapped before the error check, so items returned alongside an error are still
  // freed.
  auto list = std::make_unique<ItemList>(found);
  if (error) return std::nullopt;
  return list;
}

bool anyLocked(const ItemList& items) {
  for (GList* l = items.get(); l != nullptr; l = l->next) {
    if (secret_item_get_locked(static_cast<SecretItem*>(l->data))) return true;
  }
  return false;
}

// Unlocks the listed objects, which may show the desktop's unlock prompt; true when all
// of them are unlocked afterwards.
bool unlock(SecretService* s, GList* objects) {
  GList* unlocked = nullptr;
  GError* raw = nullptr;
  const int count = secret_service_unlock_sync(s, objects, nullptr, &unlocked, &raw);
  Error error(raw);
  g_list_free_full(unlocked, g_object_unref);
  // True only without an error and when every object given was unlocked. For example, one unlocked
  // out of two gives 1 against 2, which is false.
  return !error && count == static_cast<int>(g_list_length(objects));
}

}  // namespace

SecretServiceCredentialStore::SecretServiceCredentialStore(std::string account)
    : account_(std::move(account)) {}

std::optional<bool> SecretServiceCredentialStore::exists() {
  const Ref<SecretService> s = service();
  if (!s) return std::nullopt;
  auto items = search(s.get(), account_, false);
  if (!items) return std::nullopt;
  // No secrets are loaded, so a locked item counts as existing too.
  return !(*items)->empty();
}

std::optional<std::string> SecretServiceCredentialStore::read() {
  const Ref<SecretService> s = service();
  if (!s) return std::nullopt;
  auto items = search(s.get(), account_, true);
  if (!items) return std::nullopt;
  for (GList* l = (*items)->get(); l != nullptr; l = l->next) {
    auto* item = static_cast<SecretItem*>(l->data);
    // Locked items carry no loaded secret and are skipped. The first unlocked item holding text
    // wins, and one without text is passed over.
    if (secret_item_get_locked(item)) continue;
    std::unique_ptr<SecretValue, ValueDeleter> value(secret_item_get_secret(item));
    if (!value) continue;
    const gchar* text = secret_value_get_text(value.get());
    if (text != nullptr) return std::string(text);
  }
  return std::nullopt;
}

CredentialStore::Outcome SecretServiceCredentialStore::write(const std::string& secret,
                                                             bool mayUnlock) {
  const Ref<SecretService> s = service();
  if (!s) return Outcome::unavailable;
  GError* raw = nullptr;
  // The collection behind the default alias, opened without loading its items.
  Ref<SecretCollection> collection(secret_collection_for_alias_sync(
      s.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
  Error error(raw);
  if (error || !collection) return Outcome::failed;
  if (secret_collection_get_locked(collection.get())) {
    if (!mayUnlock) return Outcome::locked;
    // A one-element list holding only the collection, in the form unlock() takes.
    GList objects{collection.get(), nullptr, nullptr};
    if (!unlock(s.get(), &objects)) return Outcome::locked;
  }
  const Attributes attributes = attributesFor(account_);
  std::unique_ptr<SecretValue, ValueDeleter> value(
      secret_value_new(secret.c_str(), static_cast<gssize>(secret.size()), "text/plain"));
  // The earlier error was null to get here, so `raw` can be reused for the store call.
  raw = nullptr;
  const gboolean stored =
      secret_service_store_sync(s.get(), schema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
                                kLabel, value.get(), nullptr, &raw);
  error.reset(raw);
  // An error reporting the collection locked becomes `locked`; any other error becomes `failed`.
  if (error) {
    return g_error_matches(error.get(), SECRET_ERROR, SECRET_ERROR_IS_LOCKED) ? Outcome::locked
                                                                              : Outcome::failed;
  }
  return stored ? Outcome::done : Outcome::failed;
}

CredentialStore::Outcome SecretServiceCredentialStore::remove(bool mayUnlock) {
  const Ref<SecretService> s = service();
  if (!s) return Outcome::unavailable;
  auto items = search(s.get(), account_, false);
  if (!items) return Outcome::failed;
  // Unlocks only when some item is locked, so the prompt is not shown needlessly. The unlock
  // covers all the items at once.
  if (anyLocked(**items)) {
    if (!mayUnlock || !unlock(s.get(), (*items)->get())) return Outcome::locked;
  }
  for (GList* l = (*items)->get(); l != nullptr; l = l->next) {
    GError* raw = nullptr;
    (void)secret_item_delete_sync(static_cast<SecretItem*>(l->data), nullptr, &raw);
    Error error(raw);
  }
  // Done only when a fresh search finds nothing. If one of two items could not be deleted,
  // exists() gives true and the outcome is failed. A failed search also gives failed.
  const std::optional<bool> left = exists();
  if (!left) return Outcome::failed;
  return *left ? Outcome::failed : Outcome::done;
}

}  // namespace tavro
