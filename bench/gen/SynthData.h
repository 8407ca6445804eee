#pragma once

#include <cstdint>
#include <vector>

#include "model/ActivityRule.h"
#include "model/CatDesc.h"
#include "model/ProjDesc.h"
#include "model/SynthFrame.h"

namespace tavro::BenchGen {

// A working day of estimated frames from `startMs`, a few seconds apart: stretches in
// editors on several repositories, browsers, chat, mail and idle breaks, each frame with
// a label and snippets of recognised and focused text as the estimation loop stores them.
std::vector<SynthFrame> synthDay(std::size_t count, int64_t startMs, uint32_t seed = 1);

// The default categories, a set of seeded and taught rules, and a dozen projects.
std::vector<CatDesc> synthCategories();
std::vector<ActivityRule> synthRules();
std::vector<ProjDesc> synthProjects();

}  // namespace tavro::BenchGen
