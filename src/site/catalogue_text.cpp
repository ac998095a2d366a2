// Escaping of names for the catalogue files and the thumbnails.
#include "site/catalogue_text.hpp"

#include <cstdint>

namespace molsite {

namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
constexpr char hex_digits[] = "0123456789ABCDEF";

// Length of the well-formed UTF-8 character at the start of `text`, or 0 when its first byte
// starts none.
std::size_t character_length(std::string_view text) {
  // byte(0) is read at once, so the text must not be empty; for_each_character sees to that. The
  // cast keeps the range tests right where char is signed.
  const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(0);
  if (first < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;   // bounds of the second byte, which rule out overlong forms,
  unsigned char high = 0xBF;  // surrogates and codes above U+10FFFF
  // 0xC0 and 0xC1 are left out because they could only start two-byte forms of codes below 0x80.
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    // E0 80 AF would be "/" in three bytes; from A0 on, the second byte gives codes of U+0800 and
    // up.
    if (first == 0xE0) low = 0xA0;
    // ED A0 80 would be U+D800, the first surrogate.
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    // F4 90 80 80 would be U+110000, one past the last code.
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length is tested first, so a sequence cut off by the end of the text is refused without
  // reading past it.
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  return length;
}

// Calls visit(character) for each well-formed character of the text and for U+FFFD in place
// of each byte that starts none.
template <class Visit>
void for_each_character(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const std::size_t length = character_length(text);
    if (length == 0) {
      visit(replacement_character);
      // Only one byte is dropped and the next ones are tried again, so nothing valid is lost: E2
      // 82 41 gives U+FFFD twice and then "A".
      text.remove_prefix(1);
    } else {
      visit(text.substr(0, length));
      text.remove_prefix(length);
    }
  }
}

}  // namespace

std::string valid_utf8(std::string_view text) {
  std::string out;
  // Only a first guess: a replaced byte grows to three, so the result can be longer than the text.
  out.reserve(text.size());
  for_each_character(text, [&out](std::string_view c) { out += c; });
  return out;
}

void write_markup_text(std::ostream& out, std::string_view text) {
  for_each_character(text, [&out](std::string_view c) {
    // The characters that need a reference are single bytes, so longer ones pass unchanged.
    if (c.size() > 1) {
      out << c;
      return;
    }
    switch (c[0]) {
      case '&':
        out << "&amp;";
        break;
      case '<':
        out << "&lt;";
        break;
      case '>':
        out << "&gt;";
        break;
      case '"':
        out << "&quot;";
        break;
      case '\'':
        out << "&#39;";
        break;
      case '\t':
      case '\n':
      case '\r':
        out << c;
        break;
      default:
        if (static_cast<unsigned char>(c[0]) < 0x20 || c[0] == 0x7F)
          out << replacement_character;
        else
          out << c;
    }
  });
}

void write_json_text(std::ostream& out, std::string_view text) {
  out << '"';
  for_each_character(text, [&out](std::string_view c) {
    // U+2028 and U+2029 are three bytes long, so they must be caught before the test that passes
    // longer characters through.
    if (c == "\xE2\x80\xA8") {
      out << "\\u2028";
      return;
    }
    if (c == "\xE2\x80\xA9") {
      out << "\\u2029";
      return;
    }
    if (c.size() > 1) {
      out << c;
      return;
    }
    const auto byte = static_cast<unsigned char>(c[0]);
    switch (c[0]) {
      case '"':
        out << "\\\"";
        break;
      case '\\':
        out << "\\\\";
        break;
      case '\n':
        out << "\\n";
        break;
      case '\r':
        out << "\\r";
        break;
      case '\t':
        out << "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F)
          out << "\\u00" << hex_digits[byte >> 4] << hex_digits[byte & 0xF];
        else
          out << c;
    }
  });
  out << '"';
}

void write_link_name(std::ostream& out, std::string_view name) {
  constexpr std::string_view kept = "-._~()+,!*";
  // Works byte by byte and without replacing malformed UTF-8, so the link keeps the name's own
  // bytes: a blank becomes %20 and a byte 0xE9 becomes %E9.
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       kept.find(c) != std::string_view::npos;
    if (plain)
      out << c;
    else
      out << '%' << hex_digits[byte >> 4] << hex_digits[byte & 0xF];
  }
}

}  // namespace molsite
