// Reads the symmetry block that may follow the geometry block: relations that make a
// coordinate of one atom follow a coordinate of a reference atom.
#pragma once

#include "geometry/workspace.hpp"

namespace molsite {

inline constexpr int symmetry_function_count = 19;

/// Reads relation lines from ws.dataset into the symmetry tables of ws.geometry (sym_count
/// starts at 0); the block ends at an empty line, a relation whose third number is 0, or the
/// end of the data set. Writes the function-18 / function-19 fault lines (recording the fault
/// in ws.faults) and the finishing empty line on ws.listing. Changes no coordinate.
void read_symmetry_data(Workspace& ws);

}  // namespace molsite
