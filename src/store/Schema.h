#pragma once

#include <string_view>
#include <vector>

#include "store/Database.h"

// The schema of the application's database: its tables, indexes, seed rows and one-time
// fixes. Running the set-up again on any earlier or current database is harmless.
namespace tavro::Schema {

// Creates what is missing, adds missing columns, seeds empty tables and runs the one-time
// fixes, each statement committing by itself; throws the first failure.
void migrate(DbConnection& db);

// The match values of the activity rules seeded into an empty rule table, lower-case.
const std::vector<std::string_view>& priorRuleMatchValues();

// The category of every seeded activity rule.
inline constexpr std::string_view kPriorRuleCategory = "Personal";

}  // namespace tavro::Schema
