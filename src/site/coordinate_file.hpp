// The coordinate file (.xyz) of a molecule, which its viewer page loads: the count line, a line
// of one blank, then each atom that is not a dummy atom with its symbol and Cartesian position.
#pragma once

#include <ostream>

#include "geometry/geometry.hpp"

namespace molsite {

/// Writes the coordinate file of the converted geometry: the atom count in 5 columns, a line of
/// one blank, then per atom that is not a dummy atom (taken over atoms 1..atoms_read, in order;
/// `atoms_read` is at most the store's atom count)
/// its own printing symbol and x, y, z in Å from cartesian_coords, 12 columns with 5 decimals
/// each. At most real_atom_count atoms are written; an atom without an element is left out.
void write_coordinate_file(const Geometry& geometry, int atoms_read, std::ostream& out);

}  // namespace molsite
