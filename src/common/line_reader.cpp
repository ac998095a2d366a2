#include "common/line_reader.hpp"

#include <limits>
#include <string_view>
#include <typeinfo>

#include "common/memory_streams.hpp"

namespace molsite {
namespace {

// Clears the failure of a read that stopped at a cut or found the file's end at once. Most
// reads leave nothing to clear: the stream's state is then not touched at all.
void clear_failure(std::istream& in) {
  if (in.fail()) in.clear(in.rdstate() & ~std::ios::failbit);
}

// The buffer of a text held in memory, or null for the buffer of any other stream.
MemoryInputBuffer* memory_buffer(std::streambuf& buffer) {
  return typeid(buffer) == typeid(MemoryInputBuffer) ? static_cast<MemoryInputBuffer*>(&buffer) : nullptr;
}

// Takes the next line of a text held in memory, of which at least one character is left: one
// search for the line feed and one copy of the kept characters. Lines, cuts and the stream's
// state come out as from the stream's own reading below.
void take_line_from_memory(std::istream& in, MemoryInputBuffer& buffer, std::string& line, std::size_t cut) {
  const std::string_view rest = buffer.unread();
  const std::size_t feed = rest.find('\n');
  std::string_view text = rest.substr(0, feed);  // the whole rest when no line feed follows
  buffer.skip(text.size() + 1);                  // the line and its line feed
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  line.assign(text.substr(0, cut));
  if (feed == std::string_view::npos) in.setstate(std::ios::eofbit);  // the last line has been read
}

}  // namespace

LineRead read_line(std::istream& in, std::string& line, std::size_t cut) {
  using traits = std::istream::traits_type;
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr || in.bad()) return LineRead::fault;
  try {
    if (traits::eq_int_type(buffer->sgetc(), traits::eof())) {
      in.setstate(std::ios::eofbit);
      return LineRead::end;  // nothing read: the caller's line keeps its text
    }
    clear_failure(in);
    if (MemoryInputBuffer* memory = memory_buffer(*buffer); memory != nullptr && in.good()) {
      take_line_from_memory(in, *memory, line, cut);
      return LineRead::ok;
    }
    // Room for the kept characters, one more to tell a carriage return just before the line feed
    // from one that stands at the cut, and the terminating null of istream::getline. The
    // string's capacity is reused, so lines cost no allocation once a long one has been seen.
    line.resize(cut + 2);
    in.getline(line.data(), static_cast<std::streamsize>(cut + 2));
    std::streamsize taken = in.gcount();
    bool whole_line = !in.fail();  // the line feed (or the end of the file) was reached
    if (in.bad()) return LineRead::fault;
    std::size_t length = static_cast<std::size_t>(taken);
    if (whole_line && length > 0 && !in.eof()) --length;  // the line feed itself
    if (!whole_line) {
      // The line is longer than what we keep: skip the rest of it.
      in.clear(in.rdstate() & ~std::ios::failbit);
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
      if (in.bad()) return LineRead::fault;
    }
    line.resize(length);
    if (whole_line && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > cut) line.resize(cut);
    clear_failure(in);
  } catch (...) {
    in.setstate(std::ios::badbit);
    return LineRead::fault;
  }
  return LineRead::ok;
}

}  // namespace molsite
