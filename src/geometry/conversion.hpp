// Turns the geometry as read (atoms given by internal coordinates relative to earlier atoms,
// or by Cartesian coordinates) into Cartesian positions of every atom, then drops the dummy
// atoms from the Cartesian list.
#pragma once

#include "geometry/workspace.hpp"

namespace molsite {

/// Fills cartesian_coords (Å) from input_coords, NA, NB, NC of atoms 1..atom_count; at the end
/// columns 1, 2, ... hold the atoms that are not dummy atoms, in order. Repairs the dihedral
/// reference of atoms on a straight bond angle (NC and dihedral rewritten, position kept).
/// Coincident atoms: report and table listing on ws.listing (after the listing's lasting
/// steps, see prepare_listing), then it returns at once.
void internal_to_cartesian(Workspace& ws);

}  // namespace molsite
