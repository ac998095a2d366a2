// Streams over memory read and rewind like files and write into the caller's string.
#include <gtest/gtest.h>

#include <string>

#include "common/fields.hpp"
#include "common/line_reader.hpp"
#include "common/memory.hpp"
#include "common/memory_streams.hpp"

namespace molsite {
namespace {

TEST(MemoryStreams, ReadLineByLineRewindAndReadAgain) {
  std::string text = "PM7\r\ntitle\nlast without line feed";
  MemoryInput in(text);
  std::string line;
  std::vector<std::string> lines;
  while (read_line(in, line, 120) == LineRead::ok)
    lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"PM7", "title", "last without line feed"}));
  EXPECT_EQ(read_line(in, line, 120), LineRead::end);
  in.clear();
  in.seekg(0);
  ASSERT_EQ(read_line(in, line, 2), LineRead::ok);
  EXPECT_EQ(line, "PM");
  ASSERT_EQ(read_line(in, line, 120), LineRead::ok);
  EXPECT_EQ(line, "title");
  in.seekg(-4, std::ios::end);
  ASSERT_EQ(read_line(in, line, 120), LineRead::ok);
  EXPECT_EQ(line, "feed");
}

TEST(MemoryStreams, WriteIntoTheCallersString) {
  std::string page = "kept ";
  StringOutput out(page);
  out << "x" << int_field(42, 5) << fixed_field(-0.5, 8, 3) << '\n';
  out.put('!');
  EXPECT_EQ(page, "kept x   42  -0.500\n!");
}

TEST(MemoryStreams, ALongTextGrowsIntoNewRoomWithEveryCharacterKept) {
  // Past a few kilobytes a text grows into room taken from the system at once; what it held
  // must come along, whether it grows by single characters or by long writes.
  std::string page;
  std::string expected;
  StringOutput out(page);
  for (int k = 0; k < 20000; ++k) {
    const std::string piece = std::to_string(k) + (k % 7 == 0 ? std::string(k % 500, 'x') : "");
    out << piece;
    out.put(k % 2 == 0 ? '\n' : ' ');
    expected += piece;
    expected += k % 2 == 0 ? '\n' : ' ';
  }
  EXPECT_EQ(page, expected);

  for (std::size_t needed : {std::size_t{0}, std::size_t{10}, std::size_t{100000}, std::size_t{5000000}}) {
    std::string text = "kept";
    make_room(text, needed);
    EXPECT_GE(text.capacity(), needed);
    EXPECT_EQ(text, "kept");
  }
}

}  // namespace
}  // namespace molsite
