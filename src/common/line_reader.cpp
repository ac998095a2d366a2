#include "common/line_reader.hpp"

#include <limits>

namespace molsite {
namespace {

// Clears the failure of a read that stopped at a cut or found the file's end at once. Most
// reads leave nothing to clear: the stream's state is then not touched at all.
void clear_failure(std::istream& in) {
  if (in.fail()) in.clear(in.rdstate() & ~std::ios::failbit);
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
