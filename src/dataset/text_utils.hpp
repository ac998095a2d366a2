// Reading numbers from the free-format text of data sets: the value of the first number at or
// after a position, and the nearest integer of a value read.
#pragma once

#include <string_view>

namespace molsite {

/// Value of the first number that starts at 1-based position `start` or later: digits with an
/// optional sign, points and an exponent letter e, E, d or D ("-1.5d-1" is -0.15, "12e" is
/// 12, "1e5-3" is 1e-53). Characters before the number are skipped; a text without a number,
/// or a start beyond the text, reads as 0.
double read_number(std::string_view text, int start);

/// read_number without its one-pass reading of the plain numbers most fields hold: every
/// number the general way. The same value, bit for bit; the fuzzers hold the two against each
/// other.
double read_number_generally(std::string_view text, int start);

/// Nearest integer, halves away from zero. Values beyond the integer range stay at its ends, and
/// a value that is not a number gives 0, so that no text can produce an undefined conversion.
int nearest_int(double x);

/// nearest_int(read_number(text, start)), read directly when the number at `start` is a plain
/// integer of at most nine digits, as flags and connectivity usually are.
int nearest_int_at(std::string_view text, int start);

}  // namespace molsite
