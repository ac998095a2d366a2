// Fixed-width number fields, the one place where molsite formats numbers for its pages, listings
// and coordinate files. An integer field of width w is right-aligned; a fixed-point field of
// width w with d decimals is rounded as C's printf rounds, shows "0" before the point for
// magnitudes below 1 and "-" for negatives. A value that does not fit (or is not finite) fills
// its field with w asterisks.
#pragma once

#include <cmath>
#include <ostream>
#include <string>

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

/// An integer right-aligned in `width` columns.
inline IntField int_field(long long value, int width) {
  return {value, width};
}

/// A fixed-point number with `decimals` decimals, right-aligned in `width` columns.
inline FixedField fixed_field(double value, int width, int decimals) {
  return {value, width, decimals};
}

/// Appends the field's text to `out`.
void append(std::string& out, IntField field);
void append(std::string& out, FixedField field);

std::ostream& operator<<(std::ostream& out, IntField field);
std::ostream& operator<<(std::ostream& out, FixedField field);

/// The field's text as a string (for tests and messages; writers stream the field directly).
std::string to_string(IntField field);
std::string to_string(FixedField field);

/// Width of the field in which some fault reports write an integer x: 1 plus the nearest
/// integer to log10(x + 1.1), computed in single precision (1 for 0..2, 2 for 3..30, ...).
inline int number_width(double x) {
  float v = std::log10(static_cast<float>(x) + 1.1f);
  return 1 + static_cast<int>(std::lround(v));
}

}  // namespace molsite
