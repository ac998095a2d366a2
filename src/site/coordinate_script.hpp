// The coordinate script (NAME.xyz.js) that a site built for opening from disk has beside each
// coordinate file: a browser does not let a page opened from disk read the coordinate file
// itself, but it runs a script the page loads, which hands the same text to the viewer.
#pragma once

#include <ostream>
#include <string_view>

namespace molsite {

/// Writes the coordinate script of the coordinate file `name` (as the page loads it, "NAME.xyz")
/// whose whole content is `coordinates`: the one line
///   molsiteCoordinates("NAME.xyz", "<the content>");
/// and a line feed, both texts written as JSON string literals, so that the script hands the
/// viewer the coordinate file's bytes exactly.
void write_coordinate_script(std::ostream& out, std::string_view name, std::string_view coordinates);

/// Writes `text` as a JSON string literal, quotes included: `"` and `\` escaped, line feed, tab
/// and carriage return as \n, \t and \r, the other control characters as \u00XX, every other
/// byte as it is.
void write_json_string(std::ostream& out, std::string_view text);

}  // namespace molsite
