#pragma once

#include <optional>
#include <string_view>

// Fields of a frame's signals text (key="value" pairs, as the capture loop writes them).
// Below the rules so the store reads a field exactly as they do.
namespace tavro::SignalFields {

// The value of one field as a view into `signals`; empty for a field written empty, absent
// when the field is missing or unterminated. "repo" and "idle" are read at their last
// occurrence, every other key at its first: the writer puts those two after the window
// title, so a title cannot forge them.
std::optional<std::string_view> view(std::string_view signals, std::string_view key);

}  // namespace tavro::SignalFields
