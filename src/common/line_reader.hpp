// The one line reader of molsite. Every file (control file, notes files, data sets) is read
// through it, so the fixed cuts and the handling of line ends live in one place.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace molsite {

enum class LineRead {
  ok,     ///< a line was read (the last line of a file may lack its line feed)
  end,    ///< the file has ended: nothing was read and `line` is unchanged
  fault,  ///< the stream failed while reading: `line` is unchanged
};

/// Reads the next line of `in` into `line`, without its line end, keeping at most `cut`
/// characters; the rest of a longer line is skipped. A carriage return just before the line
/// feed is not part of the line, so files written on other systems read the same. A text held in
/// memory (a MemoryInput) is read straight from memory, with the same lines and the same state.
LineRead read_line(std::istream& in, std::string& line, std::size_t cut);

}  // namespace molsite
