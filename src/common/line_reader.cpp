#include "common/line_reader.hpp"

namespace molsite {

LineRead read_line(std::istream& in, std::string& line, std::size_t cut) {
  using traits = std::istream::traits_type;
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr || in.bad()) return LineRead::fault;
  try {
    if (traits::eq_int_type(buffer->sgetc(), traits::eof())) {
      in.setstate(std::ios::eofbit);
      return LineRead::end;  // nothing read: the caller's line keeps its text
    }
    line.clear();  // reuses the line's capacity: no allocation once lines have been seen
    bool carriage_return_pending = false;
    for (;;) {
      traits::int_type c = buffer->sbumpc();
      if (traits::eq_int_type(c, traits::eof())) {
        in.setstate(std::ios::eofbit);  // a last line without its line feed is still a line
        break;
      }
      char ch = traits::to_char_type(c);
      if (ch == '\n') {
        carriage_return_pending = false;
        break;
      }
      if (carriage_return_pending && line.size() < cut) line.push_back('\r');
      carriage_return_pending = ch == '\r';
      if (!carriage_return_pending && line.size() < cut) line.push_back(ch);
    }
    if (carriage_return_pending && line.size() < cut) line.push_back('\r');
  } catch (...) {
    in.setstate(std::ios::badbit);
    return LineRead::fault;
  }
  return LineRead::ok;
}

}  // namespace molsite
