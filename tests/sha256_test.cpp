// SHA-256: the test vectors of FIPS 180-4 (NIST's examples), pieces added at every boundary of a
// block giving the digest of the whole, and the digests sha256sum gives of files around the
// lengths where the padding takes a second block.
#include "common/sha256.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

TEST(Sha256, TestVectors) {
  struct Case {
    std::string message;
    std::string digest;
  };
  const std::vector<Case> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopq"
       "rst"
       "nopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 20));
    EXPECT_EQ(hex_text(sha256(c.message)), c.digest);
  }
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  std::string text;
  for (int k = 0; k < 300; ++k)
    text += static_cast<char>(k * 37 % 256);
  const Sha256Digest whole = sha256(text);
  for (std::size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 200u}) {
    SCOPED_TRACE(piece);
    Sha256 hash;
    for (std::size_t at = 0; at < text.size(); at += piece)
      hash.add(std::string_view(text).substr(at, piece));
    EXPECT_EQ(hash.finish(), whole);
  }
}

TEST(Sha256, AgreesWithSha256sum) {
  testing::TempSite temp;
  std::vector<std::string> names;
  std::string text;
  for (std::size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 100000u}) {
    text.clear();
    for (std::size_t k = 0; k < length; ++k)
      text += static_cast<char>((k * 131 + length) % 256);
    const std::string name = "file" + std::to_string(length);
    temp.write(name, text);
    names.push_back(name);
  }
  const testing::RunResult sums = testing::run_program("/usr/bin/env", temp.work(), [&] {
    std::vector<std::string> args{"sha256sum"};
    args.insert(args.end(), names.begin(), names.end());
    return args;
  }());
  ASSERT_EQ(sums.exit_status, 0) << sums.err;
  std::string expected;
  for (const std::string& name : names)
    expected += hex_text(sha256(testing::read_file(temp.work() / name))) + "  " + name + "\n";
  EXPECT_EQ(sums.out, expected);
}

}  // namespace
}  // namespace molsite
