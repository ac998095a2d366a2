// What a geometry tells about its molecule at a glance: point group, molecular and
// monoisotopic mass, principal moments and rotational constants, the number of fragments and
// the shortest distance between two atoms that are not bonded. One call per geometry gives
// them all as plain values, which a short line of text holds for the record of a build.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/geometry.hpp"
#include "geometry/point_group.hpp"

namespace molsite {

/// An atom with what the properties need of it: its element's masses (from the element table,
/// or, in tests, typed by hand) and the isotopic mass the data set gives.
struct MolecularAtom {
  int number = 0;                  ///< the atom's number in its geometry (1-based), to name it
  int element = 0;                 ///< 1..97
  Vec3 position{};                 ///< Å
  double standard_weight = 0.0;    ///< u, the element's standard atomic weight
  double monoisotopic_mass = 0.0;  ///< u, the mass of the element's most abundant isotope
  double isotope_mass = 0.0;       ///< u, the mass the data set gives this atom; 0 when none

  /// The atom's own mass in a molecule of single isotopes: the isotope named, or else the most
  /// abundant one. Moments of inertia, rotational constants and the kinds of atoms that the
  /// point group tells apart use it.
  double isotopic_mass() const { return isotope_mass > 0.0 ? isotope_mass : monoisotopic_mass; }
};

/// When two atoms are bonded, as a function of their elements and their distance (Å), with a
/// bound on that distance for the search by cells: `bonded(zi, zj, d)` is false whenever
/// d > reach(zi) + reach(zj); and the covalent radius of each element, against whose sum a
/// bond's length is measured (Bonding::tightest_bond).
struct BondRule {
  bool (*bonded)(int element_i, int element_j, double distance) = nullptr;
  double (*reach)(int element) = nullptr;   ///< Å
  double (*radius)(int element) = nullptr;  ///< Å
};

/// The one bond rule of the element table (geometry/elements.hpp: bonded when 0.4 Å < d <=
/// r_i + r_j + 0.45 Å, covalent radii r), with reach(z) = r_z + 0.225 Å and radius(z) = r_z.
BondRule element_table_bond_rule();

/// The atoms of the geometry store, once converted, as the properties take them: every atom of
/// an element 1..97 among atoms 1..`atoms_read`, in order, with its number, its element's
/// masses from the element table, and its Cartesian position and data-set mass, which the store
/// keeps in the column of its place among the atoms that are not dummy atoms (a mass of 0 or
/// below counts as none). Dummy atoms, the other pseudo-elements and translation vectors are
/// left out. `atoms_read` is the atom count the reader left, which a listing may have lowered
/// since.
std::vector<MolecularAtom> molecular_atoms(const Geometry& geometry, int atoms_read);

/// Two atoms by their numbers and elements, and their distance.
struct Contact {
  double distance = 0.0;   ///< Å
  int first = 0;           ///< number of the atom that comes first in the molecule
  int second = 0;          ///< number of the other atom
  int first_element = 0;   ///< element of the first atom, 1..97
  int second_element = 0;  ///< element of the second atom, 1..97
  bool operator==(const Contact&) const = default;
};

/// Two atoms by their places in the atoms searched (0-based), the first below the second.
using AtomPair = std::pair<std::size_t, std::size_t>;

/// The molecule's connected parts, its closest pairs of atoms and its bond shortest for its
/// elements. Of equally near pairs (equal shares for the bond), each is the first in atom order.
struct Bonding {
  int fragments = 0;  ///< connected parts by the bond rule (0 for no atoms)
  /// The shortest distance between two atoms that are not bonded (atoms closer than a bond
  /// allows count too). None when every pair is bonded.
  std::optional<Contact> closest_nonbonded;
  /// The two atoms nearest each other, bonded or not. None for a single atom.
  std::optional<Contact> closest_pair;
  /// The bond shortest against the sum of its atoms' covalent radii: the one of least
  /// distance / (r_i + r_j). None without bonds.
  std::optional<Contact> tightest_bond;
  bool operator==(const Bonding&) const = default;
};

/// Fragments, closest pairs and tightest bond, and, when `bonds` is given, every bond in it, in
/// order of their atoms: from every pair of atoms up to every_pair_up_to atoms, where that is
/// quicker, and by cells beyond.
Bonding find_bonding(std::span<const MolecularAtom> atoms, const BondRule& rule,
                     std::vector<AtomPair>* bonds = nullptr);
inline constexpr std::size_t every_pair_up_to = 256;

/// The same through a grid of cells as wide as the longest bond the rule allows among the
/// molecule's elements, each pair of neighbouring cells looked at once; when no pair that near
/// is non-bonded, cells that grow until one is seek the closest non-bonded pair.
Bonding find_bonding_by_cells(std::span<const MolecularAtom> atoms, const BondRule& rule,
                              std::vector<AtomPair>* bonds = nullptr);

/// The same from every pair of atoms: the plain twin of find_bonding_by_cells.
Bonding find_bonding_pairwise(std::span<const MolecularAtom> atoms, const BondRule& rule,
                              std::vector<AtomPair>* bonds = nullptr);

/// Rotational constants A >= B >= C of a rigid rotor, from its principal moments of inertia.
struct RotationalConstants {
  int count = 0;  ///< 3; 1 for a linear molecule (B alone, in entry 0); 0 for a single atom
  std::array<double, 3> megahertz{};    ///< MHz; entries beyond count are 0
  std::array<double, 3> wavenumbers{};  ///< cm⁻¹; entries beyond count are 0
  bool operator==(const RotationalConstants&) const = default;
};

/// A, B, C = h / (8π² I) for the principal moments `moments` (u Å², rising), in MHz and, divided
/// by c, in cm⁻¹, with the CODATA 2018 values h = 6.62607015e-34 J s and c = 299792458 m/s
/// (exact), u = 1.66053906660e-27 kg, 1 Å = 1e-10 m. `count` as in RotationalConstants: for a
/// linear molecule B comes from the mean of the two equal moments.
RotationalConstants rotational_constants(const std::array<double, 3>& moments, int count);

/// Settings of the properties.
struct PropertySettings {
  double symmetry_tolerance = default_symmetry_tolerance;  ///< Å, see default_symmetry_tolerance
};

/// The properties of one geometry.
struct MolecularProperties {
  std::string point_group;          ///< Schoenflies symbol, UTF-8 (see PointGroup::symbol)
  double symmetry_tolerance = 0.0;  ///< Å, the tolerance the point group was found with
  /// u: standard atomic weights (IUPAC), or the isotopic mass where the data set gives one.
  double molecular_mass = 0.0;
  /// u: every atom as its element's most abundant isotope, or as the isotope the data set
  /// names, so that a labelled molecule gets the mass of its own main peak.
  double monoisotopic_mass = 0.0;
  /// u Å², rising, about the centre of mass, with the isotopic masses (MolecularAtom).
  std::array<double, 3> principal_moments{};
  /// From the principal moments, with the isotopic masses: the constants of the molecule of
  /// single isotopes that a spectrum shows, not an average over isotopes.
  RotationalConstants rotational_constants;
  bool isotopes = false;  ///< the data set gives the mass of at least one atom
  Bonding bonding;
  bool operator==(const MolecularProperties&) const = default;
};

/// Everything above for `atoms`, and, when `bonds` is given, the molecule's bonds in it (see
/// find_bonding). nullopt when there is no atom or a coordinate is not a number within
/// largest_coordinate (10^6 Å). Throws std::invalid_argument when the symmetry tolerance is not
/// a positive number.
std::optional<MolecularProperties> molecular_properties(std::span<const MolecularAtom> atoms,
                                                        const BondRule& rule,
                                                        const PropertySettings& settings = {},
                                                        std::vector<AtomPair>* bonds = nullptr);

/// The same for the molecule in the geometry store (see molecular_atoms), by the element
/// table's bond rule.
std::optional<MolecularProperties> molecular_properties(const Geometry& geometry, int atoms_read,
                                                        const PropertySettings& settings = {});

/// The properties as one line of text (no line end), in ASCII, whole numbers in decimal and the
/// others exactly, as the 16 hexadecimal digits of their bits (IEEE 754; 0.5 is
/// "3fe0000000000000"), quick to write and read:
///   group=D6h tolerance=3f847ae147ae147b mass=... monoisotopic=... moments=a,b,c constants=3
///   isotopes=0 fragments=1 closest=d,1,8,6,1 pair=d,1,7,6,1 tightest=d,1,2,6,6
/// (a pair as its distance, the numbers and the elements of its atoms; "-" for none). The
/// rotational constants are not written: they follow from the moments.
std::string properties_record(const MolecularProperties& properties);

/// The properties read back from properties_record's text; nullopt for any other text.
std::optional<MolecularProperties> read_properties_record(std::string_view text);

}  // namespace molsite
