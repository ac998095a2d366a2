// Fingerprints: the published XXH64 values (so the mixing is the real one, not a weaker slip of
// it), every length of the tail and of the four-lane blocks, and field boundaries.
#include "common/fingerprint.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace molsite {
namespace {

TEST(Fingerprint, KnownValues) {
  EXPECT_EQ(fingerprint_of(""), 0xEF46DB3751D8E999ULL);
  EXPECT_EQ(fingerprint_of("a"), 0xD24EC4F1A98C6E5BULL);
  EXPECT_EQ(fingerprint_of("abc"), 0x44BC2CF5AD770999ULL);
}

TEST(Fingerprint, EveryByteOfEveryLengthCounts) {
  // One byte changed anywhere in texts of 0 to 100 bytes (block, 8-, 4- and 1-byte tails) and
  // one byte more or less: no two of these fingerprints agree.
  std::set<std::uint64_t> seen;
  int made = 0;
  for (std::size_t length = 0; length <= 100; ++length) {
    std::string text(length, 'C');
    seen.insert(fingerprint_of(text));
    ++made;
    for (std::size_t at = 0; at < length; ++at) {
      std::string changed = text;
      changed[at] = 'H';
      seen.insert(fingerprint_of(changed));
      ++made;
    }
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(made));
  EXPECT_NE(fingerprint_of("x", 1), fingerprint_of("x", 2));
}

TEST(Fingerprint, SequencesKeepTheirBoundaries) {
  EXPECT_EQ(Fingerprint().add("ab").add("c").value(), Fingerprint().add("ab").add("c").value());
  EXPECT_NE(Fingerprint().add("ab").add("c").value(), Fingerprint().add("a").add("bc").value());
  EXPECT_NE(Fingerprint().add("").add("a").value(), Fingerprint().add("a").add("").value());
  EXPECT_NE(Fingerprint().add(std::uint64_t{1}).value(), Fingerprint().add(std::uint64_t{256}).value());
}

}  // namespace
}  // namespace molsite
