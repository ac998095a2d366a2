// Reading numbers from free-format data-set text.
#include "dataset/text_utils.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

namespace molsite {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_sign(char c) {
  return c == '+' || c == '-';
}
bool is_exponent_letter(char c) {
  return c == 'e' || c == 'E' || c == 'd' || c == 'D';
}

// Converts a number text without exponent letter: integer digits, an optional fraction after
// the first point, a "-" anywhere in the integer part makes the value negative.
// The weights of the fraction digits, 1/10, 1/10/10, ..., each the one before divided by ten in
// double precision: the very values the conversion below would compute one digit after another,
// computed once while compiling.
constexpr int tabulated_weights = 32;
constexpr std::array<double, tabulated_weights + 1> fraction_weights = [] {
  std::array<double, tabulated_weights + 1> weights{};
  double weight = 1.0;
  for (double& w : weights) {
    w = weight;
    weight /= 10.0;
  }
  return weights;
}();

double convert_plain(std::string_view text) {
  double whole = 0.0;
  double fraction = 0.0;
  double weight = 1.0;
  int fraction_digits = 0;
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
      // Each digit weighs a tenth of the one before it.
      ++fraction_digits;
      weight = fraction_digits <= tabulated_weights
                   ? fraction_weights[static_cast<std::size_t>(fraction_digits)]
                   : weight / 10.0;
      fraction += (c - '0') * weight;
    } else if (c != ' ') {
      break;  // a second point ends the conversion
    }
  }
  double value = whole + fraction;
  return negative ? -value : value;
}

}  // namespace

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

int nearest_int(double x) {
  if (std::isnan(x)) return 0;
  double r = std::round(x);
  if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

}  // namespace molsite
