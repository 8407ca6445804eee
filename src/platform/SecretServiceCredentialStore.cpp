#include "platform/SecretServiceCredentialStore.h"

#include <libsecret/secret.h>

#include <utility>

namespace tavro {

namespace {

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

}  // namespace

SecretServiceCredentialStore::SecretServiceCredentialStore(std::string account)
    : account_(std::move(account)) {}

std::optional<std::string> SecretServiceCredentialStore::read() {
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "application",
                                              kApplication, "account", account_.c_str(), nullptr);
  if (error != nullptr) {
    g_error_free(error);
    if (secret != nullptr) secret_password_free(secret);
    return std::nullopt;
  }
  if (secret == nullptr) return std::nullopt;
  std::string value(secret);
  secret_password_free(secret);
  return value;
}

bool SecretServiceCredentialStore::write(const std::string& secret) {
  GError* error = nullptr;
  const gboolean stored = secret_password_store_sync(
      schema(), SECRET_COLLECTION_DEFAULT, "Tavro API key", secret.c_str(), nullptr, &error,
      "application", kApplication, "account", account_.c_str(), nullptr);
  if (error != nullptr) {
    g_error_free(error);
    return false;
  }
  return stored != FALSE;
}

bool SecretServiceCredentialStore::remove() {
  GError* error = nullptr;
  (void)secret_password_clear_sync(schema(), nullptr, &error, "application", kApplication,
                                   "account", account_.c_str(), nullptr);
  if (error != nullptr) {
    g_error_free(error);
    return false;
  }
  return true;
}

}  // namespace tavro
