// Where a run talks to its user, and the two ways a run ends with a message: a console message
// that users and scripts have always read, or one line of molsite's own on standard error.
#pragma once

#include <ostream>
#include <string_view>

namespace molsite {

/// Where a run talks to its user.
struct Console {
  std::ostream& out;  ///< the messages of the run that users and scripts have always read
  std::ostream& err;  ///< errors, warnings, one line per molecule with a geometry fault, summary
};

/// Writes a console message (one blank, then the text) and ends the run: throws RunEnded(1).
[[noreturn]] void end_run(Console& console, std::string_view text);

/// Writes one line of molsite's own on standard error and ends the run: throws RunEnded(1).
[[noreturn]] void fail(Console& console, std::string_view text);

}  // namespace molsite
