// Reading files line by line: line ends of every system, the fixed cuts, the end of a file.
#include "common/line_reader.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace molsite {
namespace {

std::vector<std::string> all_lines(const std::string& text, std::size_t cut) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  std::string line;
  while (read_line(in, line, cut) == LineRead::ok)
    lines.push_back(line);
  return lines;
}

TEST(LineReader, SplitsCutsAndDropsLineEnds) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t cut;
    std::vector<std::string> expected;
  } cases[] = {
      {"plain", "ab\ncd\n", 10, {"ab", "cd"}},
      {"last line without line feed", "ab\ncd", 10, {"ab", "cd"}},
      {"empty lines count", "\n\nx\n", 10, {"", "", "x"}},
      {"carriage return before line feed", "ab\r\ncd\r\n", 10, {"ab", "cd"}},
      {"carriage return before the end of the file", "ab\r", 10, {"ab"}},
      {"carriage return inside a line stays", "a\rb\n", 10, {"a\rb"}},
      {"long line cut, rest skipped", "abcdefgh\nxy\n", 3, {"abc", "xy"}},
      {"line of exactly the cut", "abc\nxy\n", 3, {"abc", "xy"}},
      {"one more than the cut", "abcd\nxy\n", 3, {"abc", "xy"}},
      {"carriage return at the cut", "abc\r\nxy\n", 3, {"abc", "xy"}},
      {"carriage return just after the cut", "abcd\r\nxy\n", 3, {"abc", "xy"}},
      {"long last line without line feed", "abcdefgh", 3, {"abc"}},
      {"nothing", "", 3, {}},
      {"binary bytes pass", std::string("a\0b\n", 4), 10, {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(all_lines(c.text, c.cut), c.expected);
  }
}

TEST(LineReader, EndOfFileLeavesTheLineAsItWas) {
  std::istringstream in("first\n");
  std::string line;
  ASSERT_EQ(read_line(in, line, 120), LineRead::ok);
  EXPECT_EQ(read_line(in, line, 120), LineRead::end);
  EXPECT_EQ(line, "first");
  EXPECT_EQ(read_line(in, line, 120), LineRead::end);  // and stays at the end
}

TEST(LineReader, ReadsOnAfterRewinding) {
  std::istringstream in("a\nb\n");
  std::string line;
  while (read_line(in, line, 120) == LineRead::ok) {
  }
  in.clear();
  in.seekg(0);
  ASSERT_EQ(read_line(in, line, 120), LineRead::ok);
  EXPECT_EQ(line, "a");
}

}  // namespace
}  // namespace molsite
