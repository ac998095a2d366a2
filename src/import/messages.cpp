// Printable message lines: control characters and stray bytes escaped, UTF-8 text kept.
#include "import/messages.hpp"

#include <cstddef>
#include <cstdint>

namespace molsite {

namespace {

constexpr std::string_view program = "molsite-import: ";

// Length of the UTF-8 character of a printable code point that starts text[at], or 0 when the
// bytes there are no UTF-8 character (a stray or cut byte, an overlong form, a surrogate) or
// encode a control character.
std::size_t printable_character(std::string_view text, std::size_t at) {
  auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code <= 0x9F) return 0;  // the C1 control characters
  return length;
}

}  // namespace

std::string printable(std::string_view text) {
  constexpr std::string_view hex = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (std::size_t length = printable_character(text, at)) {
      shown.append(text.substr(at, length));
      at += length;
      continue;
    }
    unsigned char byte = static_cast<unsigned char>(text[at++]);
    shown.append("\\x").push_back(hex[byte >> 4]);
    shown.push_back(hex[byte & 0xF]);
  }
  return shown;
}

void print_line(std::ostream& out, std::string_view text) {
  out << printable(text) << '\n';
}

void print_message(std::ostream& err, std::string_view text) {
  err << program << printable(text) << '\n';
}

}  // namespace molsite
