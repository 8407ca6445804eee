#pragma once

#include <string>

namespace tavro {

// Another name by which a project is known.
struct ProjectAlias {
  std::string alias;
  std::string canonical;

  friend bool operator==(const ProjectAlias&, const ProjectAlias&) = default;
};

}  // namespace tavro
