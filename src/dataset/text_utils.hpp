// The two services every reader of data-set text uses: bringing keyword and geometry text to
// upper case (keeping the case of a file name given with EXTERNAL=), and reading the value of
// the first number at or after a position of a free-format text.
#pragma once

#include <string>
#include <string_view>

namespace molsite {

/// Upper-cases positions 1..`count` of `text` in place (a..z only; a tab becomes a blank),
/// then restores the original case of the value after the first "EXTERNAL=" of the whole
/// text, up to and including the first blank after it. Nothing is restored when no blank
/// follows. `count` beyond the text's length is taken as its length.
void upper_case_line(std::string& text, int count);

/// Value of the first number that starts at 1-based position `start` or later: digits with an
/// optional sign, points and an exponent letter e, E, d or D ("-1.5d-1" is -0.15, "12e" is
/// 12, "1e5-3" is 1e-53). Characters before the number are skipped; a text without a number,
/// or a start beyond the text, reads as 0.
double read_number(std::string_view text, int start);

}  // namespace molsite
