#pragma once

#include <memory>
#include <optional>
#include <string>

#include "store/Store.h"

namespace tavro {

// Where Tavro keeps its database and screenshots, and how the store is opened there.
namespace DataFolder {

// `$XDG_DATA_HOME/app.tavro.desktop`, falling back to `~/.local/share/app.tavro.desktop`,
// from the values of XDG_DATA_HOME and HOME. Empty when neither is usable.
std::string pathFor(const std::optional<std::string>& xdgDataHome,
                    const std::optional<std::string>& home);

// Creates the folder (and missing parents) and restricts it to its owner (0700).
// Returns false when it cannot be created or is not a folder.
bool prepare(const std::string& path);

// The store on `tavro-raw.sqlite` in the folder, or a fresh in-memory store when the file
// cannot be opened (the store then reports isInMemory()); null only when both fail.
std::unique_ptr<Store> openStore(const std::string& folder);

}  // namespace DataFolder
}  // namespace tavro
