// The properties of a molecule read off its geometry: masses summed over the atoms, the point
// group and principal moments from the search for symmetry, rotational constants from the
// moments, fragments and the closest non-bonded pair through a grid of cells; and their line
// in the record of a build.
#include "geometry/molecular_properties.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numbers>
#include <numeric>
#include <system_error>
#include <utility>

#include "geometry/cell_grid.hpp"
#include "geometry/elements.hpp"

namespace molsite {
namespace {

// CODATA 2018: the Planck constant and the speed of light are exact by definition.
constexpr double planck = 6.62607015e-34;               // J s
constexpr double speed_of_light = 299792458.0;          // m/s
constexpr double atomic_mass_unit = 1.66053906660e-27;  // kg
constexpr double angstrom = 1e-10;                      // m
// h / (8π² I) for I = 1 u Å², in MHz and in cm⁻¹: 505379.0 MHz and 16.8576 cm⁻¹.
constexpr double rotor_hertz =
    planck / (8.0 * std::numbers::pi * std::numbers::pi * atomic_mass_unit * angstrom * angstrom);
constexpr double rotor_megahertz = rotor_hertz / 1e6;
constexpr double rotor_wavenumbers = rotor_hertz / (100.0 * speed_of_light);

// Connected parts, by union of the parts of bonded atoms.
class Parts {
 public:
  explicit Parts(std::size_t n) : parent_(n) { std::iota(parent_.begin(), parent_.end(), 0); }
  void join(std::size_t a, std::size_t b) {
    a = root(a);
    b = root(b);
    if (a != b) parent_[std::max(a, b)] = std::min(a, b);
  }
  int count() {
    int n = 0;
    for (std::size_t a = 0; a < parent_.size(); ++a)
      n += root(a) == a ? 1 : 0;
    return n;
  }

 private:
  std::size_t root(std::size_t a) {
    while (parent_[a] != a) {
      parent_[a] = parent_[parent_[a]];
      a = parent_[a];
    }
    return a;
  }
  std::vector<std::size_t> parent_;
};

// The nearest pair offered so far; of equally near pairs the first in atom order.
struct Nearest {
  double squared = std::numeric_limits<double>::infinity();
  std::size_t i = 0, j = 0;
  bool any = false;

  void offer(double d2, std::size_t a, std::size_t b) {
    if (d2 > squared) return;  // most pairs: no need to look further
    if (!any || d2 < squared || std::pair(a, b) < std::pair(i, j)) {
      squared = d2;
      i = a;
      j = b;
      any = true;
    }
  }
};

// The atoms as the bond search looks at them: positions, elements and reaches side by side.
struct BondAtoms {
  std::vector<Vec3> positions;
  std::vector<int> elements;
  std::vector<double> reaches;  // Å

  BondAtoms(std::span<const MolecularAtom> atoms, const BondRule& rule) {
    positions.reserve(atoms.size());
    elements.reserve(atoms.size());
    reaches.reserve(atoms.size());
    for (const MolecularAtom& a : atoms) {
      positions.push_back(a.position);
      elements.push_back(a.element);
      reaches.push_back(rule.reach(a.element));
    }
  }
};

// What one pair of atoms adds (i < j): a bond, or a candidate for the nearest non-bonded pair.
// Both searches go through here, so that they decide every pair alike.
void look_at_pair(const BondAtoms& atoms, const BondRule& rule, std::size_t i, std::size_t j, Parts& parts,
                  Nearest& nearest) {
  const Vec3 d = atoms.positions[j] - atoms.positions[i];
  const double d2 = dot(d, d);
  const double reach = atoms.reaches[i] + atoms.reaches[j];
  if (d2 <= reach * reach && rule.bonded(atoms.elements[i], atoms.elements[j], std::sqrt(d2)))
    parts.join(i, j);
  else
    nearest.offer(d2, i, j);
}

Bonding bonding_of(std::span<const MolecularAtom> atoms, Parts& parts, const Nearest& nearest) {
  Bonding b;
  b.fragments = parts.count();
  if (nearest.any)
    b.closest_nonbonded =
        Contact{std::sqrt(nearest.squared), atoms[nearest.i].number, atoms[nearest.j].number};
  return b;
}

// ---- the record's line ----------------------------------------------------------------------------

void put_number(std::string& out, double x) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
  out.append(buffer, end);
}

void put_number(std::string& out, int x) {
  out += std::to_string(x);
}

template <class T>
bool take_number(std::string_view& text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

bool take(std::string_view& text, std::string_view word) {
  if (!text.starts_with(word)) return false;
  text.remove_prefix(word.size());
  return true;
}

}  // namespace

BondRule element_table_bond_rule() {
  return {[](int zi, int zj, double d) { return bonded(zi, zj, d); },
          [](int z) { return covalent_radius(z) + bond_tolerance / 2; }};
}

std::vector<MolecularAtom> molecular_atoms(const Geometry& geometry, int atoms_read) {
  // The listing may have lowered the atom count since, while the store still holds atoms
  // 1..atoms_read: the columns are read over their whole ranges, as the coordinate file does.
  const int atoms = std::clamp(atoms_read, 0, geometry.atom_capacity());
  const int* elements = geometry.atomic_numbers.begin();
  const Vec3* positions = geometry.cartesian_coords.begin();
  const double* masses = geometry.atom_masses.begin();
  std::vector<MolecularAtom> out;
  int column = 0;
  for (int a = 1; a <= atoms; ++a) {
    const int z = elements[a - 1];
    if (z == dummy_atom) continue;
    if (++column > geometry.real_atom_count()) break;
    if (!is_real_element(z)) continue;
    MolecularAtom atom;
    atom.number = a;
    atom.element = z;
    atom.position = positions[column - 1];
    atom.standard_weight = standard_atomic_weight(z);
    atom.monoisotopic_mass = monoisotopic_mass(z);
    atom.isotope_mass = std::max(0.0, masses[column - 1]);
    out.push_back(atom);
  }
  return out;
}

Bonding find_bonding(std::span<const MolecularAtom> atoms, const BondRule& rule) {
  return atoms.size() <= every_pair_up_to ? find_bonding_pairwise(atoms, rule)
                                          : find_bonding_by_cells(atoms, rule);
}

Bonding find_bonding_by_cells(std::span<const MolecularAtom> atoms, const BondRule& rule) {
  if (atoms.empty()) return {};
  const BondAtoms b(atoms, rule);
  const double longest = std::max(2.0 * *std::max_element(b.reaches.begin(), b.reaches.end()), 1e-3);
  Parts parts(atoms.size());
  Nearest nearest;
  // Every pair within `longest` of each other is seen in the first round: the bonds are then
  // complete, and a non-bonded pair that near is the nearest of all.
  for (double reach = longest;; reach *= 2.0) {
    const CellGrid grid(b.positions, reach);
    const bool first_round = reach == longest;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
      grid.any_near(b.positions[i], [&](int k) {
        const auto j = static_cast<std::size_t>(k);
        if (j <= i) return false;
        if (first_round) {
          look_at_pair(b, rule, i, j, parts, nearest);
        } else {
          // The pairs within `longest` are bonded by now; every farther one is not.
          const Vec3 d = b.positions[j] - b.positions[i];
          const double d2 = dot(d, d);
          if (d2 > longest * longest) nearest.offer(d2, i, j);
        }
        return false;
      });
    }
    if ((nearest.any && nearest.squared <= reach * reach) || grid.single_cell()) break;
  }
  return bonding_of(atoms, parts, nearest);
}

Bonding find_bonding_pairwise(std::span<const MolecularAtom> atoms, const BondRule& rule) {
  const BondAtoms b(atoms, rule);
  Parts parts(atoms.size());
  Nearest nearest;
  for (std::size_t i = 0; i < atoms.size(); ++i)
    for (std::size_t j = i + 1; j < atoms.size(); ++j)
      look_at_pair(b, rule, i, j, parts, nearest);
  return bonding_of(atoms, parts, nearest);
}

RotationalConstants rotational_constants(const std::array<double, 3>& moments, int count) {
  RotationalConstants rc;
  rc.count = count;
  if (count == 1) {
    const double b = 0.5 * (moments[1] + moments[2]);
    rc.megahertz[0] = rotor_megahertz / b;
    rc.wavenumbers[0] = rotor_wavenumbers / b;
  } else if (count == 3) {
    for (std::size_t k = 0; k < 3; ++k) {
      rc.megahertz[k] = rotor_megahertz / moments[k];
      rc.wavenumbers[k] = rotor_wavenumbers / moments[k];
    }
  }
  return rc;
}

std::optional<MolecularProperties> molecular_properties(std::span<const MolecularAtom> atoms,
                                                        const BondRule& rule,
                                                        const PropertySettings& settings) {
  if (atoms.empty()) return std::nullopt;
  MolecularProperties p;
  std::vector<SymmetryAtom> symmetry_atoms;
  symmetry_atoms.reserve(atoms.size());
  for (const MolecularAtom& a : atoms) {
    if (!within_reach(a.position)) return std::nullopt;
    p.molecular_mass += a.isotope_mass > 0.0 ? a.isotope_mass : a.standard_weight;
    p.monoisotopic_mass += a.isotopic_mass();
    symmetry_atoms.push_back({a.element, a.isotopic_mass(), a.position});
  }
  const Inertia inertia = inertia_of(symmetry_atoms);
  const PointGroup group = find_point_group(symmetry_atoms, inertia, settings.symmetry_tolerance);
  p.point_group = group.symbol;
  p.symmetry_tolerance = group.tolerance;
  p.principal_moments = inertia.moments;
  const int count = group.symbol == "Kh" ? 0 : group.infinite() ? 1 : 3;
  p.rotational_constants = rotational_constants(p.principal_moments, count);
  p.bonding = find_bonding(atoms, rule);
  return p;
}

std::optional<MolecularProperties> molecular_properties(const Geometry& geometry, int atoms_read,
                                                        const PropertySettings& settings) {
  const std::vector<MolecularAtom> atoms = molecular_atoms(geometry, atoms_read);
  return molecular_properties(atoms, element_table_bond_rule(), settings);
}

std::string properties_record(const MolecularProperties& p) {
  std::string out = "group=";
  out += p.point_group == "C\u221Ev" ? "Cinfv" : p.point_group == "D\u221Eh" ? "Dinfh" : p.point_group;
  out += " tolerance=";
  put_number(out, p.symmetry_tolerance);
  out += " mass=";
  put_number(out, p.molecular_mass);
  out += " monoisotopic=";
  put_number(out, p.monoisotopic_mass);
  out += " moments=";
  for (std::size_t k = 0; k < 3; ++k) {
    if (k > 0) out += ',';
    put_number(out, p.principal_moments[k]);
  }
  out += " constants=";
  put_number(out, p.rotational_constants.count);
  out += " fragments=";
  put_number(out, p.bonding.fragments);
  out += " closest=";
  if (const auto& c = p.bonding.closest_nonbonded) {
    put_number(out, c->distance);
    out += ',';
    put_number(out, c->first);
    out += ',';
    put_number(out, c->second);
  } else {
    out += '-';
  }
  return out;
}

std::optional<MolecularProperties> read_properties_record(std::string_view text) {
  MolecularProperties p;
  if (!take(text, "group=")) return std::nullopt;
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos || blank == 0) return std::nullopt;
  const std::string_view group = text.substr(0, blank);
  if (!std::all_of(group.begin(), group.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
      }))
    return std::nullopt;
  p.point_group = group == "Cinfv" ? "C\u221Ev" : group == "Dinfh" ? "D\u221Eh" : std::string(group);
  text.remove_prefix(blank);
  int count = 0;
  if (!take(text, " tolerance=") || !take_number(text, p.symmetry_tolerance) || !take(text, " mass=") ||
      !take_number(text, p.molecular_mass) || !take(text, " monoisotopic=") ||
      !take_number(text, p.monoisotopic_mass) || !take(text, " moments=") ||
      !take_number(text, p.principal_moments[0]) || !take(text, ",") ||
      !take_number(text, p.principal_moments[1]) || !take(text, ",") ||
      !take_number(text, p.principal_moments[2]) || !take(text, " constants=") || !take_number(text, count) ||
      (count != 0 && count != 1 && count != 3) || !take(text, " fragments=") ||
      !take_number(text, p.bonding.fragments) || !take(text, " closest="))
    return std::nullopt;
  if (!take(text, "-")) {
    Contact c;
    if (!take_number(text, c.distance) || !take(text, ",") || !take_number(text, c.first) ||
        !take(text, ",") || !take_number(text, c.second))
      return std::nullopt;
    p.bonding.closest_nonbonded = c;
  }
  if (!text.empty()) return std::nullopt;
  p.rotational_constants = rotational_constants(p.principal_moments, count);
  return p;
}

}  // namespace molsite
