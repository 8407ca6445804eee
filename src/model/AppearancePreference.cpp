/*
 * Gives each appearance preference its display label.
 */
#include "model/AppearancePreference.h"

namespace tavro {

std::string_view label(AppearancePreference value) {
  switch (value) {
    case AppearancePreference::system:
      return "System";
    case AppearancePreference::light:
      return "Light";
    case AppearancePreference::dark:
      return "Dark";
  }
  // Reached only by a value outside the three cases.
  return "System";
}

}  // namespace tavro
