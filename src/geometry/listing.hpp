// Writes the current geometry as text: a headed table for messages, or the geometry block in
// the layout of a data set (flags, connectivity, then the grouped symmetry lines). A listing
// changes two things of the store for the rest of the molecule; they are named steps that the
// caller runs before it lists (prepare_listing), so that the listing itself only reads.
#pragma once

#include <ostream>
#include <string_view>

#include "geometry/geometry.hpp"

namespace molsite {

enum class ListingForm {
  table,    ///< headed table with atom numbers; flags " *" / "  "
  dataset,  ///< data-set layout; flags "+1" / "+0"; symmetry lines and empty lines after it
};

/// With " 0SCF" and " COORD" (or "VELO") in the keywords a listing shows only the atoms that
/// are not dummy atoms: atom_count drops to real_atom_count, and the checks, conversions and
/// listings that follow in this molecule work with the lower count.
void list_only_real_atoms(Geometry& g, std::string_view keywords);

/// Numbers too wide for their place in a label were stored as asterisks. When labels are shown
/// (label_length above 0), "**" at characters 15-16 becomes "99" and "****" at characters
/// 23-26 becomes "9999" in the labels of atoms 1..atom_count; the labels keep the nines.
void show_label_overflows_as_nines(Geometry& g);

/// The two steps above, in this order: what every listing of a molecule changes for good. Run
/// it before each list_geometry of the molecule (repeating it changes nothing more).
void prepare_listing(Geometry& g, std::string_view keywords);

/// Writes atoms 1..atom_count of `g` in the given form to `out`. The keywords choose radians
/// (" COORD" or "VELO" without " 0SCF") or degrees for the angles, and with " PRTCHAR" each
/// labelled Cartesian-style row of the data-set form ends with the atom's label.
void list_geometry(const Geometry& g, std::string_view keywords, ListingForm form, std::ostream& out);

}  // namespace molsite
