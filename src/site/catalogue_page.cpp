// Writes the catalogue page. Species, formulas and references go in as the list's author wrote
// them, markup and entities included, as on the index and viewer pages; names of data sets and
// files are escaped, and links are written with %XX escapes.
#include "site/catalogue_page.hpp"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/text.hpp"
#include "geometry/elements.hpp"
#include "site/catalogue_text.hpp"

namespace molsite {

namespace {

constexpr std::string_view page_style = R"(<style>
body { font-family: Arial, Helvetica, sans-serif; margin: 1em; }
#filter { position: sticky; top: 0; background: #fff; padding: 0.4em 0; z-index: 1; }
#q { width: 24em; max-width: 90%; font-size: 1em; padding: 0.2em; }
#count { margin-left: 1em; color: #555; }
table { border-collapse: collapse; }
th, td { border-bottom: 1px solid #ddd; padding: 2px 6px; text-align: left; vertical-align: middle; }
th { background: #eee; }
th[data-sort] { cursor: pointer; user-select: none; }
th[aria-sort=ascending]::after { content: " \25B2"; }
th[aria-sort=descending]::after { content: " \25BC"; }
td.n { text-align: right; }
td.p { width: 80px; height: 80px; padding: 0; }
td.s { color: #a00; }
tr[hidden] { display: none; }
</style>
)";

// Filters rows by the words of the box (all of them, any case), keeps the filter in the address,
// and sorts by the column whose head is clicked (again: the other way round).
constexpr std::string_view page_script = R"(<script>
(function () {
  var box = document.getElementById("q"), count = document.getElementById("count");
  var body = document.getElementById("molecules").tBodies[0];
  var rows = Array.prototype.slice.call(body.rows), total = rows.length, shown = "";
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
  var heads = document.querySelectorAll("th[data-sort]");
  Array.prototype.forEach.call(heads, function (head) {
    head.addEventListener("click", function () {
      var column = head.cellIndex, numeric = head.getAttribute("data-sort") === "number";
      var up = head.getAttribute("aria-sort") !== "ascending";
      Array.prototype.forEach.call(heads, function (h) { h.removeAttribute("aria-sort"); });
      head.setAttribute("aria-sort", up ? "ascending" : "descending");
      var keyed = rows.map(function (row, k) {
        var text = row.cells[column].textContent.trim();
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
  out << "<a href=\"";
  write_link_name(out, file);
  out << "\">";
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
  out << folder;
  write_link_name(out, name.substr(folder.size()));
}

void write_row(std::ostream& out, const Molecule& molecule, int i, const MoleculeSummary& summary) {
  out << "<tr data-set=\"";
  write_markup_text(out, molecule.dataset_name);
  out << "\"><td class=\"n\">" << i << "</td><td class=\"p\">";
  if (summary.thumbnail) {
    out << "<img src=\"";
    write_molecule_file_address(out, thumbnail_name(molecule));
    out << "\" width=\"80\" height=\"80\" loading=\"lazy\" alt=\"\">";
  }
  out << "</td><td>";
  out << "<a href=\"";
  write_molecule_file_address(out, viewer_page_name(molecule));
  out << "\">";
  write_author_text(out, molecule.species);
  out << "</a></td><td>";
  write_author_text(out, molecule.formula);
  out << "</td><td>";
  if (geometry_formula_differs(molecule.formula, summary.elements)) out << hill_formula(summary.elements);
  out << "</td><td class=\"n\">";
  if (summary.atom_count() > 0) out << summary.atom_count();
  out << "</td><td>";
  std::string_view separator;
  for (int element : hill_order(summary.elements)) {
    out << separator << element_symbol(element);
    separator = " ";
  }
  out << "</td><td>";
  separator = {};
  for (const std::string& reference : molecule.reference_lines) {
    if (reference.empty()) continue;
    out << separator;
    write_author_text(out, reference.substr(std::min(reference.size(), reference.find_first_not_of(' '))));
    separator = "<br>";
  }
  out << "</td><td class=\"s\">";
  separator = {};
  if (summary.dataset_missing) {
    out << "data set missing";
    separator = "; ";
  }
  for (const std::string& code : summary.faults) {
    out << separator << "<span title=\"" << code << "\">" << fault_words(code) << "</span>";
    separator = "; ";
  }
  out << "</td><td>";
  if (summary.atom_count() > 0) {
    const std::string coordinates = coordinate_file_name(molecule);
    out << "<a href=\"";
    write_molecule_file_address(out, coordinates);
    out << "\">";
    write_markup_text(out, std::string_view(coordinates).substr(coordinates.find('/') + 1));
    out << "</a>";
  }
  out << "</td></tr>\n";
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
      << "</span></p>\n<table id=\"molecules\">\n<thead><tr><th data-sort=\"number\">No.</th>"
         "<th>Picture</th><th data-sort=\"text\">Species</th><th data-sort=\"text\">Formula</th>"
         "<th data-sort=\"text\">Geometry formula</th><th data-sort=\"number\">Atoms</th>"
         "<th data-sort=\"text\">Elements</th><th data-sort=\"text\">References</th>"
         "<th data-sort=\"text\">State</th><th data-sort=\"text\">Coordinates</th></tr></thead>\n<tbody>\n";
  for (int i = 1; i <= site.table.count(); ++i)
    write_row(out, site.table.slot(i), i, summaries[static_cast<std::size_t>(i - 1)]);
  out << "</tbody>\n</table>\n" << page_script << "</body>\n</html>\n";
}

}  // namespace molsite
