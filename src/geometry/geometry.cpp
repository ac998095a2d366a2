/*
 * Sizes the store's columns once and ties each to the member count that limits its usable entries,
 * so raising a count opens entries without reallocating.
 */
#include "geometry/geometry.hpp"

namespace molsite {

// The columns keep pointers to this object's own counts, so a copied store's columns would still
// follow the source's counts; hence copying is deleted. A negative capacity is passed on unclamped
// because Column itself treats it as 0.
Geometry::Geometry(int capacity)
    : atom_capacity_(capacity < 0 ? 0 : capacity),
      atomic_numbers(capacity, 0, &atom_count_),
      input_coords(capacity, Vec3{}, &atom_count_),
      cartesian_coords(capacity, Vec3{}, &atom_count_),
      NA(capacity, 0, &atom_count_),
      NB(capacity, 0, &atom_count_),
      NC(capacity, 0, &atom_count_),
      atom_labels(capacity, AtomLabel{}, &atom_count_),
      atom_masses(capacity, 0.0, &real_atom_count_),
      opt_flags(capacity, std::array<int, 3>{}, &atom_count_),
      opt_coord_list(3 * capacity, OptCoord{}, &opt_coord_count_),
      sym_reference_atoms(3 * capacity, 0, &sym_count_),
      sym_functions(3 * capacity, 0, &sym_count_),
      sym_dependent_atoms(3 * capacity, 0, &sym_count_),
      sym_multipliers(3 * capacity, 0.0, &sym_count_) {}

}  // namespace molsite
