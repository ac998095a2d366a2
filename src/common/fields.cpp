#include "common/fields.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace molsite {
namespace {

// Room for the widest field any writer asks for; wider fields are written as asterisks too.
constexpr int max_width = 64;

// Fills the field with asterisks: the value does not fit.
std::string_view asterisks(char (&buffer)[max_width + 1], int width) {
  std::fill_n(buffer, width, '*');
  return {buffer, static_cast<std::size_t>(width)};
}

// Right-aligns the `length` characters at the start of `text` in `width` columns of `buffer`.
std::string_view right_aligned(char (&buffer)[max_width + 1], const char* text, int length, int width) {
  int pad = width - length;
  std::fill_n(buffer, pad, ' ');
  std::copy_n(text, length, buffer + pad);
  return {buffer, static_cast<std::size_t>(width)};
}

// Formats the field into `buffer` and returns its text: exactly `width` characters, or empty for
// a width below 1.
std::string_view format(char (&buffer)[max_width + 1], IntField field) {
  if (field.width < 1) return {};
  int width = std::min(field.width, max_width);
  char digits[32];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, field.value);
  int length = static_cast<int>(end - digits);
  if (error != std::errc{} || length > width) return asterisks(buffer, width);
  return right_aligned(buffer, digits, length, width);
}

// Writes the digits of printf's "%.*f" for the common case right-aligned into the `width`
// columns of `buffer`, by integer arithmetic: the value scaled by 10^decimals in one rounded
// multiplication lies within half a unit in its last place (at most 2^-53 of itself) of the exact
// product, so when it is farther than that from a half-integer both round to the same whole
// number. Returns false, having written nothing that counts, when the value is too large or too
// close to a tie (std::to_chars then decides) or does not fit.
bool fast_fixed(char (&buffer)[max_width + 1], double value, int width, int decimals) {
  static constexpr double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (decimals > 9) return false;
  const double scaled = std::fabs(value) * powers[decimals];
  if (!(scaled < 4.5e15)) return false;  // beyond 2^52 no fraction is left to round
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;  // exact
  if (std::fabs(fraction - 0.5) <= scaled * 2.3e-16) return false;
  unsigned long long n = static_cast<unsigned long long>(whole) + (fraction > 0.5 ? 1 : 0);

  int at = width;  // digits go in from the right
  for (int k = 0; k < decimals; ++k, n /= 10) {
    if (at == 0) return false;
    buffer[--at] = static_cast<char>('0' + n % 10);
  }
  if (decimals > 0) {
    if (at == 0) return false;
    buffer[--at] = '.';
  }
  do {
    if (at == 0) return false;
    buffer[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  if (std::signbit(value)) {  // printf writes "-0.00" for -0.001 too
    if (at == 0) return false;
    buffer[--at] = '-';
  }
  std::fill_n(buffer, at, ' ');
  return true;
}

// std::to_chars with a precision gives exactly the digits of printf's "%.*f" (the binary value
// rounded correctly), without printf's cost; the common case is faster still.
std::string_view format(char (&buffer)[max_width + 1], FixedField field) {
  if (field.width < 1) return {};
  int width = std::min(field.width, max_width);
  int decimals = std::max(field.decimals, 0);
  // Values beyond 1e60 cannot fit any field; not-a-number and infinities never fit.
  if (!std::isfinite(field.value) || std::fabs(field.value) >= 1e60 || decimals >= width)
    return asterisks(buffer, width);
  if (fast_fixed(buffer, field.value, width, decimals)) return {buffer, static_cast<std::size_t>(width)};
  char digits[2 * max_width + 8];
  auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, field.value, std::chars_format::fixed, decimals);
  int length = static_cast<int>(end - digits);
  if (error != std::errc{} || length > width) return asterisks(buffer, width);
  return right_aligned(buffer, digits, length, width);
}

}  // namespace

void append(std::string& out, IntField field) {
  char buffer[max_width + 1];
  out.append(format(buffer, field));
}

void append(std::string& out, FixedField field) {
  char buffer[max_width + 1];
  out.append(format(buffer, field));
}

std::ostream& operator<<(std::ostream& out, IntField field) {
  char buffer[max_width + 1];
  std::string_view text = format(buffer, field);
  return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::ostream& operator<<(std::ostream& out, FixedField field) {
  char buffer[max_width + 1];
  std::string_view text = format(buffer, field);
  return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string to_string(IntField field) {
  std::string out;
  append(out, field);
  return out;
}

std::string to_string(FixedField field) {
  std::string out;
  append(out, field);
  return out;
}

}  // namespace molsite
