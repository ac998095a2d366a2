// molsite's own lines on standard error: every warning, fault and summary line of its own starts
// with "molsite: " and is written through here, so that scripts can tell them from the lines
// that the pages' readers have always known. The names a line quotes are shown so that a
// control character in a name cannot garble the console.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace molsite {

/// Writes one line of molsite's own on `out`: "molsite: ", each of `parts` as a stream writes
/// it, and a line end.
template <typename... Parts>
void write_message_line(std::ostream& out, const Parts&... parts) {
  out << "molsite: ";
  (out << ... << parts);
  out << '\n';
}

/// A path or a name as a message shows it: each control character (a NUL included) becomes "?".
std::string shown(std::string_view path);

}  // namespace molsite
