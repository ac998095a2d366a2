// Fingerprints of bytes: 64-bit values that tell whether an input or a file changed since an
// earlier run of the same program. Equal bytes give equal fingerprints; different bytes give the
// same one with a chance of about one in 2^64. Made to catch changes, not to resist an attacker.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace molsite {

/// The XXH64 hash of `bytes` with the given seed (from the xxHash library).
std::uint64_t fingerprint_of(std::string_view bytes, std::uint64_t seed = 0);

/// The fingerprint_of() bytes given in parts, as if they came in one piece: for a text written
/// out part by part, never held whole.
class BytesFingerprint {
 public:
  BytesFingerprint();
  ~BytesFingerprint();
  BytesFingerprint(const BytesFingerprint&) = delete;
  BytesFingerprint& operator=(const BytesFingerprint&) = delete;

  void add(std::string_view part);
  /// The fingerprint of every part added so far.
  std::uint64_t value() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// The fingerprint of a sequence of values, each taken with its length, so that ("ab", "c") and
/// ("a", "bc") differ.
class Fingerprint {
 public:
  Fingerprint& add(std::string_view bytes) {
    state_ = fingerprint_of(bytes, state_ + bytes.size());
    return *this;
  }
  Fingerprint& add(std::uint64_t number);
  std::uint64_t value() const { return state_; }

 private:
  std::uint64_t state_ = 0;
};

/// What a file held: its size in bytes and the fingerprint of its content.
struct FilePrint {
  std::uint64_t size = 0;
  std::uint64_t fingerprint = 0;
  static FilePrint of(std::string_view content) { return {content.size(), fingerprint_of(content)}; }
  bool operator==(const FilePrint&) const = default;
};

}  // namespace molsite
