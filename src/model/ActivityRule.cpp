/*
 * Defines rule equality through `sameFields` over the members `fields` lists.
 */
#include "model/ActivityRule.h"

namespace tavro {

bool operator==(const ActivityRule& a, const ActivityRule& b) { return sameFields(a, b); }

}  // namespace tavro
