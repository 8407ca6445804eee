#pragma once

#include <cstdint>
#include <string>

namespace tavro {

// Something the user spent time on that no activity rule covers yet: a repository, a web
// site or an application.
struct Subject {
  std::string subject;
  // "repo", "domain" or "app".
  std::string kind;
  int64_t totalMs = 0;
  // A window title that shows the subject in use, or the subject itself.
  std::string sample;

  friend bool operator==(const Subject&, const Subject&) = default;
};

}  // namespace tavro
