#include "model/Suggestion.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const Suggestion& a, const Suggestion& b) {
  return a.id == b.id && a.totalMs == b.totalMs && a.kind == b.kind && a.status == b.status &&
         Unicode::canonicallyEqual(a.subject, b.subject) &&
         Unicode::canonicallyEqual(a.sample, b.sample);
}

}  // namespace tavro
