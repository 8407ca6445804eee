#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/CatDesc.h"
#include "model/CategoryTotal.h"
#include "model/ProjDesc.h"
#include "model/SessionSegment.h"
#include "model/SynthFrame.h"

// The small rules that the rollup, the model summary, the recap and the overrides share.
namespace tavro::Synthesizer {

// The first balanced JSON object in the text (only the first "{" is tried); braces in
// JSON strings do not count. Invalid UTF-8 in the result is replaced by U+FFFD.
std::optional<std::string> extractJSON(std::string_view text);

// A category name mapped onto the user's categories: (name as configured, billable).
std::pair<std::string, bool> normalizeCategory(std::string_view name,
                                               const std::vector<CatDesc>& cats);

std::optional<CatDesc> idleCategory(const std::vector<CatDesc>& cats);

// The project whose longest hint term (3 characters or more) occurs as a whole word in
// the text; among equally long terms the earliest.
std::optional<std::string> matchProject(std::string_view text,
                                        const std::vector<ProjDesc>& projects);

// One field of a signals text, read as the estimate rules read it; an empty value is none.
std::optional<std::string> signalValue(std::string_view signals, std::string_view key);

// Milliseconds per category, largest first, equal totals by name.
std::vector<CategoryTotal> categoryTotals(const std::vector<SessionSegment>& segments);

// How long frame i lasts: up to the next frame (the span's end for the last one),
// clamped to 0 ... 5 minutes.
int64_t frameDwell(const std::vector<SynthFrame>& frames, std::size_t i, int64_t toMs);

}  // namespace tavro::Synthesizer
