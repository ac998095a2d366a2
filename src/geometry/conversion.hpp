// Turns the geometry as read (atoms given by internal coordinates relative to earlier atoms,
// or by Cartesian coordinates) into Cartesian positions of every atom, then drops the dummy
// atoms from the Cartesian list.
#pragma once

#include "geometry/workspace.hpp"

namespace molsite {

/// How a conversion went.
enum class Placement {
  as_given,            ///< every atom placed from its values and connectivity as they stand
  dihedral_rewritten,  ///< placed, and the dihedral reference of some atom rewritten
  stopped,             ///< coincident atoms reported; later atoms not placed
};

/// Fills cartesian_coords (Å) from input_coords, NA, NB, NC of atoms 1..atom_count; at the end
/// columns 1, 2, ... hold the atoms that are not dummy atoms, in order. Repairs the dihedral
/// reference of atoms on a straight bond angle (NC and dihedral rewritten, position kept).
/// Coincident atoms: report and table listing on ws.listing (after the listing's lasting
/// steps, see prepare_listing), then it returns at once.
/// The positions depend on nothing but the atoms' values, connectivity, elements and count:
/// converting again after `Placement::as_given`, with none of them changed, gives the same
/// positions bit for bit. After a rewritten dihedral it gives positions that may differ in the
/// last places.
Placement internal_to_cartesian(Workspace& ws);

}  // namespace molsite
