// How the data-set reader first looks at an atom line: where its text ends, and whether it holds
// any of the characters that call for more work. The reader looks at sixteen characters at once
// where the machine allows; the plain way, one character after another, is the same look, and
// the fuzzers hold the two against each other.
#pragma once

#include <string_view>

namespace molsite {

struct AtomLineLook {
  int last = 0;  ///< 1-based position of the line's last non-blank; 0 for a blank line
  bool comma_or_tab = false;
  bool open_parenthesis = false;
  bool equals_sign = false;
  bool operator==(const AtomLineLook&) const = default;
};

/// The reader's look at `line`; `plainly` takes one character after another.
AtomLineLook look_at_atom_line(std::string_view line, bool plainly);

}  // namespace molsite
