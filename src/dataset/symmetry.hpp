// Reads the symmetry block that may follow the geometry block: relations that make a
// coordinate of one atom follow a coordinate of a reference atom. Also holds what each of the
// 19 symmetry functions means, for a reference atom given by internal or Cartesian coordinates.
#pragma once

#include <array>
#include <string_view>

#include "geometry/workspace.hpp"

namespace molsite {

inline constexpr int symmetry_function_count = 19;
inline constexpr int symmetry_text_width = 60;  ///< each description: one blank, text, blanks

/// Meaning of symmetry functions 1..19 (entry function - 1) for a reference atom given by
/// internal coordinates. Function 18 is rejected for such atoms.
inline constexpr std::array<std::string_view, symmetry_function_count> internal_symmetry_functions = {
    " BOND LENGTH    IS SET EQUAL TO THE REFERENCE BOND LENGTH   ",
    " BOND ANGLE     IS SET EQUAL TO THE REFERENCE BOND ANGLE    ",
    " DIHEDRAL ANGLE IS SET EQUAL TO THE REFERENCE DIHEDRAL ANGLE",
    " DIHEDRAL ANGLE VARIES AS  90 DEGREES - REFERENCE DIHEDRAL  ",
    " DIHEDRAL ANGLE VARIES AS  90 DEGREES + REFERENCE DIHEDRAL  ",
    " DIHEDRAL ANGLE VARIES AS 120 DEGREES - REFERENCE DIHEDRAL  ",
    " DIHEDRAL ANGLE VARIES AS 120 DEGREES + REFERENCE DIHEDRAL  ",
    " DIHEDRAL ANGLE VARIES AS 180 DEGREES - REFERENCE DIHEDRAL  ",
    " DIHEDRAL ANGLE VARIES AS 180 DEGREES + REFERENCE DIHEDRAL  ",
    " DIHEDRAL ANGLE VARIES AS 240 DEGREES - REFERENCE DIHEDRAL  ",
    " DIHEDRAL ANGLE VARIES AS 240 DEGREES + REFERENCE DIHEDRAL  ",
    " DIHEDRAL ANGLE VARIES AS 270 DEGREES - REFERENCE DIHEDRAL  ",
    " DIHEDRAL ANGLE VARIES AS 270 DEGREES + REFERENCE DIHEDRAL  ",
    " DIHEDRAL ANGLE VARIES AS - REFERENCE DIHEDRAL              ",
    " BOND LENGTH VARIES AS HALF THE REFERENCE BOND LENGTH       ",
    " BOND ANGLE VARIES AS HALF THE REFERENCE BOND ANGLE         ",
    " BOND ANGLE VARIES AS 180 DEGREES - REFERENCE BOND ANGLE    ",
    " DO NOT USE - USE SYMMETY FUNCTION 19 INSTEAD               ",
    " BOND LENGTH IS A MULTIPLE OF THE REFERENCE BOND LENGTH     ",
};

/// Meaning of symmetry functions 1..19 (entry function - 1) for a reference atom given by
/// Cartesian coordinates. Function 19 is rejected for such atoms.
inline constexpr std::array<std::string_view, symmetry_function_count> cartesian_symmetry_functions = {
    " X COORDINATE IS SET EQUAL TO   THE REFERENCE X COORDINATE  ",
    " Y COORDINATE IS SET EQUAL TO   THE REFERENCE Y COORDINATE  ",
    " Z COORDINATE IS SET EQUAL TO   THE REFERENCE Z COORDINATE  ",
    " X COORDINATE IS SET EQUAL TO - THE REFERENCE X COORDINATE  ",
    " Y COORDINATE IS SET EQUAL TO - THE REFERENCE Y COORDINATE  ",
    " Z COORDINATE IS SET EQUAL TO - THE REFERENCE Z COORDINATE  ",
    " X COORDINATE IS SET EQUAL TO   THE REFERENCE Y COORDINATE  ",
    " Y COORDINATE IS SET EQUAL TO   THE REFERENCE Z COORDINATE  ",
    " Z COORDINATE IS SET EQUAL TO   THE REFERENCE X COORDINATE  ",
    " X COORDINATE IS SET EQUAL TO - THE REFERENCE Y COORDINATE  ",
    " Y COORDINATE IS SET EQUAL TO - THE REFERENCE Z COORDINATE  ",
    " Z COORDINATE IS SET EQUAL TO - THE REFERENCE X COORDINATE  ",
    " X COORDINATE IS SET EQUAL TO   THE REFERENCE Z COORDINATE  ",
    " Y COORDINATE IS SET EQUAL TO   THE REFERENCE X COORDINATE  ",
    " Z COORDINATE IS SET EQUAL TO   THE REFERENCE Y COORDINATE  ",
    " X COORDINATE IS SET EQUAL TO - THE REFERENCE Z COORDINATE  ",
    " Y COORDINATE IS SET EQUAL TO - THE REFERENCE X COORDINATE  ",
    " Z COORDINATE IS SET EQUAL TO - THE REFERENCE Y COORDINATE  ",
    " NOT USED                                                   ",
};

namespace symmetry_detail {
constexpr bool well_formed(const std::array<std::string_view, symmetry_function_count>& table) {
  for (std::string_view text : table)
    if (text.size() != symmetry_text_width || text[0] != ' ' || text[1] == ' ') return false;
  return true;
}
}  // namespace symmetry_detail

static_assert(symmetry_detail::well_formed(internal_symmetry_functions));
static_assert(symmetry_detail::well_formed(cartesian_symmetry_functions));

/// Reads relation lines from ws.dataset into the symmetry tables of ws.geometry (sym_count
/// starts at 0); the block ends at an empty line, a relation whose third number is 0, or the
/// end of the data set. Writes the function-18 / function-19 fault lines and the finishing
/// empty line on ws.listing. Changes no coordinate.
void read_symmetry_data(Workspace& ws);

}  // namespace molsite
