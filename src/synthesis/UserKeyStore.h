#pragma once

#include <optional>
#include <string>

#include "core/CredentialStore.h"
#include "store/Store.h"

namespace tavro {

// The user's own API key for the own-key modes. It lives only in the credential store
// item handed in; this is the one place that reads or writes that item. A key that an
// earlier version left in the setting `byok_api_key` is moved into the credential store
// on the first read or write.
namespace UserKeyStore {

// The key, or absent when none (or an empty one) is stored. A key that could not be moved
// out of the setting yet is read from there.
std::optional<std::string> read(Store& store, CredentialStore& credentials);

// A non-empty key replaces the stored one, an empty key deletes it. False when the
// credential store did not take the change; the key is then never kept anywhere else.
bool write(const std::string& key, Store& store, CredentialStore& credentials);

}  // namespace UserKeyStore

}  // namespace tavro
