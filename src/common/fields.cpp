#include "common/fields.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

namespace molsite {
namespace {

// The widest field written in a buffer of its own; a wider one (no page has one) takes the plain way.
constexpr int max_width = 64;

// Every writer below fills exactly `width` characters at `field`, and nothing after them.

void write_asterisks(char* field, int width) {
  std::fill_n(field, width, '*');
}

// The two digits of each number 0..99, for writing numbers two digits at a time.
constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (int k = 0; k < 100; ++k) {
    pairs[static_cast<std::size_t>(2 * k)] = static_cast<char>('0' + k / 10);
    pairs[static_cast<std::size_t>(2 * k + 1)] = static_cast<char>('0' + k % 10);
  }
  return pairs;
}();

// Writes the lowest `count` digits of `n` (leading zeros included) ending just before `end`, two
// at a time, and returns what is left of `n`. The caller has checked that they fit.
unsigned long long write_low_digits(char* end, unsigned long long n, int count) {
  for (; count >= 2; count -= 2, n /= 100) {
    end -= 2;
    std::memcpy(end, &digit_pairs[2 * static_cast<std::size_t>(n % 100)], 2);
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  return n;
}

// The powers of ten that fit 64 bits, 10^0 to 10^19.
constexpr std::array<unsigned long long, 20> powers_of_ten = [] {
  std::array<unsigned long long, 20> powers{};
  unsigned long long power = 1;
  for (unsigned long long& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The number of decimal digits of n (1 for 0). From the number of bits (1233 / 4096 is just
// above log10 2) the estimate is the count or one less, which one comparison tells; n | 1 makes 0
// count as 1, and changes no other count, as no power of ten above 1 is odd.
int digit_count(unsigned long long n) {
  n |= 1;
  const int estimate = static_cast<int>((std::bit_width(n) * 1233u) >> 12);
  return estimate + (n >= powers_of_ten[static_cast<std::size_t>(estimate)] ? 1 : 0);
}

// Writes the digits of `n` right-aligned, ending just before `end`; the rest of the field, from
// `field`, becomes blanks. False when they do not fit.
bool write_digits_from_the_right(char* field, char* end, unsigned long long n, bool negative) {
  const int digits = digit_count(n);
  if (end - field < digits + (negative ? 1 : 0)) return false;
  write_low_digits(end, n, digits);
  char* at = end - digits;
  if (negative) *--at = '-';
  std::fill(field, at, ' ');
  return true;
}

void write_int(char* field, int width, long long value) {
  const bool negative = value < 0;
  // The magnitude in unsigned arithmetic, so that the most negative value has one too.
  const unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  if (!write_digits_from_the_right(field, field + width, magnitude, negative)) write_asterisks(field, width);
}

constexpr double decimal_powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// The magnitude of `value` times 10^decimals rounded to a whole number as printf's "%.*f"
// rounds it, for the common case, by integer arithmetic: the product in one rounded
// multiplication lies within half a unit in its last place (at most 2^-53 of itself) of the exact
// product, so when it is farther than that from a half-integer both round to the same whole
// number. False when the value is too large, has more than eight decimals or is too close to a
// tie (std::to_chars then decides).
[[gnu::always_inline]] inline bool round_scaled(double value, int decimals, unsigned long long& n) {
  if (decimals > 8) return false;
  const double scaled = std::fabs(value) * decimal_powers[decimals];
  if (!(scaled < 4.5e15)) return false;  // beyond 2^52 no fraction is left to round
  // Below 2^52 the whole part is exact as an integer and the fraction left over is exact too.
  n = static_cast<unsigned long long>(scaled);
  const double fraction = scaled - static_cast<double>(n);
  if (std::fabs(fraction - 0.5) <= scaled * 2.3e-16) return false;
  if (fraction > 0.5) ++n;
  return true;
}

// The characters of the fixed-point number whose whole part and decimals, side by side, are n:
// the sign, the whole digits (at least one, "0"), the point and the decimals.
[[gnu::always_inline]] inline int fixed_length(unsigned long long n, int decimals, bool negative) {
  return (negative ? 1 : 0) + std::max(digit_count(n) - decimals, 1) + (decimals > 0 ? decimals + 1 : 0);
}

// Writes the digits of printf's "%.*f" for the common case by integer arithmetic (round_scaled).
// False, having written nothing, where round_scaled leaves the value to std::to_chars, or when it
// does not fit.
bool write_fixed_fast(char* field, int width, double value, int decimals) {
  unsigned long long n = 0;
  if (!round_scaled(value, decimals, n)) return false;

  // n is the value's whole part and its decimals, side by side: its digits are written from the
  // right, the point put in after the decimals, with at least one digit ("0") before it.
  // printf writes "-0.00" for -0.001 too: the sign is that of the value.
  const bool negative = std::signbit(value);
  if (fixed_length(n, decimals, negative) > width) return false;
  const int whole_digits = std::max(digit_count(n) - decimals, 1);
  char* at = field + width;
  if (decimals > 0) {
    n = write_low_digits(at, n, decimals);
    at -= decimals;
    *--at = '.';
  }
  write_low_digits(at, n, whole_digits);
  at -= whole_digits;
  if (negative) *--at = '-';
  std::fill(field, at, ' ');
  return true;
}

// The fields the common case leaves: std::to_chars with a precision gives exactly the digits of
// printf's "%.*f" (the binary value rounded correctly), without printf's cost. Kept out of the
// common case's way, which then needs fewer registers.
[[gnu::noinline, gnu::cold]] void write_fixed_exactly(char* field, int width, double value, int decimals) {
  // Not-a-number and infinities never fit; a value too long for the buffer fits no field.
  if (!std::isfinite(value) || decimals >= width) {
    write_asterisks(field, width);
    return;
  }
  // Room for the field and one character more: a text that does not fit then tells by its length.
  char narrow[max_width + 1];
  std::string wide;
  char* digits = narrow;
  std::size_t room = sizeof narrow;
  if (width > max_width) {
    wide.resize(static_cast<std::size_t>(width) + 1);
    digits = wide.data();
    room = wide.size();
  }
  auto [end, error] = std::to_chars(digits, digits + room, value, std::chars_format::fixed, decimals);
  const int length = static_cast<int>(end - digits);
  if (error != std::errc{} || length > width) {
    write_asterisks(field, width);
    return;
  }
  std::fill_n(field, width - length, ' ');
  std::copy_n(digits, length, field + (width - length));
}

// A fixed-point field, the common case by integer arithmetic.
inline void write_fixed(char* field, int width, double value, int decimals) {
  decimals = std::max(decimals, 0);
  if (decimals >= width || width > max_width || !write_fixed_fast(field, width, value, decimals))
    write_fixed_exactly(field, width, value, decimals);
}

// A short number takes at most this many characters: below 1e30, with at most 8 decimals, its
// sign, 30 whole digits, the point and the decimals.
constexpr int short_room = 40;

// The short form the plain way: the fixed-point field's text, trimmed.
char* write_short_exactly(char* at, double value, int decimals) {
  char field[short_room];
  write_fixed(field, short_room, value, decimals);
  const char* begin = field;
  const char* end = field + short_room;
  while (*begin == ' ')
    ++begin;
  if (decimals > 0) {
    while (end[-1] == '0')
      --end;
    if (end[-1] == '.') --end;
  }
  if (end - begin == 2 && begin[0] == '-' && begin[1] == '0') ++begin;  // "-0"
  return std::copy(begin, end, at);
}

// Writes the short form of `number` at `at`, which has room for short_room characters, and
// returns its end. The common case from the whole number that round_scaled gives, its zeros at the
// end taken off as decimals; a picture writes thousands of numbers.
char* write_short(char* at, ShortNumber number) {
  const double value = number.value;
  if (!(std::fabs(value) < 1e30)) {
    *at = '*';
    return at + 1;
  }
  int decimals = std::clamp(number.decimals, 0, 8);
  unsigned long long n = 0;
  const double magnitude = std::fabs(value);
  if (magnitude < 1e15 && static_cast<double>(static_cast<long long>(magnitude)) == magnitude) {
    n = static_cast<unsigned long long>(magnitude);  // a whole number, as a picture's pixels are
    decimals = 0;
  } else if (!round_scaled(value, decimals, n)) {
    return write_short_exactly(at, value, decimals);
  }
  for (; decimals > 0 && n % 10 == 0; --decimals)
    n /= 10;
  if (n == 0) {
    *at = '0';
    return at + 1;
  }
  if (std::signbit(value)) *at++ = '-';
  char* const end = at + fixed_length(n, decimals, false);
  char* digits = end;
  if (decimals > 0) {
    n = write_low_digits(digits, n, decimals);
    digits -= decimals;
    *--digits = '.';
  }
  write_low_digits(digits, n, static_cast<int>(digits - at));
  return end;
}

// Writes the field at the end of `out`, growing it by the field's width.
template <class Write>
void append_field(std::string& out, int width, Write write) {
  if (width < 1) return;
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(width));
  write(out.data() + at, width);
}

template <class Write>
std::ostream& stream_field(std::ostream& out, int width, Write write) {
  if (width < 1) return out;
  char narrow[max_width];
  std::string wide;
  char* buffer = narrow;
  if (width > max_width) {
    wide.resize(static_cast<std::size_t>(width));
    buffer = wide.data();
  }
  write(buffer, width);
  return out.write(buffer, width);
}

}  // namespace

void append(std::string& out, IntField field) {
  append_field(out, field.width, [&field](char* text, int width) { write_int(text, width, field.value); });
}

void append(std::string& out, FixedField field) {
  append_field(out, field.width,
               [&field](char* text, int width) { write_fixed(text, width, field.value, field.decimals); });
}

void append(std::string& out, ShortNumber number) {
  char text[short_room];
  out.append(text, write_short(text, number));
}

std::ostream& operator<<(std::ostream& out, IntField field) {
  return stream_field(out, field.width,
                      [&field](char* text, int width) { write_int(text, width, field.value); });
}

std::ostream& operator<<(std::ostream& out, FixedField field) {
  return stream_field(out, field.width, [&field](char* text, int width) {
    write_fixed(text, width, field.value, field.decimals);
  });
}

// A field wider than any in a page goes to the stream directly, as the buffer may be smaller.
FieldWriter& FieldWriter::operator<<(IntField field) {
  if (field.width < 1) return *this;
  if (field.width > max_width) {
    flush();
    out_ << field;
    return *this;
  }
  write_int(room(static_cast<std::size_t>(field.width)), field.width, field.value);
  size_ += static_cast<std::size_t>(field.width);
  return *this;
}

FieldWriter& FieldWriter::operator<<(FixedField field) {
  if (field.width < 1) return *this;
  if (field.width > max_width) {
    flush();
    out_ << field;
    return *this;
  }
  write_fixed(room(static_cast<std::size_t>(field.width)), field.width, field.value, field.decimals);
  size_ += static_cast<std::size_t>(field.width);
  return *this;
}

FieldWriter& FieldWriter::operator<<(ShortNumber number) {
  char* at = room(short_room);
  size_ += static_cast<std::size_t>(write_short(at, number) - at);
  return *this;
}

FieldWriter& FieldWriter::operator<<(std::string_view text) {
  if (text.empty()) return *this;  // an empty view may have no characters at all to copy from
  if (text.size() > capacity) {
    flush();
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    return *this;
  }
  std::memcpy(room(text.size()), text.data(), text.size());
  size_ += text.size();
  return *this;
}

void FieldWriter::flush() {
  if (size_ == 0) return;
  out_.write(buffer_.data(), static_cast<std::streamsize>(size_));
  size_ = 0;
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

std::string to_string(ShortNumber number) {
  std::string out;
  append(out, number);
  return out;
}

double printed_value(FixedField field) {
  const int decimals = std::max(field.decimals, 0);
  const bool negative = std::signbit(field.value);
  // The common case: the whole number round_scaled gives over a power of ten, both exact, in one
  // correctly rounded division, is the double nearest to the decimal number, as a correct
  // reader of the text finds it.
  // A whole part of `room` digits at most fits beside the sign, the point and the decimals.
  const int room = field.width - (negative ? 1 : 0) - (decimals > 0 ? decimals + 1 : 0);
  unsigned long long n = 0;
  if (room >= 1 && field.width <= max_width && round_scaled(field.value, decimals, n)) {
    if (room + decimals < 16 && n >= powers_of_ten[static_cast<std::size_t>(room + decimals)])
      return field.value;
    const double magnitude = static_cast<double>(n) / decimal_powers[decimals];
    return negative ? -magnitude : magnitude;
  }
  // Otherwise the text itself, read back.
  const std::string text = to_string(field);
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos || text[first] == '*') return field.value;
  double value = field.value;
  std::from_chars(text.data() + first, text.data() + text.size(), value);
  return value;
}

}  // namespace molsite
