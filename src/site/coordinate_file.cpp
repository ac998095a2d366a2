// Writes a molecule's coordinate file from the Cartesian positions that the conversion left in
// the store, one line per atom that is not a dummy atom.
#include "site/coordinate_file.hpp"

#include <algorithm>
#include <cstddef>

#include "common/fields.hpp"
#include "geometry/elements.hpp"

namespace molsite {

void write_coordinate_file(Geometry& geometry, int atoms_read, std::ostream& out) {
  // Every atom that is not a dummy atom, in the order of the data set: the conversion has
  // moved their positions, in the same order, to the first columns of cartesian_coords.
  int atoms = std::min(atoms_read, geometry.atom_capacity);
  int listed = 0;
  for (int a = 1; a <= atoms; ++a) {
    int element = geometry.atomic_numbers[static_cast<std::size_t>(a)];
    if (element == dummy_atom) continue;
    geometry.real_atomic_numbers[static_cast<std::size_t>(++listed)] = element;
  }

  // The count line is real_atom_count, except when fewer atoms are left to write: a fault
  // report's listing may already have lowered atom_count (" 0SCF" with " COORD"), and an atom
  // without an element (a record-word line read as the first atom, kept when a fault skips the
  // checks of the geometry) has no symbol and is left out with its position. A reader of the
  // file must find as many atom lines as the first line announces.
  int columns = std::min(geometry.real_atom_count, listed);
  auto has_symbol = [&geometry](int k) {
    int element = geometry.real_atomic_numbers[static_cast<std::size_t>(k)];
    return element >= 1 && element <= element_count;
  };
  int lines = 0;
  for (int k = 1; k <= columns; ++k)
    if (has_symbol(k)) ++lines;
  out << int_field(lines, 5) << '\n' << " \n";
  for (int k = 1; k <= columns; ++k) {
    if (!has_symbol(k)) continue;
    int element = geometry.real_atomic_numbers[static_cast<std::size_t>(k)];
    const Vec3& position = geometry.cartesian_coords[static_cast<std::size_t>(k)];
    out << element_symbols[static_cast<std::size_t>(element)] << fixed_field(position[0], 12, 5)
        << fixed_field(position[1], 12, 5) << fixed_field(position[2], 12, 5) << '\n';
  }
}

}  // namespace molsite
