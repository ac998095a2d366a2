// Writes a molecule's coordinate file from the Cartesian positions that the conversion left in
// the store, one line per atom that is not a dummy atom.
#include "site/coordinate_file.hpp"

#include <algorithm>

#include "common/fields.hpp"
#include "geometry/elements.hpp"

namespace molsite {
namespace {

// Calls visit(element, column) for each atom among 1..atoms that is not a dummy atom, in order,
// up to the `columns`-th: the conversion has moved the positions of these atoms, in the same
// order, to the first columns of cartesian_coords.
template <class Visit>
void for_each_listed_atom(const Geometry& geometry, int atoms, int columns, Visit visit) {
  int column = 0;
  for (int a = 1; a <= atoms && column < columns; ++a) {
    const int element = geometry.atomic_numbers[a];
    if (element != dummy_atom) visit(element, ++column);
  }
}

// An atom without an element (a record-word line read as the first atom, kept when a fault
// skips the checks of the geometry) has no symbol.
bool has_symbol(int element) {
  return element >= 1 && element <= element_count;
}

}  // namespace

void write_coordinate_file(const Geometry& geometry, int atoms_read, std::ostream& out) {
  int listed = 0;
  for_each_listed_atom(geometry, atoms_read, atoms_read, [&listed](int, int) { ++listed; });

  // The count line is real_atom_count, except when fewer atoms are left to write: a fault
  // report's listing may have lowered the atom count below the atoms that real_atom_count
  // counts (" 0SCF" with " COORD"), and an atom without a symbol is left out with its position.
  // A reader of the file must find as many atom lines as the first line announces.
  const int columns = std::min(geometry.real_atom_count(), listed);
  int lines = 0;
  for_each_listed_atom(geometry, atoms_read, columns, [&lines](int element, int) {
    if (has_symbol(element)) ++lines;
  });
  FieldWriter file(out);
  file << int_field(lines, 5) << "\n \n";
  for_each_listed_atom(geometry, atoms_read, columns, [&geometry, &file](int element, int column) {
    if (!has_symbol(element)) return;
    const Vec3& position = geometry.cartesian_coords[column];
    file << printing_symbol(element);
    for (double coordinate : position)
      file << fixed_field(coordinate, 12, 5);
    file << '\n';
  });
  file.flush();
}

}  // namespace molsite
