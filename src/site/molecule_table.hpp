// The molecules of one list as the control file gives them, and every name of their files: the
// site's folders, each molecule's page, coordinate file, coordinate script and thumbnail, its
// notes file and its data set, all derived from the data-set name here and nowhere else. Slots
// outside 1..count wrap around the list, so that the first molecule's "previous" is the last one
// and the neighbour table can look ten molecules either way.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "site/collection.hpp"
#include "site/molecule_files.hpp"

namespace molsite {

/// At most this many molecules fit the table (ten wrap-around slots on either side).
inline constexpr int max_molecules = 9989;

struct Molecule {
  std::string formula;       ///< first 120 characters of the record's first line, trimmed
  std::string dataset_name;  ///< first 120 characters of its second line, trimmed (see reader)
  std::string species;       ///< species line after its treatment, trimmed
  std::string species_line;  ///< species line as written, trimmed: the catalogue shows its plain text
  std::array<std::string, 4> reference_lines;  ///< text after "REF:", trimmed; empty = none
  std::string page_stem;                       ///< name of the viewer page without "_jmol.html", trimmed
  bool name_cut = false;                       ///< the data-set name was longer than its 120 characters
  bool page_stem_cut = false;                  ///< the page stem was longer than its 240 characters
};

class MoleculeTable {
 public:
  std::vector<Molecule> molecules;  ///< molecule k (1-based) at index k - 1

  int count() const { return static_cast<int>(molecules.size()); }
  /// Number (1..count) of the molecule that slot m stands for; any m, true wrap-around.
  int number(int m) const {
    int n = count();
    int r = (m - 1) % n;
    return (r < 0 ? r + n : r) + 1;
  }
  /// The molecule that slot m stands for (count must be at least 1).
  const Molecule& slot(int m) const { return molecules[static_cast<std::size_t>(number(m) - 1)]; }
};

/// What the command line, the control file and collection.toml tell the page writers about the
/// whole site.
struct SiteList {
  std::string list_name;                      ///< first argument after the extension rule, trimmed
  std::string dataset_folder;                 ///< second argument, trimmed; empty when absent
  bool interaction_list = false;              ///< the list name as written contains "Interm"
  bool transition_list = false;               ///< the upper-cased list name contains "TRANSITION"
  std::vector<std::string> index_head_lines;  ///< trimmed, fewer than 1000
  std::vector<std::string> page_head_lines;   ///< trimmed, at most 100
  MoleculeTable table;
  /// The collection's metadata, when the working folder has a collection.toml: the catalogue
  /// shows it, LIST.json and the archive hold it. No molecule's file depends on it.
  std::optional<Collection> collection;
  bool with_archive = false;  ///< the site has its archive LIST.zip (--archive), which the metadata names
};

/// How many "&nbsp;" go before a number n written right-aligned in five columns, so that the
/// numbers of a column line up on a page: 4 below 10, 3 below 100, 2 below 1000, otherwise 1.
inline int nbsp_count(int n) {
  return n < 10 ? 4 : n < 100 ? 3 : n < 1000 ? 2 : 1;
}

/// The run of nbsp_count(n) copies of "&nbsp;" put before the five-column number n.
inline std::string_view nbsp_pad(int n) {
  constexpr std::string_view run = "&nbsp;&nbsp;&nbsp;&nbsp;";
  return run.substr(0, 6 * static_cast<std::size_t>(nbsp_count(n)));
}

/// Page stem of a trimmed data-set name: "+" becomes "plus", "[" "(", "]" ")"; every character
/// that would break a file name, a link or the viewer's script becomes "_": "/" and "\\" (no
/// page outside the output folder), control characters and NUL, '"', "'", "#", "?", "%", "<"
/// and ">". Cut at 240 characters and trimmed again, so that the page's name and every link to
/// it agree; `was_cut`, when given, tells whether it was cut.
std::string make_page_stem(std::string_view dataset_name, bool* was_cut = nullptr);
/// Coordinate-file stem: blanks, commas, "(", ")" and apostrophes of the page stem become "_".
std::string coordinate_stem(std::string_view page_stem);
/// Notes-file stem: blanks of the trimmed data-set name become "_".
std::string notes_stem(std::string_view dataset_name);

/// The folder of the site, seen from the working folder; the index page, the catalogue and the
/// viewer kit's folder ("../jsmol/") are beside each other there.
inline constexpr std::string_view site_folder = "../HTML Files/";
/// The folder of the molecules' files, seen from the site's folder (and the index page).
inline constexpr std::string_view molecules_folder_name = "data_molecules/";
/// The folder of the molecules' files, seen from the working folder.
inline constexpr std::string_view page_folder = "../HTML Files/data_molecules/";
static_assert(page_folder.starts_with(site_folder) &&
              page_folder.substr(site_folder.size()) == molecules_folder_name);

/// The name of a molecule's file in the page folder: "STEM_jmol.html" for the viewer page,
/// "CSTEM.xyz" for the coordinate file, "CSTEM.xyz.js" for its script and "CSTEM.svg" for the
/// thumbnail (STEM the page stem, CSTEM the coordinate stem). Pages link to each other and load
/// their coordinate file by these names.
std::string molecule_file_name(const Molecule& molecule, MoleculeFile file);
/// Where a molecule's file goes, seen from the working folder: the page folder and its name.
std::string molecule_file_path(const Molecule& molecule, MoleculeFile file);
/// The molecule's notes file, in the working folder: the notes stem and ".txt".
std::string notes_path(const Molecule& molecule);
/// The molecule's data set: the site's data-set folder, "/", the data-set name as written and
/// ".kvi".
std::string dataset_path(const SiteList& site, const Molecule& molecule);

/// The index page of list `list_name`: "LIST.html" in the site's folder, and seen from the
/// working folder.
std::string index_page_name(std::string_view list_name);
std::string index_page_path(std::string_view list_name);

/// Names of the site's files, relative to the folder of the index page.
std::string catalogue_page_name(std::string_view list_name);  ///< "LIST_catalogue.html"
std::string catalogue_data_name(std::string_view list_name);  ///< "LIST.json"
std::string archive_name(std::string_view list_name);         ///< "LIST.zip"
std::string quality_report_name(std::string_view list_name);  ///< "LIST_report.html"
/// The list of the site's pages for a crawler, beside the index page (with a collection's url).
inline constexpr std::string_view sitemap_name = "sitemap.xml";
std::string viewer_page_name(const Molecule& molecule);      ///< "data_molecules/STEM_jmol.html"
std::string coordinate_file_name(const Molecule& molecule);  ///< "data_molecules/CSTEM.xyz"
std::string thumbnail_name(const Molecule& molecule);        ///< "data_molecules/CSTEM.svg"

}  // namespace molsite
