// The viewer page of one molecule: the JSmol viewer with its start-up script, links to the
// previous and next molecule and back to the index, the source note, the notes file, the table
// of neighbouring molecules and the references. The data-set listing that ends the page is
// written in between by the data-set listing writer.
#pragma once

#include <istream>
#include <ostream>

#include "site/molecule_table.hpp"

namespace molsite {

/// Head, script, heading, links, source note, notes (when `notes` is not null) and the opening
/// of the neighbour table of molecule i (1-based), up to and including its empty line.
void write_viewer_opening(std::ostream& page, const SiteList& site, int i, std::istream* notes);

/// Molecules the neighbour table shows on either side of a molecule.
inline constexpr int neighbour_reach = 10;

/// The neighbour table (the molecules within neighbour_reach of molecule i) and the molecule's
/// references.
void write_viewer_neighbours(std::ostream& page, const SiteList& site, int i);

/// The page's last line.
void write_viewer_closing(std::ostream& page);

}  // namespace molsite
