#pragma once

#include <optional>
#include <string>

#include "seams/CredentialStore.h"
#include "store/Store.h"

namespace tavro {

// The user's own API key for the own-key modes. It lives only in the credential store
// item handed in; this is the one place that reads or writes that item. A key that an
// earlier version left in the setting `byok_api_key` is moved into the credential store
// on the first read or write. Every call may wait on the credential store: never on the
// GUI thread.
namespace UserKeyStore {

// The key, or absent when none (or an empty one) is stored or its keyring is locked: a
// read never asks the user to unlock anything, so the model calls in the background can
// read before each request. A key that could not be moved out of the setting yet is read
// from there.
std::optional<std::string> read(Store& store, CredentialStore& credentials);

// Whether a key is stored, locked or not, without unlocking or loading it; absent when the
// credential store cannot be asked.
std::optional<bool> hasKey(Store& store, CredentialStore& credentials);

// The user's own save: a non-empty key replaces the stored one, an empty key deletes it
// (`done` only when no item is left). The keyring may ask the user to unlock it. The key
// is never kept anywhere else when the credential store does not take it.
CredentialStore::Outcome write(const std::string& key, Store& store, CredentialStore& credentials);

}  // namespace UserKeyStore

}  // namespace tavro
