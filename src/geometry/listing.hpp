// Writes the current geometry as text: a headed table for messages, or the geometry block in
// the layout of a data set (flags, connectivity, then the grouped symmetry lines).
#pragma once

#include <ostream>

#include "geometry/workspace.hpp"

namespace molsite {

enum class ListingForm {
  table,    ///< headed table with atom numbers; flags " *" / "  "
  dataset,  ///< data-set layout; flags "+1" / "+0"; symmetry lines and empty lines after it
};

/// Writes atoms 1..atom_count of `ws.geometry` in the given form to `out` (callers of the
/// table form pass ws.listing). With " 0SCF" and " COORD" (or "VELO") in the keywords it
/// lowers atom_count to real_atom_count for good, and it repairs "**" / "****" runs in the
/// labels it shows.
void list_geometry(Workspace& ws, ListingForm form, std::ostream& out);

}  // namespace molsite
