// Upper case for the texts of data sets and the control file, and blanks of any length.
#include "common/text.hpp"

#include <algorithm>

namespace molsite {
namespace {

constexpr std::string_view external_marker = "EXTERNAL=";

// The character at 0-based `k` as upper-casing positions 0..count-1 would leave it.
char converted(const std::string& text, std::size_t k, std::size_t count) {
  char c = text[k];
  if (k >= count) return c;
  return c == '\t' ? ' ' : upper_case(c);
}

// The conversions below work on the raw characters and are written as byte comparisons without
// branches, so that the compiler converts sixteen characters at once (writes through a string
// would make it fetch the string's data pointer again after every character).

// Upper-cases a..z in [first, last), and with `blank_tabs` turns tabs into blanks.
template <bool blank_tabs>
void upper_case_range(char* first, char* last) {
  for (char* p = first; p < last; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    const unsigned char upper = c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
    *p = static_cast<char>(blank_tabs && c == '\t' ? ' ' : upper);
  }
}

}  // namespace

void write_blanks(std::ostream& out, int count) {
  for (; count > 0; count -= max_blanks) {
    std::string_view run = blanks(count);
    out.write(run.data(), static_cast<std::streamsize>(run.size()));
  }
}

void upper_case_letters(std::string& text, std::size_t count) {
  upper_case_range<false>(text.data(), text.data() + std::min(count, text.size()));
}

void upper_case_line(std::string& text, int count) {
  std::size_t n = text.size();
  std::size_t limit =
      count <= 0 ? 0 : (static_cast<std::size_t>(count) < n ? static_cast<std::size_t>(count) : n);

  // Find where "EXTERNAL=" stands in the converted text without making a copy of the line (a
  // line without "=" has none: most lines are passed at once).
  std::size_t keep_from = n;
  std::size_t keep_to = n;  // inclusive; keep_from > keep_to means nothing is kept
  if (n >= external_marker.size() && text.find('=') != std::string::npos) {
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
  char* const chars = text.data();
  auto convert = [chars](std::size_t from, std::size_t to) {
    upper_case_range<true>(chars + from, chars + to);
  };
  // The file name after "EXTERNAL=" keeps its case.
  if (keep_from <= keep_to && keep_from < limit) {
    convert(0, keep_from);
    convert(std::min(keep_to + 1, limit), limit);
  } else {
    convert(0, limit);
  }
}

}  // namespace molsite
