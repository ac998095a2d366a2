#include "dataset/text_utils.hpp"

#include <cmath>
#include <cstddef>

namespace molsite {
namespace {

constexpr std::string_view external_marker = "EXTERNAL=";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_sign(char c) {
  return c == '+' || c == '-';
}
bool is_exponent_letter(char c) {
  return c == 'e' || c == 'E' || c == 'd' || c == 'D';
}

// The character at 0-based `k` as upper-casing positions 0..count-1 would leave it.
char converted(const std::string& text, std::size_t k, std::size_t count) {
  char c = text[k];
  if (k >= count) return c;
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (c == '\t') return ' ';
  return c;
}

// Converts a number text without exponent letter: integer digits, an optional fraction after
// the first point, a "-" anywhere in the integer part makes the value negative.
double convert_plain(std::string_view text) {
  double whole = 0.0;
  double fraction = 0.0;
  double weight = 1.0;
  bool negative = false;
  bool in_fraction = false;
  for (char c : text) {
    if (!in_fraction) {
      if (is_digit(c)) {
        whole = 10.0 * whole + (c - '0');
      } else if (c == '-') {
        negative = true;
      } else if (c == '.') {
        in_fraction = true;
      }
      // "+" and blanks are ignored.
    } else if (is_digit(c)) {
      weight /= 10.0;
      fraction += (c - '0') * weight;
    } else if (c != ' ') {
      break;  // a second point ends the conversion
    }
  }
  double value = whole + fraction;
  return negative ? -value : value;
}

}  // namespace

void upper_case_line(std::string& text, int count) {
  std::size_t n = text.size();
  std::size_t limit =
      count <= 0 ? 0 : (static_cast<std::size_t>(count) < n ? static_cast<std::size_t>(count) : n);

  // Find where "EXTERNAL=" stands in the converted text without making a copy of the line.
  std::size_t keep_from = n;
  std::size_t keep_to = n;  // inclusive; keep_from > keep_to means nothing is kept
  if (n >= external_marker.size()) {
    for (std::size_t p = 0; p + external_marker.size() <= n; ++p) {
      if (text[p] != 'E' && text[p] != 'e') continue;  // the cheap test first: most lines have no E
      bool match = true;
      for (std::size_t k = 0; k < external_marker.size() && match; ++k)
        match = converted(text, p + k, limit) == external_marker[k];
      if (!match) continue;
      for (std::size_t q = p + 1; q < n; ++q) {
        if (converted(text, q, limit) == ' ') {
          keep_from = p + external_marker.size();
          keep_to = q;
          break;
        }
      }
      break;  // only the first "EXTERNAL=" counts
    }
  }
  for (std::size_t k = 0; k < limit; ++k) {
    if (k >= keep_from && k <= keep_to) continue;  // the file name keeps its case
    char& c = text[k];
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c == '\t')
      c = ' ';
  }
}

double read_number(std::string_view text, int start) {
  std::size_t n = text.size();
  std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  auto at = [&](std::size_t k) { return k < n ? text[k] : '\0'; };

  // Where the number starts.
  std::size_t p = from;
  for (; p < n; ++p) {
    char c = text[p];
    if (is_digit(c)) break;
    if (is_sign(c) && (is_digit(at(p + 1)) || (at(p + 1) == '.' && is_digit(at(p + 2))))) break;
    if (c == '.' && is_digit(at(p + 1))) break;
  }
  if (p >= n) return 0.0;

  // How far it extends.
  std::size_t end = p + 1;
  std::size_t exponent_at = std::string_view::npos;
  for (; end < n; ++end) {
    char c = text[end];
    if (is_digit(c)) continue;
    if (c == '.') {
      char next = at(end + 1);
      if (is_digit(next) || is_exponent_letter(next)) continue;
      break;
    }
    if (is_exponent_letter(c)) {
      if (exponent_at != std::string_view::npos) break;
      exponent_at = end;
      continue;
    }
    if (is_sign(c) && exponent_at != std::string_view::npos) {
      char next = at(end + 1);
      if (is_digit(next)) continue;
      if (next == '.' && (is_digit(at(end + 2)) || is_exponent_letter(at(end + 2)))) continue;
    }
    break;
  }
  if (exponent_at == end - 1) {  // "12e" reads as 12
    --end;
    exponent_at = std::string_view::npos;
  }

  std::string_view number = text.substr(p, end - p);
  if (exponent_at == std::string_view::npos) return convert_plain(number);
  std::size_t split = exponent_at - p;
  double mantissa = convert_plain(number.substr(0, split));
  double exponent = convert_plain(number.substr(split + 1));
  return mantissa * std::pow(10.0, exponent);
}

}  // namespace molsite
