// Text for the files a browser reads: names and texts of the list made valid UTF-8, written as
// JSON strings (the JSON catalogue and the coordinate scripts) and escaped for addresses (links
// of the catalogue, the manual's file URL), so that no name, whatever bytes it holds, breaks
// the file or the address it goes into.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace molsite {

/// U+FFFD, the replacement character, in UTF-8.
inline constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

/// The length in bytes (1 to 4) of the well-formed UTF-8 character at the start of `text`, or 0
/// when its first byte starts none (a stray continuation byte, a cut sequence, an overlong form,
/// a surrogate, a code above U+10FFFF) or the text is empty.
std::size_t utf8_character_length(std::string_view text);

/// Calls visit(character) for each well-formed UTF-8 character of `text` in turn, and
/// visit(replacement_character) in place of each byte that starts none.
template <class Visit>
void for_each_utf8_character(std::string_view text, Visit visit) {
  while (!text.empty()) {
    const std::size_t length = utf8_character_length(text);
    visit(length == 0 ? replacement_character : text.substr(0, length));
    text.remove_prefix(length == 0 ? 1 : length);
  }
}

/// The text with every byte that starts no well-formed UTF-8 character replaced by U+FFFD.
/// Valid text comes back unchanged.
std::string valid_utf8(std::string_view text);

/// Writes the text as a JSON string, quotes included, that is also a JavaScript string literal:
/// as valid UTF-8 (see valid_utf8), with '"' and "\\" escaped, line feed, carriage return and
/// tab as \n, \r and \t, the other control characters (U+0000..U+001F, U+007F) as \u00XX, and
/// U+2028 and U+2029 as \u2028 and \u2029; every other character as it is.
void write_json_string(std::ostream& out, std::string_view text);

/// What url_escaped keeps of a file name in a link between the site's pages
/// ("Water dimer, 2_jmol.html" -> "Water%20dimer,%202_jmol.html"): a "/" is escaped.
inline constexpr std::string_view kept_in_link_name = "()+,!*";
/// What url_escaped keeps of a path in a file URL: the slashes between its folders.
inline constexpr std::string_view kept_in_file_url = "/";

/// The text for an address: letters, digits, "-", ".", "_", "~" and the characters of `kept`
/// as they are, every other byte as %XX (capital hexadecimal digits), so that blanks, "&", "#",
/// "%" or a quote in a name cannot break the address or the attribute it stands in.
std::string url_escaped(std::string_view text, std::string_view kept);

}  // namespace molsite
