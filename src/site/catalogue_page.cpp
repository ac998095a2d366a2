// Writes the catalogue page. Species, formulas and references go in as the list's author wrote
// them, markup and entities included, as on the index and viewer pages; names of data sets and
// files are escaped, and links are written with %XX escapes.
#include "site/catalogue_page.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/text.hpp"
#include "common/web_text.hpp"
#include "geometry/elements.hpp"
#include "site/catalogue_text.hpp"

namespace molsite {

namespace {

// Rows are blocks laid out as a grid rather than table rows, so that the browser lays out and
// paints only the rows in view (content-visibility): a table of ten thousand rows would be laid
// out whole at every filter and sort.
constexpr std::string_view page_style = R"(<style>
body { font-family: Arial, Helvetica, sans-serif; margin: 1em; }
#filter { position: sticky; top: 0; background: #fff; padding: 0.4em 0; margin: 0; z-index: 2; }
#q { width: 24em; max-width: 90%; font-size: 1em; padding: 0.2em; }
#count { margin-left: 1em; color: #555; }
.h, .r { display: grid; column-gap: 8px; align-items: center; border-bottom: 1px solid #ddd;
  grid-template-columns: 3.5em 80px minmax(8em, 2fr) minmax(5em, 1fr) minmax(5em, 1fr) 4em
    minmax(5.5em, 1fr) minmax(10em, 3fr) minmax(8em, 2fr) minmax(7em, 1.5fr); }
@media (max-width: 1000px) {
  .h, .r { grid-template-columns: 3em 80px minmax(6em, 2fr) minmax(5em, 1fr) 4em minmax(8em, 3fr) minmax(6em, 2fr); }
  .h > :nth-child(5), .h > :nth-child(7), .h > :nth-child(10),
  .r > :nth-child(5), .r > :nth-child(7), .r > :nth-child(10) { display: none; }
}
.h { position: sticky; top: 2.6em; background: #eee; font-weight: bold; padding: 4px 0; z-index: 1; }
.r { content-visibility: auto; contain-intrinsic-size: auto 81px; min-height: 80px; }
.r > div { overflow-wrap: anywhere; }
.h [data-sort] { cursor: pointer; user-select: none; }
.h [aria-sort=ascending]::after { content: " \25B2"; }
.h [aria-sort=descending]::after { content: " \25BC"; }
.n { text-align: right; }
.p { height: 80px; }
.s { color: #a00; }
.r[hidden] { display: none; }
</style>
)";

// Filters rows by the words of the box (all of them, any case), keeps the filter in the address,
// and sorts by the column whose head is clicked (again: the other way round).
constexpr std::string_view page_script = R"(<script>
(function () {
  var box = document.getElementById("q"), count = document.getElementById("count");
  var body = document.getElementById("rows");
  var rows = Array.prototype.slice.call(body.children), total = rows.length, shown = "";
  rows.forEach(function (row) {
    row.key = (row.textContent + " " + row.getAttribute("data-set")).toLowerCase();
  });
  function filter(text) {
    var words = text.toLowerCase().split(/\s+/).filter(Boolean), n = 0;
    rows.forEach(function (row) {
      var hit = words.every(function (w) { return row.key.indexOf(w) >= 0; });
      if (row.hidden === hit) row.hidden = !hit;
      if (hit) n++;
    });
    count.textContent = n + " of " + total;
    shown = text;
  }
  function fromAddress() {
    var text = "";
    if (location.hash.indexOf("#q=") === 0) {
      try { text = decodeURIComponent(location.hash.slice(3)); } catch (e) { text = location.hash.slice(3); }
    }
    if (text !== shown) { box.value = text; filter(text); }
  }
  box.addEventListener("input", function () {
    filter(box.value);
    location.replace("#q=" + encodeURIComponent(box.value));
  });
  window.addEventListener("hashchange", fromAddress);
  var heads = document.querySelectorAll("#molecules .h [data-sort]");
  Array.prototype.forEach.call(heads, function (head) {
    head.addEventListener("click", function () {
      var column = Array.prototype.indexOf.call(head.parentNode.children, head), numeric = head.getAttribute("data-sort") === "number";
      var up = head.getAttribute("aria-sort") !== "ascending";
      Array.prototype.forEach.call(heads, function (h) { h.removeAttribute("aria-sort"); });
      head.setAttribute("aria-sort", up ? "ascending" : "descending");
      var keyed = rows.map(function (row, k) {
        var text = row.children[column].textContent.trim();
        var key = numeric ? (text === "" ? -1 : Number(text)) : text.toLowerCase();
        return { row: row, key: key, k: k };
      });
      keyed.sort(function (a, b) {
        var order = a.key < b.key ? -1 : a.key > b.key ? 1 : 0;
        return (up ? order : -order) || a.k - b.k;
      });
      rows = keyed.map(function (e) { return e.row; });
      var list = document.createDocumentFragment();
      rows.forEach(function (row) { list.appendChild(row); });
      body.appendChild(list);
    });
  });
  count.textContent = total + " of " + total;
  fromAddress();
})();
</script>
)";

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
  out << ": catalogue</title>\n" << page_style << "</head>\n<body>\n<h1>";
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
  out << "</div>\n</div>\n" << page_script << "</body>\n</html>\n";
}

}  // namespace molsite
