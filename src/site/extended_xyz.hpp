// One extended-XYZ file of all the molecules of a collection, for the archive: a frame per
// molecule with atoms, its comment line holding the molecule's number, name, formula, point
// group, molar mass and monoisotopic mass as key=value pairs (which ASE reads into a frame's info; Open Babel
// and every plain XYZ reader take the line as a title), and its atoms as the molecule's coordinate file gives
// them.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace molsite {

/// One molecule of the file.
struct XyzMolecule {
  int number = 0;                             ///< its number in the list, 1-based
  std::string name{};                         ///< its name as the list gives it (the species text)
  std::string formula{};                      ///< the Hill formula of its atoms, "H2O"
  std::optional<std::string> point_group{};   ///< "C2v", when known
  std::optional<double> mass{};               ///< molar mass in g/mol, when known
  std::optional<double> monoisotopic_mass{};  ///< in u, when known
  std::string_view coordinates{};             ///< its coordinate file (.xyz) as written
};

/// Writes the molecule's frame: the number of its atoms, the comment line
///   number=1 name="Water" formula="H2O" point_group="C2v" mass=18.015 monoisotopic_mass=18.010565
///   Properties=species:S:1:pos:R:3
/// (on one line; texts in double quotes with '"' and "\" escaped by "\", control characters as
/// blanks; point_group and the masses only when known) and the atom lines of its coordinate file, as they
/// are, that name an element (1 to 97) and three numbers: pseudo-atoms such as translation
/// vectors are left out, for a reader of XYZ files takes every line for an atom. Returns false,
/// writing nothing, when no atom is left.
bool write_extended_xyz_frame(std::ostream& out, const XyzMolecule& molecule);

/// Writes the frames of the molecules in the order given; returns how many were written.
int write_extended_xyz(std::ostream& out, std::span<const XyzMolecule> molecules);

}  // namespace molsite
