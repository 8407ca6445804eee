#include "model/Suggestion.h"

#include "text/Unicode.h"

namespace tavro {

bool operator==(const Suggestion& a, const Suggestion& b) {
  return a.id == b.id && a.totalMs == b.totalMs &&
         Unicode::canonicallyEqual(a.subject, b.subject) &&
         Unicode::canonicallyEqual(a.kind, b.kind) &&
         Unicode::canonicallyEqual(a.sample, b.sample) &&
         Unicode::canonicallyEqual(a.status, b.status);
}

}  // namespace tavro
