// SHA-256 (FIPS 180-4) of bytes, for the checksums of a collection's archive (SHA256SUMS, which
// `sha256sum -c` checks) and for the hash of a page's own inline script that its
// Content-Security-Policy names. Plain and small: the files it hashes are a few megabytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace molsite {

/// A SHA-256 digest: 32 bytes, most significant first.
using Sha256Digest = std::array<std::uint8_t, 32>;

/// SHA-256 over bytes given piece by piece: the digest of the concatenation of every add().
class Sha256 {
 public:
  Sha256();
  Sha256& add(std::string_view bytes);
  /// The digest of everything added; the object is spent afterwards (make a new one).
  Sha256Digest finish();

 private:
  void compress(const std::uint8_t* block);

  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> pending_{};  // bytes of the block not yet complete
  std::size_t pending_size_ = 0;
  std::uint64_t total_size_ = 0;  // bytes added, for the length field of the last block
};

/// The SHA-256 digest of the bytes.
Sha256Digest sha256(std::string_view bytes);

/// The digest as 64 lower-case hexadecimal digits, the form sha256sum writes.
std::string hex_text(const Sha256Digest& digest);

/// The digest's 32 bytes as they are, for an encoding such as base64.
inline std::string_view digest_bytes(const Sha256Digest& digest) {
  return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

}  // namespace molsite
