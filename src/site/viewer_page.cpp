// The viewer page of one molecule: the JSmol viewer and its start-up script, the links to the
// neighbouring molecules and back to the index, where the geometry comes from, the author's
// notes, the table of the molecules around this one and the molecule's references.
#include "site/viewer_page.hpp"

#include <algorithm>
#include <string>
#include <string_view>

#include "common/fields.hpp"
#include "common/line_reader.hpp"
#include "common/settings.hpp"
#include "common/text.hpp"

namespace molsite {
namespace {

// Lines of the page head between the page's title and its heading. The viewer's start-up
// script is one JavaScript string continued over several lines by the backslash at their ends.
constexpr std::string_view script_opening =
    "<meta charset=\"utf-8\"> <script type=\"text/javascript\" src=\"../../jsmol/JSmol.min.js\"></script>\n"
    "<script type=\"text/javascript\"> \n"
    "$(document).ready(function() {Info = {\n"
    "width: 500, \n"
    "height: 500, \n"
    "color: \"0x000000\", \n"
    "disableInitialConsole: true, \n"
    "addSelectionOptions: false, \n"
    "j2sPath: \"../../jsmol/j2s\",\n"
    "jarPath: \"../../jsmol/java\",\n"
    "use: \"HTML5\", script: \n"
    "\"load \t\\\n";

constexpr std::string_view script_closing =
    "; \\\n"
    "\tset measurementUnits ANGSTROMS; \\\n"
    "\thBonds calculate; \\\n"
    "\tconnect 0.8  1.5 (hydrogen) (phosphorus) create; \\\n"
    "\tset zoomLarge false;\"\n"
    "} \n"
    "$(\"#mydiv\").html(Jmol.getAppletHtml(\"jmolApplet0\",Info))}); \n"
    "</script>\n"
    "</head>\n"
    "<body>\n";

constexpr std::string_view table_opening =
    "<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\" style=\"border-collapse: collapse\" "
    "bordercolor=\"#111111\" width=800><tr>\n"
    " <TD><h3 align=\"left\">\n"
    " <span id=mydiv></span><a href=\"javascript:Jmol.script(jmolApplet0)\"></a></h3>\n"
    "\n";

// The list number n as the pages show it: "&nbsp;" padding, then n right-aligned in five columns.
void write_list_number(std::ostream& page, int n) {
  page << nbsp_pad(n) << int_field(n, 5);
}

// The first 20 characters of a formula, blank-padded to exactly 20, so the formula column
// of the neighbour table keeps its width.
void write_formula20(std::ostream& page, std::string_view formula) {
  constexpr int width = 20;
  std::string_view shown = cut(formula, width);
  page << shown << blanks(width - static_cast<int>(shown.size()));
}

// Where the geometry comes from: a published geometry for the water dimer and the benchmark
// database for the rest of an interaction list; otherwise a PM7 prediction unless the species
// is marked as an experimental geometry.
void write_source_note(std::ostream& page, const SiteList& site, const Molecule& molecule) {
  if (site.interaction_list) {
    if (contains(molecule.dataset_name, "water dimer")) {
      page << "<B>Geometry from " << water_dimer_citation << "</B><BR>\n";
    } else {
      page << "<B>Geometry from the BEGDB - the Benchmark Energy and Geometry Database</B><BR>\n";
    }
  } else if (!contains(molecule.species, "(Geo)")) {
    page << "<B>Geometry predicted using PM7</B><BR>\n";
  }
}

// The author's notes: every line ends with a line break, except the lines of a preformatted
// block, which the browser already shows line by line. The line that closes the block gets one.
void write_notes(std::ostream& page, std::istream& notes) {
  std::string line;
  bool inside_pre = false;
  while (read_line(notes, line, 120) == LineRead::ok) {
    if (contains(line, "<PRE>")) inside_pre = true;
    if (contains(line, "</PRE>")) inside_pre = false;
    page << trimmed(line);
    if (!inside_pre) page << "<BR>";
    page << '\n';
  }
}

}  // namespace

void write_viewer_opening(std::ostream& page, const SiteList& site, int i, std::istream* notes) {
  const MoleculeTable& table = site.table;
  const Molecule& molecule = table.slot(i);
  std::string_view stem = trimmed(molecule.page_stem);

  page << "<!DOCTYPE html>\n <HTML>\n";
  for (const std::string& head_line : site.page_head_lines)
    page << trimmed(head_line) << '\n';
  page << "<H3>\n <html><title>" << stem << "</title> <head>\n";
  page << script_opening << molecule_file_name(molecule, MoleculeFile::coordinates) << script_closing;

  write_list_number(page, i);
  page << ' ' << trimmed(molecule.species) << '\n';
  page << "  </H3>\n";
  page << "  <a href=\"" << molecule_file_name(table.slot(i - 1), MoleculeFile::page) << "\"> \n";
  page << " (Previous)</a> &nbsp;&nbsp;&nbsp;\n";
  page << " <a href=\"../" << index_page_name(trimmed(site.list_name)) << "#\n";
  page << stem << "\">\n";
  page << " (Back)</a>  &nbsp;&nbsp;&nbsp;\n";
  page << "  <a href=\"" << molecule_file_name(table.slot(i + 1), MoleculeFile::page) << "\"> \n";
  page << " (Next)</a> &nbsp; &nbsp; &nbsp; &nbsp; \n";
  page << '\n';

  write_source_note(page, site, molecule);
  if (notes != nullptr) write_notes(page, *notes);
  page << table_opening;
}

void write_viewer_neighbours(std::ostream& page, const SiteList& site, int i) {
  const MoleculeTable& table = site.table;

  int longest = 0;
  for (int m = i - neighbour_reach; m <= i + neighbour_reach; ++m)
    longest = std::max(longest, trimmed_length(table.slot(m).species));
  // The table width is written with exactly four digits, leading zeros included.
  std::string width = to_string(int_field(300 + 10 * longest, 4));
  std::replace(width.begin(), width.end(), ' ', '0');

  page << "</td><td>  &nbsp;  &nbsp; </td><td width=450>\n";
  page << "<font face=\"Courier New\"><P ALIGN=\"LEFT\"><LEFT><TABLE CELLSPACING=0 BORDER=0 CELLPADDING=0 "
          "WIDTH="
       << width << ">  <TR>  <TD>  &nbsp; &nbsp; #&nbsp; </TD><TD> Species </TD><TD>  Formula  </TR>\n";

  for (int m = i - neighbour_reach; m <= i + neighbour_reach; ++m) {
    const Molecule& neighbour = table.slot(m);
    std::string_view species = trimmed(neighbour.species);
    page << "<TR>  <TD>";
    write_list_number(page, table.number(m));
    if (m == i) {
      page << " </TD><TD> " << species << "</TD><TD> ";
      write_formula20(page, neighbour.formula);
      page << " </TD><TD></TR>\n";
    } else {
      page << " </TD><TD><a href=\"" << molecule_file_name(neighbour, MoleculeFile::page) << "\">" << species
           << "</a></TD><TD>";
      write_formula20(page, neighbour.formula);
      page << "</TD><TD></TR>\n";
    }
  }
  page << "</TABLE></LEFT><p></td></tr></table><BR></EMBED>\n";

  for (const std::string& reference : table.slot(i).reference_lines) {
    if (is_blank(reference)) break;
    page << trimmed(reference) << "<BR>\n";
  }
}

void write_viewer_closing(std::ostream& page) {
  page << "<BR></HTML>\n";
}

}  // namespace molsite
