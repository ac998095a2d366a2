// The geometry store: one molecule at a time, overwritten molecule after molecule. Arrays are
// indexed from 1 (entry 0 is unused) so that atom i is entry i, as in the data sets; only the
// entries up to the governing count (atom_count, real_atom_count, opt_coord_count, sym_count)
// belong to the current molecule, and every user stops at that count.
#pragma once

#include <array>
#include <numbers>
#include <string>
#include <vector>

namespace molsite {

using Vec3 = std::array<double, 3>;  ///< x, y, z (or bond length, angle, dihedral); index 0..2

/// The store keeps angles in radians; data sets and listings give them in degrees.
inline constexpr double radians_per_degree = std::numbers::pi / 180.0;
inline constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

/// One coordinate to optimise: atom number (1-based) and coordinate 1..3.
struct OptCoord {
  int atom = 0;
  int coordinate = 0;
};

inline constexpr int default_atom_capacity = 1000;
inline constexpr int label_width = 27;       ///< characters kept of an atom label
inline constexpr int opt_flag_atoms = 1000;  ///< atoms that the optimisation flags have room for

struct Geometry {
  /// Creates every array with room for `capacity` atoms (3 × capacity entries where an array
  /// holds one entry per coordinate or per symmetry relation). A capacity below 1 gives empty
  /// arrays.
  explicit Geometry(int capacity = default_atom_capacity);
  Geometry(const Geometry&) = delete;
  Geometry& operator=(const Geometry&) = delete;

  int atom_capacity;
  int atom_count;           ///< atoms incl. dummy atoms (99) and translation vectors (107)
  int real_atom_count = 0;  ///< atoms whose element is not 99
  int opt_coord_count = 0;  ///< entries of opt_coord_list
  int sym_count = 0;        ///< symmetry relations stored
  int label_length = 0;     ///< label characters a listing shows per atom; 0 = no labels

  std::vector<int> atomic_numbers;            ///< [1..capacity] 1..97 elements, 98..107 pseudo-elements
  std::vector<Vec3> input_coords;             ///< [1..capacity] as read: Å and radians, or x, y, z in Å
  std::vector<Vec3> cartesian_coords;         ///< [1..capacity] x, y, z in Å
  std::vector<int> NA;                        ///< [1..capacity] bond-length reference; 0 = Cartesian atom
  std::vector<int> NB;                        ///< [1..capacity] bond-angle reference
  std::vector<int> NC;                        ///< [1..capacity] dihedral reference
  std::vector<std::string> atom_labels;       ///< [1..capacity] always label_width characters
  std::vector<double> atom_masses;            ///< [1..capacity] by place among the non-dummy atoms
  std::vector<int> real_atomic_numbers;       ///< [1..capacity] elements of the atoms a coordinate file lists
  std::vector<std::array<int, 3>> opt_flags;  ///< [1..opt_flag_atoms] flag of coordinates 1..3
  std::vector<OptCoord> opt_coord_list;       ///< [1..3 × capacity]
  std::vector<int> sym_reference_atoms;       ///< [1..3 × capacity]
  std::vector<int> sym_functions;             ///< [1..3 × capacity] 1..19
  std::vector<int> sym_dependent_atoms;       ///< [1..3 × capacity]
  std::vector<double> sym_multipliers;        ///< [1..3 × capacity] one per function-19 relation
};

}  // namespace molsite
