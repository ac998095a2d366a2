// Base64: the test vectors of RFC 4648, bytes that use the last characters of the alphabet, and
// the source expression of a Content-Security-Policy for an empty inline script.
#include "common/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/sha256.hpp"

namespace molsite {
namespace {

TEST(Base64, TestVectors) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFB\xFF\xBF", 3), "+/+/"},
      {std::string("\0\0\0\xFF", 4), "AAAA/w=="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(base64(c.bytes), c.text);
  }
}

TEST(Base64, HashOfAnInlineScript) {
  EXPECT_EQ("'sha256-" + base64(digest_bytes(sha256(""))) + "'",
            "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(base64(digest_bytes(sha256("abc"))), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
}

}  // namespace
}  // namespace molsite
