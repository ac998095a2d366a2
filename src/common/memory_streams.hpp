// Streams over text held in memory: a data set is read from disk in one go and then read line by
// line (and rewound) from memory; a page is written into a string and put on disk in one go.
#pragma once

#include <algorithm>
#include <cstddef>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace molsite {

/// The buffer of a MemoryInput: the whole text is its get area. Besides the stream's own reading
/// it shows the text not yet read, so that the line reader can take a line with one search for
/// its line feed and one copy.
class MemoryInputBuffer final : public std::streambuf {
 public:
  explicit MemoryInputBuffer(std::string_view text) {
    char* begin = const_cast<char*>(text.data());  // only ever read
    setg(begin, begin, begin + text.size());
  }

  /// The text from the read position to its end.
  std::string_view unread() const { return {gptr(), static_cast<std::size_t>(egptr() - gptr())}; }

  /// Moves the read position on by `count` characters, at most to the end of the text.
  void skip(std::size_t count) { setg(eback(), gptr() + std::min(count, unread().size()), egptr()); }

 protected:
  pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    off_type base = way == std::ios_base::beg   ? 0
                    : way == std::ios_base::cur ? gptr() - eback()
                                                : egptr() - eback();
    return seekpos(pos_type(base + offset), which);
  }
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
    off_type at = off_type(position);
    if (!(which & std::ios_base::in) || at < 0 || at > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + at, egptr());
    return position;
  }
};

/// Reads a text in memory; the text must outlive the stream. Seeking (a rewind) is supported.
class MemoryInput : public std::istream {
 public:
  explicit MemoryInput(std::string_view text) : std::istream(nullptr), buffer_(text) { rdbuf(&buffer_); }

 private:
  MemoryInputBuffer buffer_;
};

/// Appends everything written to a string owned by the caller, which keeps its capacity from
/// one page to the next.
class StringOutput : public std::ostream {
 public:
  explicit StringOutput(std::string& text) : std::ostream(nullptr), buffer_(text) { rdbuf(&buffer_); }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::string& text) : text_(text) {}

   protected:
    int_type overflow(int_type c) override {
      if (!traits_type::eq_int_type(c, traits_type::eof())) text_.push_back(traits_type::to_char_type(c));
      return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
      text_.append(data, static_cast<std::size_t>(count));
      return count;
    }

   private:
    std::string& text_;
  };
  Buffer buffer_;
};

}  // namespace molsite
