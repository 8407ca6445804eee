#pragma once

#include <string>

namespace tavro {

// One of the user's projects as described to synthesis: its name and hint terms.
struct ProjDesc {
  std::string name;
  // The project's hint terms joined with ", ".
  std::string hint;
};

}  // namespace tavro
