// The end of a viewer page: the data set's keyword and title lines, its geometry in data-set
// layout, and the coordinate file that the page's viewer loads.
#pragma once

#include <ostream>
#include <string>

#include "dataset/reader.hpp"
#include "geometry/workspace.hpp"

namespace molsite {

/// Cleans a data set's keyword line in place: upper case, the first EXTERNAL word, OLDENS,
/// DENOUT, RESTART, DEBUG, " PL", " XYZ" and "H= ..." blanked, runs of blanks squeezed.
void clean_keyword_line(std::string& line);

/// What the data-set listing found in the geometry block.
struct ListedGeometry {
  ReadOutcome outcome = ReadOutcome::geometry;
  /// Atoms read, and written to the coordinate file (dummy atoms included); 0 when the geometry
  /// was not listed. The listing may show fewer (" 0SCF" with " COORD"); the store still holds
  /// the elements of atoms 1..atoms_read.
  int atoms_read = 0;
  /// A fault of the geometry ends the run (see GeometryRead): the listing stops at its report,
  /// unclosed, nothing was written to the coordinate file, and `atoms_read` is 0.
  bool ends_run = false;
};

/// Lists the data set of ws.dataset into ws.listing (the viewer page), reads, completes and
/// converts its geometry, sets ws.keywords, and writes the coordinate file to `coordinates`.
ListedGeometry write_dataset_listing(Workspace& ws, std::ostream& coordinates);

}  // namespace molsite
