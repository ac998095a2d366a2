// The lines molsite-import prints. They name files, titles and Open Babel's reasons, texts that
// come from other people's files and folders; each is shown with its control characters escaped,
// so that no name can move the cursor, rewrite an earlier line or change the terminal.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace molsite {

/// The text as a terminal shows it safely: control characters (U+0000..U+001F, U+007F and
/// U+0080..U+009F) and bytes that are not part of a UTF-8 character are written as \xHH, one
/// escape per byte ("a\x1b[2Jb"); every other character stays as it is.
std::string printable(std::string_view text);

/// Writes `text`, printable, as one line.
void print_line(std::ostream& out, std::string_view text);

/// Writes one message line: "molsite-import: " and `text`, printable.
void print_message(std::ostream& err, std::string_view text);

/// Writes one message line made of `parts` (texts, in order), as print_message does.
template <typename... Parts>
void report(std::ostream& err, const Parts&... parts) {
  std::string text;
  (text.append(parts), ...);
  print_message(err, text);
}

}  // namespace molsite
