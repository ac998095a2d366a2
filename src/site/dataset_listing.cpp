// The end of a viewer page: the data set's keyword and title lines (cleaned), its geometry in
// data-set layout, and the coordinate file (.xyz) that the page's viewer loads.
#include "site/dataset_listing.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "common/line_reader.hpp"
#include "common/settings.hpp"
#include "common/text.hpp"
#include "dataset/reader.hpp"
#include "dataset/symmetry.hpp"
#include "dataset/text_utils.hpp"
#include "geometry/conversion.hpp"
#include "geometry/listing.hpp"
#include "site/coordinate_file.hpp"

namespace molsite {
namespace {

constexpr std::size_t dataset_line_cut = 120;  // characters kept of every data-set line read here
constexpr std::size_t title_cut = 240;         // characters kept of an escaped title line

// Blanks `count` characters of `line` from 0-based `from`; characters beyond the line's end are
// blanks already.
void blank(std::string& line, std::size_t from, std::size_t count) {
  for (std::size_t k = from; k < from + count && k < line.size(); ++k)
    line[k] = ' ';
}

// Rewinds the data set to its first line (also after it has been read to its end).
void rewind(std::istream& dataset) {
  dataset.clear();
  dataset.seekg(0);
}

// True when the third line of the data set (or the last of a shorter one) names the
// crystallographic data centre: such a structure is not listed.
bool names_data_centre(std::istream& dataset, std::string& line) {
  rewind(dataset);
  for (int k = 0; k < 3; ++k)
    read_line(dataset, line, dataset_line_cut);
  upper_case_letters(line, line.size());
  bool found = contains(line, "CCDC");
  rewind(dataset);
  return found;
}

// A title line for the page: "<" and ">" become "&lt" and "&gt" (no semicolon, as the pages
// have always shown them), the result cut to 240 characters and trimmed.
void escape_title(std::string_view line, std::string& out) {
  out.clear();
  for (char c : trimmed(line)) {
    if (c == '<')
      out.append("&lt");
    else if (c == '>')
      out.append("&gt");
    else
      out.push_back(c);
  }
  if (out.size() > title_cut) out.resize(title_cut);
  out.resize(static_cast<std::size_t>(trimmed_length(out)));
}

// Reads the next line that is not a comment ("*" in column 1) into `line`. At the end of the
// file `line` keeps the text of the last line read. Returns false when the last read failed.
bool read_listed_line(std::istream& dataset, std::string& line) {
  if (read_line(dataset, line, dataset_line_cut) != LineRead::ok) return false;
  while (!line.empty() && line.front() == '*')
    if (read_line(dataset, line, dataset_line_cut) != LineRead::ok) return false;
  return true;
}

// Appends every coordinate flagged for optimisation to the list, atom by atom and coordinate
// by coordinate, after the entries already there.
void collect_coordinates_to_optimise(Geometry& geometry) {
  for (int a : geometry.atoms()) {
    const std::array<int, 3>& flags = geometry.opt_flags[a];
    for (int k = 1; k <= 3; ++k) {
      if (flags[static_cast<std::size_t>(k - 1)] <= 0) continue;
      const int entry = geometry.opt_coord_count() + 1;
      if (entry > geometry.coordinate_capacity()) return;
      geometry.set_opt_coord_count(entry);
      geometry.opt_coord_list[entry] = {a, k};
    }
  }
}

}  // namespace

void clean_keyword_line(std::string& line) {
  std::size_t length = static_cast<std::size_t>(trimmed_length(line));
  // The region is the line and one blank after it, so that texts ending in a blank ("H= ")
  // are found at the end of the line too.
  line.resize(length + 1, ' ');
  upper_case_letters(line, line.size());

  std::size_t at = line.find("EXTERNAL");
  if (at != std::string::npos) {
    std::size_t end = line.find(' ', at);  // the region's last character is a blank
    blank(line, at, end - at + 1);
  }
  struct Removal {
    std::string_view text;
    std::size_t count;
  };
  static constexpr Removal removals[] = {{"OLDENS", 7}, {"DENOUT", 7}, {"RESTART", 7}, {"DEBUG", 5},
                                         {" PL", 3},    {" XYZ", 4},   {"H= ", 12}};
  for (const Removal& removal : removals) {
    at = line.find(removal.text);
    if (at != std::string::npos) blank(line, at, removal.count);
  }

  // Squeeze: a blank followed by a blank is dropped, so every run of blanks (a leading one
  // too) becomes one blank and none is left at the end.
  std::size_t kept = 0;
  for (std::size_t k = 0; k < length; ++k)
    if (line[k] != ' ' || line[k + 1] != ' ') line[kept++] = line[k];
  line.resize(kept);
}

ListedGeometry write_dataset_listing(Workspace& ws, std::ostream& coordinates) {
  Geometry& geometry = ws.geometry;
  // The work line starts empty for every data set, so that nothing of an earlier molecule's
  // files reaches the keywords, the listing or the data-centre test.
  std::string line;
  bool show_dataset = !names_data_centre(ws.dataset, line);

  if (show_dataset) ws.listing << "<PRE>  \n";
  std::string escaped;
  for (int g = 1; g <= 3; ++g) {
    bool read = read_listed_line(ws.dataset, line);
    if (g == 1) {
      clean_keyword_line(line);
      ws.keywords = line;
      upper_case_line(ws.keywords, trimmed_length(ws.keywords));
      ws.keywords.push_back(' ');
    }
    if (!read) break;
    if (g == 3) {
      escape_title(line, escaped);
      if (show_dataset) ws.listing << escaped << '\n';
    } else if (show_dataset) {
      ws.listing << trimmed(line) << '\n';
    }
  }

  // Symmetry relations of an earlier molecule must not show in this molecule's fault reports.
  geometry.set_sym_count(0);
  geometry.set_opt_coord_count(0);
  const GeometryRead read = READMO(ws);
  // The report of a fault that ends the run is the end of the page: nothing is listed after it,
  // and the coordinate file stays empty.
  if (read.ends_run) return {.ends_run = true};
  ListedGeometry listed{.outcome = read.outcome};
  const ReadOutcome outcome = listed.outcome;

  if (outcome == ReadOutcome::geometry && geometry.atom_count() >= 1 && geometry.real_atom_count() >= 1) {
    if (contains(ws.keywords, " SYM"))
      read_symmetry_data(ws);
    else
      geometry.set_sym_count(0);
    // The completion has converted a geometry that passed its checks. Where that placed every
    // atom as given, its positions stand (converting again would give them bit for bit);
    // otherwise this places the atoms again from the same data (a dihedral that the repair
    // rewrote included). For a geometry whose fault skipped the completion (too many atoms, an
    // unclosed parenthesis, a label above 38 characters, flag letters, a translation vector
    // before an atom) it is the only conversion: without it the coordinate file would show what
    // an earlier molecule left.
    if (read.positions != CompletedPositions::stand) internal_to_cartesian(ws);
    collect_coordinates_to_optimise(geometry);
    // The coordinate file takes every atom read, before preparing the listing lowers the
    // store's atom count (" 0SCF" with " COORD" lists only the atoms that are not dummy atoms).
    listed.atoms_read = geometry.atom_count();
    write_coordinate_file(geometry, listed.atoms_read, coordinates);
    if (show_dataset) {
      prepare_listing(geometry, ws.keywords);
      list_geometry(geometry, ws.keywords, ListingForm::dataset, ws.listing);
    }
  }

  if (show_dataset) {
    ws.listing << "</PRE>\n";
  } else {
    ws.listing << " For X-Ray structure, contact the CCDC: <a href=\"" << ccdc_link << "\">" << ccdc_link
               << "</a><BR>\n";
  }
  return listed;
}

}  // namespace molsite
