// Streams over text held in memory: a data set is read from disk in one go and then read line by
// line (and rewound) from memory; a page is written into a string and put on disk in one go.
#pragma once

#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace molsite {

/// Reads a text in memory; the text must outlive the stream. Seeking (a rewind) is supported.
class MemoryInput : public std::istream {
 public:
  explicit MemoryInput(std::string_view text) : std::istream(nullptr), buffer_(text) { rdbuf(&buffer_); }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::string_view text) {
      char* begin = const_cast<char*>(text.data());  // only ever read
      setg(begin, begin, begin + text.size());
    }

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
  Buffer buffer_;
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
