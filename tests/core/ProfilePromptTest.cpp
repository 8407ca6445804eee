#include "core/ProfilePrompt.h"

#include <gtest/gtest.h>

using namespace tavro;

TEST(ProfilePrompt, TrimmedPartsJoinedAndRedacted) {
  using O = std::optional<std::string>;
  struct Case {
    O role, summary, expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt},
      {"  \n", "", std::nullopt},
      {"   ", " Builds billing systems\n", "Builds billing systems"},
      {"Engineer", "Builds billing systems", "Engineer. Builds billing systems"},
      {"\tEngineer.\n", std::nullopt, "Engineer."},
      {"Engineer", "mail ann@example.com", "Engineer. mail [redacted]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfilePrompt::build(c.role, c.summary), c.expected)
        << c.role.value_or("-") << "|" << c.summary.value_or("-");
  }
}
