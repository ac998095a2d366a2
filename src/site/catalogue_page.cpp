// Writes the catalogue page. Species, formulas and references go in as the list's author wrote
// them, markup and entities included, as on the index and viewer pages; names of data sets and
// files are escaped, and links are written with %XX escapes.
#include "site/catalogue_page.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "browser_files.hpp"
#include "common/text.hpp"
#include "common/web_text.hpp"
#include "geometry/elements.hpp"
#include "site/catalogue_text.hpp"
#include "site/collection_block.hpp"

namespace molsite {

namespace {

// The page's style and script: viewer/catalogue.css and viewer/catalogue.js, embedded at build
// time. The style lays the rows out as blocks of a grid rather than table rows, so that the
// browser lays out and paints only the rows in view (content-visibility): a table of ten
// thousand rows would be laid out whole at every filter and sort.
constexpr std::string_view page_style = browser_files::catalogue_css;
constexpr std::string_view page_script = browser_files::catalogue_js;

// Whether `text` holds `part` ("</script", in lower case) in any case.
constexpr bool holds_in_any_case(std::string_view text, std::string_view part) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t k = 0; k + part.size() <= text.size(); ++k) {
    std::size_t n = 0;
    while (n < part.size() && lower(text[k + n]) == part[n])
      ++n;
    if (n == part.size()) return true;
  }
  return false;
}
// In the page, "</style" or "</script" would end the element early, and a "<!--" in a script
// can keep the HTML parser from ending it where it should.
static_assert(!holds_in_any_case(page_style, "</style"), "the catalogue's style would end its element early");
static_assert(!holds_in_any_case(page_script, "</script") && !holds_in_any_case(page_script, "<!--"),
              "the catalogue's script would not end where its element ends");

void write_link(std::ostream& out, std::string_view file, std::string_view text) {
  out << "<a href=\"" << url_escaped(file, kept_in_link_name) << "\">";
  write_markup_text(out, text);
  out << "</a>";
}

// The author's text as HTML: valid UTF-8 without control characters, markup kept.
void write_author_text(std::ostream& out, std::string_view text) {
  for (char& c : valid_utf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
    out << c;
  }
}

// Writes the address of a file of the molecules' folder ("data_molecules/NAME"): the folder
// stays a folder, the name is escaped.
void write_molecule_file_address(std::ostream& out, std::string_view name) {
  constexpr std::string_view folder = "data_molecules/";
  out << folder << url_escaped(name.substr(folder.size()), kept_in_link_name);
}

void write_row(std::ostream& out, const Molecule& molecule, int i, const MoleculeSummary& summary) {
  out << "<div class=\"r\" data-set=\"";
  write_markup_text(out, molecule.dataset_name);
  out << "\"><div class=\"n\">" << i << "</div><div class=\"p\">";
  if (summary.thumbnail) {
    out << "<img src=\"";
    write_molecule_file_address(out, thumbnail_name(molecule));
    out << "\" width=\"80\" height=\"80\" loading=\"lazy\" alt=\"\">";
  }
  out << "</div><div>";
  out << "<a href=\"";
  write_molecule_file_address(out, viewer_page_name(molecule));
  out << "\">";
  write_author_text(out, molecule.species);
  out << "</a></div><div>";
  write_author_text(out, molecule.formula);
  out << "</div><div>";
  if (geometry_formula_differs(molecule.formula, summary.elements)) out << hill_formula(summary.elements);
  out << "</div><div class=\"n\">";
  if (summary.atom_count() > 0) out << summary.atom_count();
  out << "</div><div>";
  std::string_view separator;
  for (int element : hill_order(summary.elements)) {
    out << separator << element_symbol(element);
    separator = " ";
  }
  out << "</div><div>";
  separator = {};
  for (const std::string& reference : molecule.reference_lines) {
    if (reference.empty()) continue;
    out << separator;
    write_author_text(out, reference.substr(std::min(reference.size(), reference.find_first_not_of(' '))));
    separator = "<br>";
  }
  out << "</div><div class=\"s\">";
  separator = {};
  if (summary.dataset_missing) {
    out << "data set missing";
    separator = "; ";
  }
  for (const std::string& code : summary.faults) {
    out << separator << "<span title=\"" << code << "\">" << fault_words(code) << "</span>";
    separator = "; ";
  }
  out << "</div><div>";
  if (summary.atom_count() > 0) {
    const std::string coordinates = coordinate_file_name(molecule);
    out << "<a href=\"";
    write_molecule_file_address(out, coordinates);
    out << "\">";
    write_markup_text(out, std::string_view(coordinates).substr(coordinates.find('/') + 1));
    out << "</a>";
  }
  out << "</div></div>\n";
}

}  // namespace

void write_catalogue_page(std::ostream& out, const SiteList& site,
                          std::span<const MoleculeSummary> summaries) {
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  write_markup_text(out, site.list_name);
  out << ": catalogue</title>\n<style>\n" << page_style << "</style>\n</head>\n<body>\n";
  write_collection_block(out, site);
  out << "<h1>";
  write_markup_text(out, site.list_name);
  out << ": catalogue</h1>\n<p>";
  write_link(out, site.list_name + ".html", "Index page");
  out << " &middot; ";
  write_link(out, catalogue_data_name(site.list_name), "The catalogue as JSON");
  out << "</p>\n<p id=\"filter\"><label for=\"q\">Filter:</label> <input id=\"q\" type=\"search\" "
         "autocomplete=\"off\" placeholder=\"species, formula, data set, reference or state\">"
         "<span id=\"count\">"
      << site.table.count() << " of " << site.table.count()
      << "</span></p>\n<div id=\"molecules\">\n<div class=\"h\"><div data-sort=\"number\">No.</div>"
         "<div>Picture</div><div data-sort=\"text\">Species</div><div data-sort=\"text\">Formula</div>"
         "<div data-sort=\"text\">Geometry formula</div><div data-sort=\"number\">Atoms</div>"
         "<div data-sort=\"text\">Elements</div><div data-sort=\"text\">References</div>"
         "<div data-sort=\"text\">State</div><div data-sort=\"text\">Coordinates</div></div>\n"
         "<div id=\"rows\">\n";
  for (int i = 1; i <= site.table.count(); ++i)
    write_row(out, site.table.slot(i), i, summaries[static_cast<std::size_t>(i - 1)]);
  out << "</div>\n</div>\n<script>\n" << page_script << "</script>\n</body>\n</html>\n";
}

}  // namespace molsite
