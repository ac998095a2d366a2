// Streams over memory read and rewind like files and write into the caller's string.
#include <gtest/gtest.h>

#include <string>

#include "common/fields.hpp"
#include "common/line_reader.hpp"
#include "common/memory_streams.hpp"

namespace molsite {
namespace {

// Exercises both memory streams: input is read by lines, then rewound or read from near its end,
// and output is added behind what the string already holds. Before rewinding, clear() is needed
// because seekg does nothing on a failed stream.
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
  // The stream is still open here and was not flushed, so each write must reach the string at
  // once.
  EXPECT_EQ(page, "kept x   42  -0.500\n!");
}

}  // namespace
}  // namespace molsite
