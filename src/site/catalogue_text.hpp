// Text as the catalogue page, the JSON catalogue and the thumbnails carry it: the author's HTML
// of files.txt read as the plain text a browser shows of it, and names put into XML and HTML so
// that no text, whatever bytes it holds, breaks the file it goes into or runs in it.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace molsite {

/// The plain text that a browser shows of a line of the author's HTML ("<i>(3E)-Penta-1,3-diene</i>
/// (alkenes)" gives "(3E)-Penta-1,3-diene (alkenes)", "H<sub>2</sub>O" gives "H2O"), as the
/// catalogue and the JSON catalogue show the species, formulas and references of files.txt:
/// - tags are removed (quoted attribute values may hold ">"), and so are comments, "<!...>" and
///   "<?...>" declarations, and script and style elements with their content; a tag, comment or
///   script not closed before the end of the line takes the rest of it, as in a browser. A "<"
///   that starts no tag ("a < b", "<5") is text;
/// - character references are decoded: the named ones of HTML 4 and "&apos;" (with their ";"),
///   and numeric ones "&#945;" and "&#x3B1;" (code 0, a surrogate or a code above U+10FFFF gives
///   U+FFFD, and codes 128..159 the Windows-1252 characters that browsers show for them); an "&"
///   that starts no known reference is text;
/// - white space (blank, tab, line ends, form feed, "&nbsp;" and U+00A0 from a reference) and the
///   tags that break a line ("<br>", "<p>", "<div>", "<li>", "<tr>", "<td>", "<th>", "<hr>")
///   become one blank between words; none is left at either end.
/// The result is text, to be escaped wherever it is written (write_markup_text, a JSON string).
/// Bytes that are not UTF-8 pass through unchanged for the writers to repair.
std::string plain_text(std::string_view html);

/// Writes the text for an XML or HTML element or attribute value: as valid UTF-8, with "&",
/// "<", ">", '"' and "'" as references, and control characters other than tab, line feed and
/// carriage return (which XML does not allow) as U+FFFD.
void write_markup_text(std::ostream& out, std::string_view text);

/// Writes a link to the site's file `file`, a path relative to the page as the file system names
/// it ("data_molecules/Water_jmol.html"; each of its names is URL-escaped here), with the plain
/// text `text`.
void write_file_link(std::ostream& out, std::string_view file, std::string_view text);

/// Writes the opening of one of the site's plain pages (the catalogue, the quality report) up to
/// its first paragraph, begun: the Content-Security-Policy `policy` first, so that it holds for
/// everything after it, then the viewport, the title and heading "LIST: `what`" and the style.
void write_page_opening(std::ostream& out, std::string_view policy, std::string_view style,
                        std::string_view list_name, std::string_view what);

}  // namespace molsite
