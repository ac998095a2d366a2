// Fingerprints: the values the build records of earlier runs hold must not change, so the hash is
// pinned by the published XXH64 values and by values over the lengths where its blocks and tails
// change; and a sequence keeps the boundaries of its values.
#include "common/fingerprint.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace molsite {
namespace {

TEST(Fingerprint, KnownValues) {
  EXPECT_EQ(fingerprint_of(""), 0xEF46DB3751D8E999ULL);
  EXPECT_EQ(fingerprint_of("a"), 0xD24EC4F1A98C6E5BULL);
  EXPECT_EQ(fingerprint_of("abc"), 0x44BC2CF5AD770999ULL);

  // The first `length` bytes of an atom line written again and again: tails of 1, 4 and 8
  // bytes, and blocks of 32.
  const std::string line = "C  0.000000 1  1.089000 1  0.000000 1  0 0 0 H(1) 2.014 ";
  std::string text;
  while (text.size() < 100)
    text += line;
  struct Case {
    std::size_t length;
    std::uint64_t seed, value;
  };
  for (const Case& c : {Case{0, 1000, 0xEBAB75B710B5C053ULL}, Case{3, 0, 0xB3276B28DA6F8388ULL},
                        Case{7, 1000, 0x3A6846BCCAE205DEULL}, Case{12, 0, 0x8A6272FD76274A51ULL},
                        Case{31, 0, 0xDB2A6EB23A7B0206ULL}, Case{32, 1000, 0x461B79749E2C58CCULL},
                        Case{33, 0, 0xF79B260B894A7EA4ULL}, Case{100, 1000, 0x8A4D64D79557B430ULL}}) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(fingerprint_of(std::string_view(text).substr(0, c.length), c.seed), c.value);
  }
}

TEST(Fingerprint, SequencesKeepTheirBoundaries) {
  EXPECT_EQ(Fingerprint().add("ab").add("c").value(), Fingerprint().add("ab").add("c").value());
  EXPECT_NE(Fingerprint().add("ab").add("c").value(), Fingerprint().add("a").add("bc").value());
  EXPECT_NE(Fingerprint().add("").add("a").value(), Fingerprint().add("a").add("").value());
  EXPECT_NE(Fingerprint().add(std::uint64_t{1}).value(), Fingerprint().add(std::uint64_t{256}).value());
}

TEST(BytesFingerprint, PartsGiveTheFingerprintOfTheWhole) {
  std::string text;
  for (int k = 0; text.size() < 1000; ++k)
    text += std::to_string(k * 7919) + ",";
  EXPECT_EQ(BytesFingerprint().value(), fingerprint_of(""));
  // Parts of 1 to 40 bytes, across the hash's blocks of 32.
  for (std::size_t part : {1u, 3u, 31u, 32u, 33u, 40u}) {
    SCOPED_TRACE(part);
    BytesFingerprint whole;
    for (std::size_t at = 0; at < text.size(); at += part)
      whole.add(std::string_view(text).substr(at, part));
    EXPECT_EQ(whole.value(), fingerprint_of(text));
  }
}

}  // namespace
}  // namespace molsite
