// Completes a geometry that was read to the end of its block: connectivity of the first atoms,
// the checks of every atom, the conversion to Cartesian coordinates and the Cartesian form
// that some keywords ask for.
#pragma once

#include "geometry/workspace.hpp"

namespace molsite {

/// Whether the Cartesian positions that the completion left in the store stand for its atoms.
enum class CompletedPositions {
  /// The conversion placed every atom as given and nothing changed the atoms after it: a
  /// conversion of the atoms as they stand gives these positions bit for bit.
  stand,
  /// A fault stopped the completion, the conversion rewrote a dihedral or stopped, or the
  /// Cartesian form replaced the atoms: the atoms are to be placed again before they are shown.
  to_be_placed,
};

/// Runs at the end of a normally ended geometry block. Records its faults in ws.faults and
/// reports them on ws.listing; an ill-defined atom also on ws.errors, and then it throws
/// RunEnded(1). Whatever changes the atoms' values, connectivity, elements or count afterwards
/// makes positions that stand no longer stand.
CompletedPositions complete_geometry(Workspace& ws);

}  // namespace molsite
