// Writing imported structures for molsite: the data set (keyword line, two title lines and the
// Cartesian geometry in the layout molsite reads), and the molecule list "files.txt" (its head
// blocks and one record per structure).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace molsite {

/// One atom as a structure file gives it.
struct ImportedAtom {
  int atomic_number = 0;             ///< 1..118 for a chemical element; 0 for a dummy or unknown atom
  int mass_number = 0;               ///< of a given isotope; 0 for the natural mix
  double x = 0.0, y = 0.0, z = 0.0;  ///< position in Å
};

/// An atom whose element molsite does not know.
struct UnknownElement {
  std::size_t atom = 0;  ///< its number in the structure, from 1
  std::string symbol;    ///< as the file writes it (or the element's symbol, beyond Bk)
};

/// One structure of a structure file, atoms in the file's order.
struct ImportedStructure {
  std::string title;  ///< the structure's own title; empty when it has none
  std::vector<ImportedAtom> atoms;
  int dimension = 3;           ///< 3 for positions in space, 2 for a drawing, 0 for none
  int implicit_hydrogens = 0;  ///< hydrogen atoms the file leaves without a position
  /// The first atom of an element molsite does not know (a symbol that names no element and no
  /// dummy atom, or an element beyond Bk): such a structure is not imported.
  std::optional<UnknownElement> unknown_element;
  /// For a structure of more than max_geometry_atoms atoms, which is not imported: how many it
  /// has. Its atoms are then neither kept nor looked at (`atoms` is empty).
  std::size_t oversized_atom_count = 0;
};

/// Most atoms molsite reads in one geometry.
inline constexpr std::size_t max_geometry_atoms = 1000;
/// Data-set lines beyond this many characters are cut by molsite.
inline constexpr std::size_t max_dataset_line = 120;

/// Why molsite cannot show the structure as it is (no atoms, an element beyond those molsite
/// knows, no coordinates for several atoms, a coordinate that is not a number, infinite or beyond
/// the coordinate file's fields), or nullopt when it can. A dummy atom alone counts as no atom.
std::optional<std::string> unusable_structure(const ImportedStructure& structure);

/// The element numbers of the atoms as molsite's geometry store will hold them (a dummy atom is
/// 99), for the formula of the structure.
std::vector<int> store_element_numbers(const ImportedStructure& structure);

/// The text as one line of a data set or of files.txt: line ends, tabs and other control
/// characters become blanks, outer blanks are dropped, and it is cut to `width` bytes without
/// splitting a UTF-8 character.
std::string one_line(std::string_view text, std::size_t width);

/// A coordinate in Å as written into a data set: the shortest decimal text that reads back as
/// the same number, always with a decimal point ("2.0", so that no field is taken for a
/// connectivity shorthand), and "0.0" below 1e-10 Å.
std::string coordinate_text(double value);

/// Writes the data set of a structure: the keyword line, the title, the second title and one
/// line per atom (symbol, then x, y, z in Å each followed by the flag 1), ending with a blank
/// line. molsite shows the title line on the viewer page as HTML, and a title from someone
/// else's file is text, never markup: it is written as species_text() writes it, "&", "<", ">"
/// and double quotes as character references, cut to 120 bytes without splitting one. (The
/// second title molsite shows as text.) A line that would begin with "*" (a comment) gets a
/// blank in front. Deuterium and tritium are written D and T, other isotopes with their mass
/// number after the symbol (C13), and dummy atoms X.
void write_dataset(std::ostream& out, const ImportedStructure& structure, std::string_view keywords,
                   std::string_view title, std::string_view second_title);

/// The species line of a record for a title. The pages show the species as HTML, and a title
/// from someone else's file is text, never markup: "&", "<", ">" and double quotes are written as
/// character references (&amp; &lt; &gt; &quot;), so that the pages show the title as written.
/// On one line of at most 340 bytes (no reference cut), with a blank in front when it would
/// begin with "REF:" (a reference line).
std::string species_text(std::string_view title);

/// The head blocks of a new molecule list: a heading, a link to the catalogue of the list
/// "molecules" (molsite writes it beside the index page as molecules_catalogue.html), the
/// opening of the table of entries, "++++", a style line for the viewer pages, "++++".
std::string_view default_list_head();

/// The formula line of a record: the formula, or when it is longer than the 120 characters
/// molsite reads, its first 117 characters and "...", which molsite does not take for a formula
/// to check.
std::string list_formula(std::string_view formula);

/// Writes one record of a molecule list: formula, data-set name, species.
void write_list_record(std::ostream& out, std::string_view formula, std::string_view dataset_name,
                       std::string_view species);

/// What a molecule list holds, for an import that appends records to it.
struct ListedRecords {
  std::vector<std::string> names;  ///< the data-set names of its records, in order
  /// Length of the text up to the line end of its last complete record (of its page head block
  /// when it has no record).
  std::size_t end = 0;
  /// Lines other than blank ones follow the last complete record: a record cut short, which
  /// would swallow the first lines of any record appended.
  bool ends_inside_record = false;
};

/// Reads a molecule list as molsite reads it (transition states included), or nullopt when it
/// cannot take records: its first line holds "++++", or the index head block does not end within
/// 1000 lines, or the page head block not within the next 100 lines.
std::optional<ListedRecords> read_listed_records(std::string_view list);

}  // namespace molsite
