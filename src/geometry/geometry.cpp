#include "geometry/geometry.hpp"

namespace molsite {

Geometry::Geometry(int capacity)
    : atomic_numbers(capacity, 0),
      input_coords(capacity, Vec3{}),
      cartesian_coords(capacity, Vec3{}),
      NA(capacity, 0),
      NB(capacity, 0),
      NC(capacity, 0),
      atom_labels(capacity, AtomLabel{}),
      atom_masses(capacity, 0.0),
      opt_flags(capacity, std::array<int, 3>{}),
      opt_coord_list(3 * capacity, OptCoord{}),
      sym_reference_atoms(3 * capacity, 0),
      sym_functions(3 * capacity, 0),
      sym_dependent_atoms(3 * capacity, 0),
      sym_multipliers(3 * capacity, 0.0),
      atom_capacity_(atomic_numbers.size()),
      atom_count_(atom_capacity_) {}

}  // namespace molsite
