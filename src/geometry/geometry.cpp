#include "geometry/geometry.hpp"

#include <cstddef>

namespace molsite {

Geometry::Geometry(int capacity) : atom_capacity(capacity < 0 ? 0 : capacity), atom_count(atom_capacity) {
  std::size_t atoms = static_cast<std::size_t>(atom_capacity) + 1;
  std::size_t coordinates = 3 * static_cast<std::size_t>(atom_capacity) + 1;
  atomic_numbers.assign(atoms, 0);
  input_coords.assign(atoms, Vec3{});
  cartesian_coords.assign(atoms, Vec3{});
  NA.assign(atoms, 0);
  NB.assign(atoms, 0);
  NC.assign(atoms, 0);
  atom_labels.assign(atoms, std::string(label_width, ' '));
  atom_masses.assign(atoms, 0.0);
  real_atomic_numbers.assign(atoms, 0);
  opt_flags.assign(static_cast<std::size_t>(opt_flag_atoms) + 1, std::array<int, 3>{});
  opt_coord_list.assign(coordinates, OptCoord{});
  sym_reference_atoms.assign(coordinates, 0);
  sym_functions.assign(coordinates, 0);
  sym_dependent_atoms.assign(coordinates, 0);
  sym_multipliers.assign(coordinates, 0.0);
}

}  // namespace molsite
