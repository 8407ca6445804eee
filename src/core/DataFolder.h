#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace tavro {

// Where Tavro keeps its database and screenshots, and who may read them.
namespace DataFolder {

// `$XDG_DATA_HOME/app.tavro.desktop`, falling back to `~/.local/share/app.tavro.desktop`,
// from the values of XDG_DATA_HOME and HOME. Empty when neither is usable.
std::string pathFor(const std::optional<std::string>& xdgDataHome,
                    const std::optional<std::string>& home);

// Creates the folder (and missing parents) and takes away every permission of group and
// others; one the owner lacks is never added. Returns false when it cannot be created, is
// not a folder, or its permissions cannot be narrowed.
bool prepare(const std::string& path);

// Takes away the permissions of `path` outside `most` (0700, 0600), adding none. False when
// the path is missing or cannot be changed.
bool narrowToOwner(const std::string& path, mode_t most);

}  // namespace DataFolder
}  // namespace tavro
