#include "model/Suggestion.h"

namespace tavro {

bool operator==(const Suggestion& a, const Suggestion& b) { return sameFields(a, b); }

}  // namespace tavro
