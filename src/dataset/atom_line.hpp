// How the data-set reader looks at one atom line: where its text ends, which characters call for
// more work, and where its fields start. The reader does each the fast way where the line allows
// (sixteen characters at once, fields from the masks of the blanks); the plain way, one character
// after another, is the same reading, and the fuzzers hold the two against each other.
#pragma once

#include <string_view>
#include <vector>

namespace molsite {

struct AtomLineLook {
  int last = 0;  ///< 1-based position of the line's last non-blank; 0 for a blank line
  bool comma_or_tab = false;
  bool open_parenthesis = false;
  bool equals_sign = false;
  int field_count = 0;            ///< fields found when the line is cut at `last`
  std::vector<int> field_starts;  ///< 1-based starts of the first fields (at most 40)
  bool operator==(const AtomLineLook&) const = default;
};

/// The reader's look at `line`: its marks, then its fields when cut at `last` (1-based; the
/// line is blank beyond it). `plainly` takes the plain way for both.
AtomLineLook look_at_atom_line(std::string_view line, int last, bool plainly);

}  // namespace molsite
