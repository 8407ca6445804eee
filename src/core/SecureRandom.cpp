/*
 * Fills a vector of the requested size from OpenSSL's RAND_bytes, whose int length caps the count
 * at INT_MAX.
 */
#include "core/SecureRandom.h"

#include <openssl/rand.h>

#include <climits>

namespace tavro::SecureRandom {

std::optional<std::vector<std::uint8_t>> bytes(std::size_t count) {
  if (count > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  std::vector<std::uint8_t> out(count);
  // Zero skips the call and yields an empty vector.
  if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1) return std::nullopt;
  return out;
}

}  // namespace tavro::SecureRandom
