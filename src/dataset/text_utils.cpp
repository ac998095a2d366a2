// Reading numbers from free-format data-set text.
#include "dataset/text_utils.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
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
constexpr std::size_t tabulated_weights = 32;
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
  std::size_t fraction_digits = 0;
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
      weight = fraction_digits <= tabulated_weights ? fraction_weights[fraction_digits] : weight / 10.0;
      fraction += (c - '0') * weight;
    } else if (c != ' ') {
      break;  // a second point ends the conversion
    }
  }
  double value = whole + fraction;
  return negative ? -value : value;
}

// 0-based index where the first number at or after `from` starts: a digit, a sign before a
// digit or before a point and a digit, or a point before a digit. The text's size when none does.
std::size_t number_start(std::string_view text, std::size_t from) {
  const std::size_t n = text.size();
  auto at = [&](std::size_t k) { return k < n ? text[k] : '\0'; };
  std::size_t p = from;
  for (; p < n; ++p) {
    char c = text[p];
    if (is_digit(c)) break;
    if (is_sign(c) && (is_digit(at(p + 1)) || (at(p + 1) == '.' && is_digit(at(p + 2))))) break;
    if (c == '.' && is_digit(at(p + 1))) break;
  }
  return p;
}

// Reads the number that starts at `p` in any of its forms: finds how far it extends (points,
// an exponent letter and the exponent's signs), then converts mantissa and exponent.
double read_any_number(std::string_view text, std::size_t p) {
  const std::size_t n = text.size();
  auto at = [&](std::size_t k) { return k < n ? text[k] : '\0'; };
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

// The longest run of integer digits read as a whole number at once: every value of 15 digits
// lies below 2^53, where a double holds each integer exactly, so the whole number equals the
// digit-by-digit sum of convert_plain bit for bit.
constexpr std::size_t exact_integer_digits = 15;

// Reads the number that starts at `p` when it has the form of almost every value of an atom
// line: an optional sign, at most 15 integer digits and an optional point with at most 32
// fraction digits, followed by no exponent and no second point. Gives the very double that
// read_any_number would give, in one pass: the fraction is summed with the same weights in the
// same order. Returns false, with `value` unchanged, for any other form.
bool read_plain_number(std::string_view text, std::size_t p, double& value) {
  const std::size_t n = text.size();
  auto at = [&](std::size_t k) { return k < n ? text[k] : '\0'; };
  std::size_t q = p;
  const bool negative = text[q] == '-';
  if (is_sign(text[q])) ++q;

  std::uint64_t whole = 0;
  const std::size_t integer_from = q;
  for (; q < n && is_digit(text[q]); ++q)
    whole = 10 * whole + static_cast<std::uint64_t>(text[q] - '0');
  if (q - integer_from > exact_integer_digits) return false;

  double fraction = 0.0;
  if (at(q) == '.') {
    const std::size_t point = q;
    if (is_exponent_letter(at(point + 1))) return false;  // "5.E2" has an exponent
    // The digit at point + k weighs fraction_weights[k]; digits beyond the table are left to
    // the general reading.
    const std::size_t fraction_end = std::min(n, point + 1 + tabulated_weights);
    for (++q; q < fraction_end && is_digit(text[q]); ++q)
      fraction += (text[q] - '0') * fraction_weights[q - point];
    if (is_digit(at(q))) return false;
    // A second point after fraction digits continues the number ("1.2.5", "1.2.E3"); a point
    // without them is no part of it ("5." reads as 5).
    if (q > point + 1 && at(q) == '.') return false;
  }
  if (is_exponent_letter(at(q))) return false;

  const double magnitude = static_cast<double>(whole) + fraction;
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

double read_number(std::string_view text, int start) {
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  const std::size_t p = number_start(text, from);
  if (p >= text.size()) return 0.0;
  if (double value; read_plain_number(text, p, value)) return value;
  return read_any_number(text, p);
}

double read_number_generally(std::string_view text, int start) {
  const std::size_t from = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  const std::size_t p = number_start(text, from);
  return p < text.size() ? read_any_number(text, p) : 0.0;
}

int nearest_int_at(std::string_view text, int start) {
  // A sign and up to nine digits that no point, further digit or exponent letter follows: the
  // number is that integer, well inside the integer range, and is its own nearest integer.
  constexpr std::size_t plain_int_digits = 9;
  const std::size_t n = text.size();
  std::size_t q = start < 1 ? 0 : static_cast<std::size_t>(start - 1);
  const bool negative = q < n && text[q] == '-';
  if (q < n && is_sign(text[q])) ++q;
  const std::size_t digits_from = q;
  int value = 0;
  for (; q < n && q - digits_from < plain_int_digits && is_digit(text[q]); ++q)
    value = 10 * value + (text[q] - '0');
  const char next = q < n ? text[q] : ' ';
  if (q > digits_from && !is_digit(next) && next != '.' && !is_exponent_letter(next))
    return negative ? -value : value;
  return nearest_int(read_number(text, start));
}

int nearest_int(double x) {
  // Far beyond the integer range (and infinite): the ends of the range.
  constexpr double far_beyond = 4294967296.0;  // 2^32
  if (std::isnan(x)) return 0;
  if (x >= far_beyond) return std::numeric_limits<int>::max();
  if (x <= -far_beyond) return std::numeric_limits<int>::min();
  // Rounding in integers: the part cut off by truncation is exact, and a half or more of it
  // moves the value one away from zero. No call of the mathematical library is needed.
  auto whole = static_cast<std::int64_t>(x);
  const double cut_off = x - static_cast<double>(whole);
  if (cut_off >= 0.5) ++whole;
  if (cut_off <= -0.5) --whole;
  return static_cast<int>(
      std::clamp<std::int64_t>(whole, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace molsite
