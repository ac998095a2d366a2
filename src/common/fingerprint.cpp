// Fingerprints by XXH64 from the xxHash library: the values are the published hash's, so a build
// record written by any build of molsite reads the same in every other.
#include "common/fingerprint.hpp"

#include <xxhash.h>

#include <new>

namespace molsite {

std::uint64_t fingerprint_of(std::string_view bytes, std::uint64_t seed) {
  return XXH64(bytes.data(), bytes.size(), seed);
}

struct BytesFingerprint::State {
  XXH64_state_t* hash = XXH64_createState();
  ~State() { XXH64_freeState(hash); }
};

BytesFingerprint::BytesFingerprint() : state_(std::make_unique<State>()) {
  if (state_->hash == nullptr) throw std::bad_alloc();
  XXH64_reset(state_->hash, 0);
}

BytesFingerprint::~BytesFingerprint() = default;

void BytesFingerprint::add(std::string_view part) {
  XXH64_update(state_->hash, part.data(), part.size());
}

std::uint64_t BytesFingerprint::value() const {
  return XXH64_digest(state_->hash);
}

Fingerprint& Fingerprint::add(std::uint64_t number) {
  // The number's bytes, least significant first, whatever the machine's byte order.
  char bytes[sizeof number];
  for (std::size_t k = 0; k < sizeof number; ++k)
    bytes[k] = static_cast<char>(number >> (8 * k));
  return add(std::string_view(bytes, sizeof bytes));
}

}  // namespace molsite
