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

/// What the completion left: the positions in the store, and whether a fault ends the run.
struct Completion {
  CompletedPositions positions = CompletedPositions::to_be_placed;
  /// An atom that its connectivity cannot place: its report is the end of the page, and the run
  /// ends once that page is in place. Nothing else of the geometry is to be done.
  bool ends_run = false;
};

/// Runs at the end of a normally ended geometry block. Records its faults in ws.faults and
/// reports them on ws.listing; an ill-defined atom also on ws.errors, and it then stops with
/// `ends_run` set. Whatever changes the atoms' values, connectivity, elements or count
/// afterwards makes positions that stand no longer stand.
Completion complete_geometry(Workspace& ws);

}  // namespace molsite
