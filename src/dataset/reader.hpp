// Reads the geometry block of a data set, one atom per line, into the geometry store, then
// completes it (connectivity of the first atoms, checks, conversion, Cartesian requests).
#pragma once

#include "geometry/workspace.hpp"

namespace molsite {

/// atom_count after READMO when the flag fields began with letters and every coordinate from
/// atom 2 on is a whole number: the block is not a geometry.
inline constexpr int not_a_geometry = -1;
/// atom_count after READMO when the flag fields began with letters on a line holding a
/// protein-data-bank record word.
inline constexpr int protein_data_bank_records = -2;

/// Reads the geometry block from ws.dataset (positioned after the keyword and title lines)
/// into ws.geometry. The outcome is in atom_count and real_atom_count; faults are reported on
/// ws.listing. Throws RunEnded(1) on the two faults that end the run.
void READMO(Workspace& ws);

}  // namespace molsite
