// Fixed-width number fields, the one place where molsite formats numbers for its pages, listings,
// coordinate files and pictures. An integer field of width w is right-aligned; a fixed-point field
// of width w with d decimals is rounded as C's printf rounds, shows "0" before the point for
// magnitudes below 1 and "-" for negatives. A value that does not fit (or is not finite) fills
// its field with w asterisks. A short number (for pictures) is a fixed-point number without
// its padding and its trailing zeros.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace molsite {

struct IntField {
  long long value;
  int width;
};

struct FixedField {
  double value;
  int width;
  int decimals;
};

/// A number rounded to a few decimals and written in as few characters as that leaves: a
/// fixed-point field's digits without the blanks before them, the zeros at the end of the
/// decimals and a point with no decimal after it, and without the sign of a value that rounds to
/// zero: 12.5, 12, -3, 0. A value that is not finite or has more than 30 digits before the point
/// is "*".
struct ShortNumber {
  double value;
  int decimals;
};

/// An integer right-aligned in `width` columns.
inline IntField int_field(long long value, int width) {
  return {value, width};
}

/// A fixed-point number with `decimals` decimals, right-aligned in `width` columns.
inline FixedField fixed_field(double value, int width, int decimals) {
  return {value, width, decimals};
}

/// `value` with at most `decimals` decimals (0..8), in as few characters as it needs.
inline ShortNumber short_number(double value, int decimals) {
  return {value, decimals};
}

/// Appends the field's text to `out`.
void append(std::string& out, IntField field);
void append(std::string& out, FixedField field);
void append(std::string& out, ShortNumber number);

std::ostream& operator<<(std::ostream& out, IntField field);
std::ostream& operator<<(std::ostream& out, FixedField field);

/// The field's text as a string (for tests and messages; writers stream the field directly).
std::string to_string(IntField field);
std::string to_string(FixedField field);
std::string to_string(ShortNumber number);

/// The number a fixed-point field shows, as a reader of its text gets it back: the double
/// nearest to the decimal number written ("-0.00000" gives -0.0). A value that the field cannot
/// hold (asterisks) comes back unchanged. For a program that must see the numbers of a file
/// exactly as another program reading the file sees them.
double printed_value(FixedField field);

/// Writes texts and fields to a stream through a buffer of its own, so that a table of many short
/// fields (a geometry of a thousand atoms) costs the stream one call per few kilobytes rather than
/// a few per field. What was written reaches the stream at flush() and when the writer goes;
/// flush before writing to the stream directly.
class FieldWriter {
 public:
  explicit FieldWriter(std::ostream& out) : out_(out) {}
  ~FieldWriter() { flush(); }
  FieldWriter(const FieldWriter&) = delete;
  FieldWriter& operator=(const FieldWriter&) = delete;

  FieldWriter& operator<<(IntField field);
  FieldWriter& operator<<(FixedField field);
  FieldWriter& operator<<(ShortNumber number);
  FieldWriter& operator<<(char c) {
    *room(1) = c;
    ++size_;
    return *this;
  }
  FieldWriter& operator<<(std::string_view text);

  void flush();

 private:
  static constexpr std::size_t capacity = 4096;
  // A place for `count` more characters (at most the buffer's capacity), flushing to make room.
  char* room(std::size_t count) {
    if (capacity - size_ < count) flush();
    return buffer_.data() + size_;
  }

  std::ostream& out_;
  std::size_t size_ = 0;
  std::array<char, capacity> buffer_;
};

/// Width of the field in which some fault reports write an integer x: 1 plus the nearest
/// integer to log10(x + 1.1), computed in single precision (1 for 0..2, 2 for 3..30, ...).
inline int number_width(double x) {
  float v = std::log10(static_cast<float>(x) + 1.1f);
  return 1 + static_cast<int>(std::lround(v));
}

}  // namespace molsite
