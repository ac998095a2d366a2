// Text as the catalogue files and the thumbnails carry it: names from the list put into XML,
// HTML and JSON so that no name, whatever bytes it holds, breaks the file it goes into.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace molsite {

/// The text with every byte that is not part of a well-formed UTF-8 character (a stray
/// continuation byte, a cut sequence, an overlong form, a surrogate, a code above U+10FFFF)
/// replaced by U+FFFD, the replacement character. Valid text comes back unchanged.
std::string valid_utf8(std::string_view text);

/// Writes the text for an XML or HTML element or attribute value: as valid UTF-8, with "&",
/// "<", ">", '"' and "'" as references, and control characters other than tab, line feed and
/// carriage return (which XML does not allow) as U+FFFD.
void write_markup_text(std::ostream& out, std::string_view text);

/// Writes the text as a JSON string, quotes included: as valid UTF-8, with '"' and "\\"
/// escaped, control characters (U+0000..U+001F, U+007F) as escapes, and U+2028 and U+2029
/// escaped too, so that the string is also a valid JavaScript literal.
void write_json_text(std::ostream& out, std::string_view text);

/// Writes a file name for a link: every byte other than letters, digits and "-._~()+,!*" as a
/// %XX escape, so that blanks and "&" in a name cannot break the address.
void write_link_name(std::ostream& out, std::string_view name);

}  // namespace molsite
