// Fingerprints by XXH64 from the xxHash library: the values are the published hash's, so a build
// record written by any build of molsite reads the same in every other.
#include "common/fingerprint.hpp"

#include <xxhash.h>

namespace molsite {

std::uint64_t fingerprint_of(std::string_view bytes, std::uint64_t seed) {
  return XXH64(bytes.data(), bytes.size(), seed);
}

Fingerprint& Fingerprint::add(std::uint64_t number) {
  // The number's bytes, least significant first, whatever the machine's byte order.
  char bytes[sizeof number];
  for (std::size_t k = 0; k < sizeof number; ++k)
    bytes[k] = static_cast<char>(number >> (8 * k));
  return add(std::string_view(bytes, sizeof bytes));
}

}  // namespace molsite
