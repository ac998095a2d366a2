// molsite's own lines on standard error: every warning, fault and summary line of its own starts
// with "molsite: " and is written through here, so that scripts can tell them from the lines
// that the pages' readers have always known. The names a line quotes are shown so that a
// control character in a name cannot garble the console.
#pragma once

#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace molsite {

/// What every line of molsite's own begins with.
inline constexpr std::string_view message_prefix = "molsite: ";

/// Writes one line of molsite's own on `out`: "molsite: ", each of `parts` as a stream writes
/// it, and a line end.
template <typename... Parts>
void write_message_line(std::ostream& out, const Parts&... parts) {
  out << message_prefix;
  (out << ... << parts);
  out << '\n';
}

/// The line that write_message_line writes for `parts`, without its line end.
template <typename... Parts>
std::string message_line(const Parts&... parts) {
  std::ostringstream out;
  out << message_prefix;
  (out << ... << parts);
  return out.str();
}

/// A path or a name as a message shows it: each control character (a NUL included) becomes "?".
std::string shown(std::string_view path);

}  // namespace molsite
