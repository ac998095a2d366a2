#include "site/coordinate_script.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace molsite {

namespace {

// The bytes that a JSON string literal must escape: the control characters, '"' and '\\'.
constexpr std::array<bool, 256> escaped = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c)
    table[static_cast<std::size_t>(c)] = true;
  table['"'] = true;
  table['\\'] = true;
  return table;
}();

constexpr std::uint64_t every_byte(std::uint64_t byte) {
  return byte * 0x0101010101010101u;
}

// Whether any of the eight bytes of `word` must be escaped (the bit tricks tell exactly whether a
// byte lies below 0x20, or equals '"' or '\\' once the word is turned into zero bytes there).
constexpr bool any_escaped(std::uint64_t word) {
  const std::uint64_t high = every_byte(0x80);
  const std::uint64_t quote = word ^ every_byte('"');
  const std::uint64_t backslash = word ^ every_byte('\\');
  return (((word - every_byte(0x20)) & ~word) | ((quote - every_byte(1)) & ~quote) |
          ((backslash - every_byte(1)) & ~backslash)) &
         high;
}

// The position of the first byte of `text` at or after `from` that must be escaped, or its size.
// Eight bytes at a time: a coordinate file has one such byte in every forty or so.
std::size_t next_escaped(std::string_view text, std::size_t from) {
  std::size_t k = from;
  for (; k + 8 <= text.size(); k += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + k, 8);
    if (any_escaped(word)) break;
  }
  for (; k < text.size(); ++k)
    if (escaped[static_cast<unsigned char>(text[k])]) return k;
  return k;
}

}  // namespace

void write_json_string(std::ostream& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  // Built whole and written in one go: a stream's every call costs more than the copy of a
  // line, and a coordinate file has a line feed to escape on every line.
  std::string literal;
  literal.reserve(text.size() + text.size() / 8 + 2);
  literal += '"';
  std::size_t run = 0;  // the start of the bytes that need no escape
  for (std::size_t k = next_escaped(text, 0); k < text.size(); k = next_escaped(text, run)) {
    const auto c = static_cast<unsigned char>(text[k]);
    literal.append(text, run, k - run);
    run = k + 1;
    switch (c) {
      case '"':
        literal += "\\\"";
        break;
      case '\\':
        literal += "\\\\";
        break;
      case '\n':
        literal += "\\n";
        break;
      case '\t':
        literal += "\\t";
        break;
      case '\r':
        literal += "\\r";
        break;
      default:
        literal += "\\u00";
        literal += hex[c >> 4];
        literal += hex[c & 0xf];
    }
  }
  literal.append(text, run);
  literal += '"';
  out.write(literal.data(), static_cast<std::streamsize>(literal.size()));
}

void write_coordinate_script(std::ostream& out, std::string_view name, std::string_view coordinates) {
  out << "molsiteCoordinates(";
  write_json_string(out, name);
  out << ", ";
  write_json_string(out, coordinates);
  out << ");\n";
}

}  // namespace molsite
