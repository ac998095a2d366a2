// Completes a geometry that was read to the end of its block: connectivity of the first atoms,
// the checks of every atom, the conversion to Cartesian coordinates and the Cartesian form
// that some keywords ask for.
#pragma once

#include "geometry/workspace.hpp"

namespace molsite {

/// Runs at the end of a normally ended geometry block. Records its faults in ws.faults and
/// reports them on ws.listing; an ill-defined atom also on ws.errors, and then it throws
/// RunEnded(1).
void complete_geometry(Workspace& ws);

}  // namespace molsite
