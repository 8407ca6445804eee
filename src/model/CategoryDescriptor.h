#pragma once

#include <string>

namespace tavro {

// A category's name and the description of what belongs in it, as handed to the model.
struct CategoryDescriptor {
  std::string name;
  std::string details;

  friend bool operator==(const CategoryDescriptor&, const CategoryDescriptor&) = default;
};

}  // namespace tavro
