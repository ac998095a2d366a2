// Reading files line by line: line ends of every system, the fixed cuts, the end of a file.
#include "common/line_reader.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/memory_streams.hpp"

namespace molsite {
namespace {

// What one read gave: its result, the line and the stream's state after it.
struct Read {
  LineRead result;
  std::string line;
  std::ios::iostate state;
  bool operator==(const Read&) const = default;
};

// Every read of the text through a stream of type `Stream`, up to and including the first one
// that finds the end of the file.
template <typename Stream>
std::vector<Read> all_reads(const std::string& text, std::size_t cut) {
  Stream in(text);
  std::vector<Read> reads;
  std::string line;
  LineRead result;
  do {
    result = read_line(in, line, cut);
    reads.push_back({result, line, in.rdstate()});
  } while (result == LineRead::ok);
  return reads;
}

std::vector<std::string> lines_of(const std::vector<Read>& reads) {
  std::vector<std::string> lines;
  for (const Read& read : reads)
    if (read.result == LineRead::ok) lines.push_back(read.line);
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
      {"long last line ending in a carriage return", "abcd\r", 3, {"abc"}},
      {"line of a carriage return alone", "\r\nx", 3, {"", "x"}},
      {"nothing", "", 3, {}},
      {"binary bytes pass", std::string("a\0b\n", 4), 10, {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Read> reads = all_reads<std::istringstream>(c.text, c.cut);
    EXPECT_EQ(lines_of(reads), c.expected);
    // A text held in memory is read by another way, to the same lines and the same states.
    EXPECT_EQ(all_reads<MemoryInput>(c.text, c.cut), reads);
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

// A failure left by an earlier read is cleared by the next line read; a broken stream gives a
// fault and leaves the line as it was. Both for a file's stream and a text held in memory.
template <typename Stream>
void expect_state_before_the_read_is_handled() {
  const std::string text = "a\nb\n";
  Stream in(text);
  std::string line = "before";
  in.setstate(std::ios::failbit);
  ASSERT_EQ(read_line(in, line, 120), LineRead::ok);
  EXPECT_EQ(line, "a");
  EXPECT_TRUE(in.good());
  in.setstate(std::ios::badbit);
  EXPECT_EQ(read_line(in, line, 120), LineRead::fault);
  EXPECT_EQ(line, "a");
}

TEST(LineReader, StateBeforeTheRead) {
  expect_state_before_the_read_is_handled<std::istringstream>();
  expect_state_before_the_read_is_handled<MemoryInput>();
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
