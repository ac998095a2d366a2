// Text as the catalogue page and the thumbnails carry it: names from the list put into XML and
// HTML so that no name, whatever bytes it holds, breaks the file it goes into.
#pragma once

#include <ostream>
#include <string_view>

namespace molsite {

/// Writes the text for an XML or HTML element or attribute value: as valid UTF-8, with "&",
/// "<", ">", '"' and "'" as references, and control characters other than tab, line feed and
/// carriage return (which XML does not allow) as U+FFFD.
void write_markup_text(std::ostream& out, std::string_view text);

}  // namespace molsite
