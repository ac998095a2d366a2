// UTF-8 repair, JSON strings and address escapes for the files a browser reads.
#include "common/web_text.hpp"

#include <array>

namespace molsite {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

// The bytes that a JSON string writes as they are: printable ASCII other than '"' and '\\'.
// Every other byte is escaped or starts a character of more than one byte.
constexpr std::array<bool, 256> as_it_is = [] {
  std::array<bool, 256> table{};
  for (int c = 0x20; c < 0x7F; ++c)
    table[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return table;
}();

// The length of the run of bytes at the start of `text` that a JSON string writes as they are.
std::size_t plain_run(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size() && as_it_is[static_cast<unsigned char>(text[k])])
    ++k;
  return k;
}

}  // namespace

std::size_t utf8_character_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char first = byte(0);
  if (first < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;   // bounds of the second byte, which rule out overlong forms,
  unsigned char high = 0xBF;  // surrogates and codes above U+10FFFF
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    if (first == 0xE0) low = 0xA0;
    if (first == 0xED) high = 0x9F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    if (first == 0xF0) low = 0x90;
    if (first == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  return length;
}

std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for_each_utf8_character(text, [&out](std::string_view c) { out += c; });
  return out;
}

void write_json_string(std::ostream& out, std::string_view text) {
  // Built whole and written in one go: a stream's every call costs more than the copy of a
  // line, and a coordinate file has a line feed to escape on every line.
  std::string literal;
  literal.reserve(text.size() + text.size() / 8 + 2);
  literal += '"';
  while (!text.empty()) {
    const std::size_t run = plain_run(text);
    literal.append(text.substr(0, run));
    text.remove_prefix(run);
    if (text.empty()) break;
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte >= 0x80) {
      const std::size_t length = utf8_character_length(text);
      const std::string_view c = length == 0 ? replacement_character : text.substr(0, length);
      if (c == "\xE2\x80\xA8")
        literal += "\\u2028";
      else if (c == "\xE2\x80\xA9")
        literal += "\\u2029";
      else
        literal += c;
      text.remove_prefix(length == 0 ? 1 : length);
      continue;
    }
    text.remove_prefix(1);
    switch (byte) {
      case '"':
        literal += "\\\"";
        break;
      case '\\':
        literal += "\\\\";
        break;
      case '\n':
        literal += "\\n";
        break;
      case '\r':
        literal += "\\r";
        break;
      case '\t':
        literal += "\\t";
        break;
      default:  // the other control characters and U+007F
        literal += "\\u00";
        literal += hex_digits[byte >> 4];
        literal += hex_digits[byte & 0xF];
    }
  }
  literal += '"';
  out.write(literal.data(), static_cast<std::streamsize>(literal.size()));
}

std::string url_escaped(std::string_view text, std::string_view kept) {
  std::string url;
  url.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || kept.find(c) != std::string_view::npos;
    if (plain) {
      url += c;
    } else {
      url += '%';
      url += hex_digits[byte >> 4];
      url += hex_digits[byte & 0xF];
    }
  }
  return url;
}

}  // namespace molsite
