#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The system's cryptographically secure random source.
namespace tavro::SecureRandom {

// `count` random bytes; absent when the source reports a failure.
std::optional<std::vector<std::uint8_t>> bytes(std::size_t count);

}  // namespace tavro::SecureRandom
