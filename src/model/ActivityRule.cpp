#include "model/ActivityRule.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const ActivityRule& a, const ActivityRule& b) {
  return a.billable == b.billable && Unicode::canonicallyEqual(a.matchValue, b.matchValue) &&
         Unicode::canonicallyEqual(a.category, b.category) && a.source == b.source;
}

}  // namespace tavro
