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
/// and a line feed, both texts written as JSON strings (write_json_string), so that the script
/// hands the viewer the coordinate file's text exactly.
void write_coordinate_script(std::ostream& out, std::string_view name, std::string_view coordinates);

}  // namespace molsite
