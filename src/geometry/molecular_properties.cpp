// The properties of a molecule read off its geometry: masses summed over the atoms, the point
// group and principal moments from the search for symmetry, rotational constants from the
// moments, fragments and the closest non-bonded pair through a grid of cells; and their line
// in the record of a build.
#include "geometry/molecular_properties.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <numeric>
#include <system_error>
#include <tuple>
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

// The least value offered so far (a squared distance, a share) with its pair of atoms; of equal
// values the first pair in atom order.
struct Least {
  double value = std::numeric_limits<double>::infinity();
  std::size_t i = 0, j = 0;
  bool any = false;

  void offer(double x, std::size_t a, std::size_t b) {
    if (x > value) return;  // most pairs: no need to look further
    if (!any || x < value || std::pair(a, b) < std::pair(i, j)) {
      value = x;
      i = a;
      j = b;
      any = true;
    }
  }
  // The lesser of two, the first pair in atom order when they are equal.
  static const Least& lesser(const Least& a, const Least& b) {
    if (!b.any) return a;
    if (!a.any) return b;
    return std::tuple(b.value, b.i, b.j) < std::tuple(a.value, a.i, a.j) ? b : a;
  }
};

// The atoms as the bond search looks at them: positions, elements, reaches and radii side by
// side.
struct BondAtoms {
  std::vector<Vec3> positions;
  std::vector<int> elements;
  std::vector<double> reaches;  // Å
  std::vector<double> radii;    // Å

  BondAtoms(std::span<const MolecularAtom> atoms, const BondRule& rule) {
    positions.reserve(atoms.size());
    elements.reserve(atoms.size());
    reaches.reserve(atoms.size());
    radii.reserve(atoms.size());
    for (const MolecularAtom& a : atoms) {
      positions.push_back(a.position);
      elements.push_back(a.element);
      reaches.push_back(rule.reach(a.element));
      radii.push_back(rule.radius(a.element));
    }
  }
};

// What the pairs of atoms looked at add up to. Both searches look at each pair through here, so
// that they decide every pair alike.
class PairTally {
 public:
  PairTally(const BondAtoms& atoms, const BondRule& rule, std::vector<AtomPair>* bonds)
      : atoms_(atoms), rule_(rule), parts_(atoms.positions.size()), bonds_(bonds) {
    if (bonds_ != nullptr) bonds_->clear();
  }

  // The pair i, j at the squared distance d2, whose elements' reaches add up to `reach`: a bond,
  // or a candidate for the nearest non-bonded pair. Most pairs are too far apart for a bond and
  // farther than the nearest non-bonded pair so far: they cost two comparisons.
  void look(std::size_t i, std::size_t j, double d2, double reach) { look_squared(i, j, d2, reach * reach); }
  // The same with the square of the reaches' sum, for the atoms a and b in either order.
  void look_squared(std::size_t a, std::size_t b, double d2, double reach2) {
    // The bound is widened by a hair, so that no rounding of the square passes over a bond the
    // rule makes at its very limit.
    if (d2 <= reach2 * (1 + 1e-12))
      bond_or_not(std::min(a, b), std::max(a, b), d2);
    else if (d2 <= nonbonded_.value)
      nonbonded_.offer(d2, std::min(a, b), std::max(a, b));
  }

  // Offers a pair known not to be bonded.
  void offer_nonbonded(double d2, std::size_t i, std::size_t j) { nonbonded_.offer(d2, i, j); }
  const Least& nonbonded() const { return nonbonded_; }

  Bonding bonding(std::span<const MolecularAtom> atoms) {
    auto contact = [&atoms, this](const Least& pair, bool squared) -> std::optional<Contact> {
      if (!pair.any) return std::nullopt;
      const MolecularAtom& a = atoms[pair.i];
      const MolecularAtom& b = atoms[pair.j];
      const Vec3 d = atoms_.positions[pair.j] - atoms_.positions[pair.i];
      return Contact{squared ? std::sqrt(pair.value) : std::sqrt(dot(d, d)), a.number, b.number, a.element,
                     b.element};
    };
    Bonding b;
    b.fragments = parts_.count();
    b.closest_nonbonded = contact(nonbonded_, true);
    b.closest_pair = contact(Least::lesser(nonbonded_, nearest_bond_), true);
    b.tightest_bond = contact(tightest_, false);
    if (bonds_ != nullptr) in_order(*bonds_, atoms.size());
    return b;
  }

 private:
  void bond_or_not(std::size_t i, std::size_t j, double d2) {
    const double distance = std::sqrt(d2);
    if (rule_.bonded(atoms_.elements[i], atoms_.elements[j], distance)) {
      parts_.join(i, j);
      nearest_bond_.offer(d2, i, j);
      tightest_.offer(distance / (atoms_.radii[i] + atoms_.radii[j]), i, j);
      if (bonds_ != nullptr) bonds_->emplace_back(i, j);
    } else {
      nonbonded_.offer(d2, i, j);
    }
  }

  // Puts bonds of atoms 0..n-1 in order of their atoms: counted into place by their first atom,
  // then each atom's few bonds sorted by their second.
  static void in_order(std::vector<AtomPair>& bonds, std::size_t n) {
    if (std::is_sorted(bonds.begin(), bonds.end())) return;
    std::vector<std::size_t> start(n + 1, 0);
    for (const AtomPair& bond : bonds)
      ++start[bond.first + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<AtomPair> sorted(bonds.size());
    for (const AtomPair& bond : bonds)
      sorted[start[bond.first]++] = bond;
    std::size_t from = 0;
    for (std::size_t a = 0; a < n; ++a) {
      std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(from),
                sorted.begin() + static_cast<std::ptrdiff_t>(start[a]));
      from = start[a];
    }
    bonds.swap(sorted);
  }

  const BondAtoms& atoms_;
  const BondRule& rule_;
  Parts parts_;
  Least nonbonded_;     // squared distances of pairs not bonded
  Least nearest_bond_;  // squared distances of bonded pairs
  Least tightest_;      // bond lengths as shares of their covalent radii's sum
  std::vector<AtomPair>* bonds_;
};

// ---- the record's line ----------------------------------------------------------------------------

// Numbers of the record: integers in decimal, other numbers as the 16 hexadecimal digits of their
// bits (IEEE 754 binary64), exact and written and read in a few instructions each.
void put_number(std::string& out, double x) {
  constexpr char digits[] = "0123456789abcdef";
  const auto bits = std::bit_cast<std::uint64_t>(x);
  char text[16];
  for (int k = 0; k < 16; ++k)
    text[k] = digits[(bits >> (60 - 4 * k)) & 0xF];
  out.append(text, sizeof text);
}

void put_number(std::string& out, int x) {
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
  out.append(buffer, end);
}

bool take_number(std::string_view& text, double& value) {
  if (text.size() < 16) return false;
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < 16; ++k) {
    const char c = text[k];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) return false;
    bits = bits << 4 | static_cast<std::uint64_t>(digit);
  }
  value = std::bit_cast<double>(bits);
  text.remove_prefix(16);
  return true;
}

bool take_number(std::string_view& text, int& value) {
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
          [](int z) { return covalent_radius(z) + bond_tolerance / 2; },
          [](int z) { return covalent_radius(z); }};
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

Bonding find_bonding(std::span<const MolecularAtom> atoms, const BondRule& rule,
                     std::vector<AtomPair>* bonds) {
  return atoms.size() <= every_pair_up_to ? find_bonding_pairwise(atoms, rule, bonds)
                                          : find_bonding_by_cells(atoms, rule, bonds);
}

// The atoms are sorted into a grid of cells at least as wide as the longest bond the rule
// allows among them, so that an atom's partners lie in its own cell or one of the 26 around it:
// a molecule of a thousand atoms costs some ten thousand pairs instead of half a million. Only
// the cells that hold atoms are visited, each pair of neighbouring cells once, and the atoms of a
// cell lie side by side in memory.
Bonding find_bonding_by_cells(std::span<const MolecularAtom> atoms, const BondRule& rule,
                              std::vector<AtomPair>* bonds) {
  const std::size_t n = atoms.size();
  if (n == 0) {
    if (bonds != nullptr) bonds->clear();
    return {};
  }
  const BondAtoms b(atoms, rule);
  const double longest = std::max(2.0 * *std::max_element(b.reaches.begin(), b.reaches.end()), 1e-3);
  Vec3 low = b.positions[0], high = b.positions[0];
  for (const Vec3& p : b.positions)
    for (std::size_t k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], p[k]);
      high[k] = std::max(high[k], p[k]);
    }
  const double extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
  if (!(extent < 1e7)) return find_bonding_pairwise(atoms, rule, bonds);  // not finite, or far apart

  // Cells wider than the longest bond by a margin that rounding cannot eat up, at most 8 per atom
  // (wider cells where the atoms are spread thin).
  double width = longest + 0.01;
  std::array<int, 3> size{};
  for (;;) {
    for (std::size_t k = 0; k < 3; ++k)
      size[k] = static_cast<int>((high[k] - low[k]) / width) + 1;
    if (static_cast<double>(size[0]) * size[1] * size[2] <= 8.0 * static_cast<double>(n)) break;
    width *= 1.5;
  }
  auto index_of = [&size](int x, int y, int z) {
    return static_cast<std::size_t>((x * size[1] + y) * size[2] + z);
  };
  // Each atom's cell, and the atoms sorted by cell: those of cell c are sorted[start[c]] ..
  // sorted[start[c + 1] - 1].
  std::vector<std::array<int, 3>> cell(n);
  const auto cells = static_cast<std::size_t>(size[0]) * static_cast<std::size_t>(size[1]) *
                     static_cast<std::size_t>(size[2]);
  std::vector<std::size_t> start(cells + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < 3; ++k)
      cell[i][k] = std::min(size[k] - 1, static_cast<int>((b.positions[i][k] - low[k]) / width));
    ++start[index_of(cell[i][0], cell[i][1], cell[i][2]) + 1];
  }
  std::partial_sum(start.begin(), start.end(), start.begin());
  // What the search looks at of an atom, side by side in the order of the cells.
  struct CellAtom {
    Vec3 position;
    double reach;
    std::size_t atom;
  };
  std::vector<CellAtom> sorted(n);
  {
    std::vector<std::size_t> filled(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
      sorted[filled[index_of(cell[i][0], cell[i][1], cell[i][2])]++] = {b.positions[i], b.reaches[i], i};
  }

  // Each pair of neighbouring cells is looked at once, from the first of the two in the grid's
  // order. The cells of a row (x, y) follow one another, so that three neighbours in a row are
  // one span of the sorted atoms: a cell that holds atoms is searched with itself and the next
  // cell of its row, and with the three cells around z in the rows (x, y + 1), (x + 1, y - 1),
  // (x + 1, y) and (x + 1, y + 1).
  PairTally tally(b, rule, bonds);
  auto search = [&](std::size_t a_begin, std::size_t a_end, std::size_t b_begin, std::size_t b_end) {
    for (std::size_t a = a_begin; a < a_end; ++a) {
      const CellAtom& p = sorted[a];
      for (std::size_t c = std::max(b_begin, a + 1); c < b_end; ++c) {
        const CellAtom& q = sorted[c];
        // The same squared distance as from q to p: a difference changes sign exactly.
        const Vec3 d = q.position - p.position;
        tally.look(p.atom, q.atom, dot(d, d), p.reach + q.reach);
      }
    }
  };
  static constexpr std::array<std::array<int, 2>, 4> next_rows = {{{0, 1}, {1, -1}, {1, 0}, {1, 1}}};
  for (std::size_t first = 0; first < n;) {
    const auto [x, y, z] = cell[sorted[first].atom];
    const std::size_t end = start[index_of(x, y, z) + 1];
    search(first, end, first, start[index_of(x, y, std::min(z + 1, size[2] - 1)) + 1]);
    for (const auto& [dx, dy] : next_rows) {
      if (x + dx >= size[0] || y + dy < 0 || y + dy >= size[1]) continue;
      search(first, end, start[index_of(x + dx, y + dy, std::max(z - 1, 0))],
             start[index_of(x + dx, y + dy, std::min(z + 1, size[2] - 1)) + 1]);
    }
    first = end;
  }

  // Every pair within `longest` of each other has been looked at: the bonds are complete, and a
  // non-bonded pair that near is the nearest of all. Without one, the nearest lies farther, where
  // no pair is bonded, and cells twice as wide at each round seek it.
  if (!(tally.nonbonded().any && tally.nonbonded().value <= longest * longest)) {
    for (double reach = 2 * longest;; reach *= 2) {
      const CellGrid grid(b.positions, reach);
      for (std::size_t i = 0; i < n; ++i)
        grid.any_near(b.positions[i], [&](int k) {
          const auto j = static_cast<std::size_t>(k);
          if (j <= i) return false;
          const Vec3 d = b.positions[j] - b.positions[i];
          const double d2 = dot(d, d);
          if (d2 > longest * longest) tally.offer_nonbonded(d2, i, j);
          return false;
        });
      if ((tally.nonbonded().any && tally.nonbonded().value <= reach * reach) || grid.single_cell()) break;
    }
  }
  return tally.bonding(atoms);
}

Bonding find_bonding_pairwise(std::span<const MolecularAtom> atoms, const BondRule& rule,
                              std::vector<AtomPair>* bonds) {
  const BondAtoms b(atoms, rule);
  PairTally tally(b, rule, bonds);
  // Each atom's squared distances to the atoms after it, and the squares of their reaches, are
  // worked out first, coordinate by coordinate (a loop the compiler runs two pairs at a time), and
  // then looked at.
  const std::size_t n = atoms.size();
  std::vector<double> x(n), y(n), z(n), d2(n), reach2(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = b.positions[i][0];
    y[i] = b.positions[i][1];
    z[i] = b.positions[i][2];
  }
  const double* reaches = b.reaches.data();
  for (std::size_t i = 0; i < n; ++i) {
    const double xi = x[i], yi = y[i], zi = z[i], ri = reaches[i];
    for (std::size_t j = i + 1; j < n; ++j) {
      const double dx = x[j] - xi, dy = y[j] - yi, dz = z[j] - zi;
      d2[j] = dx * dx + dy * dy + dz * dz;  // as dot(d, d), to the last bit
      reach2[j] = (ri + reaches[j]) * (ri + reaches[j]);
    }
    for (std::size_t j = i + 1; j < n; ++j)
      tally.look_squared(i, j, d2[j], reach2[j]);
  }
  return tally.bonding(atoms);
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
                                                        const PropertySettings& settings,
                                                        std::vector<AtomPair>* bonds) {
  if (atoms.empty()) return std::nullopt;
  MolecularProperties p;
  std::vector<SymmetryAtom> symmetry_atoms;
  symmetry_atoms.reserve(atoms.size());
  for (const MolecularAtom& a : atoms) {
    if (!within_reach(a.position)) return std::nullopt;
    p.molecular_mass += a.isotope_mass > 0.0 ? a.isotope_mass : a.standard_weight;
    p.monoisotopic_mass += a.isotopic_mass();
    p.isotopes = p.isotopes || a.isotope_mass > 0.0;
    symmetry_atoms.push_back({a.element, a.isotopic_mass(), a.position});
  }
  const Inertia inertia = inertia_of(symmetry_atoms);
  const PointGroup group = find_point_group(symmetry_atoms, inertia, settings.symmetry_tolerance);
  p.point_group = group.symbol;
  p.symmetry_tolerance = group.tolerance;
  p.principal_moments = inertia.moments;
  const int count = group.symbol == "Kh" ? 0 : group.infinite() ? 1 : 3;
  p.rotational_constants = rotational_constants(p.principal_moments, count);
  p.bonding = find_bonding(atoms, rule, bonds);
  return p;
}

std::optional<MolecularProperties> molecular_properties(const Geometry& geometry, int atoms_read,
                                                        const PropertySettings& settings) {
  const std::vector<MolecularAtom> atoms = molecular_atoms(geometry, atoms_read);
  return molecular_properties(atoms, element_table_bond_rule(), settings);
}

namespace {

void put_contact(std::string& out, std::string_view key, const std::optional<Contact>& c) {
  out.append(key);
  if (!c) {
    out += '-';
    return;
  }
  put_number(out, c->distance);
  for (int n : {c->first, c->second, c->first_element, c->second_element}) {
    out += ',';
    put_number(out, n);
  }
}

bool take_contact(std::string_view& text, std::string_view key, std::optional<Contact>& contact) {
  if (!take(text, key)) return false;
  if (take(text, "-")) return true;
  Contact c;
  if (!take_number(text, c.distance) || !take(text, ",") || !take_number(text, c.first) || !take(text, ",") ||
      !take_number(text, c.second) || !take(text, ",") || !take_number(text, c.first_element) ||
      !take(text, ",") || !take_number(text, c.second_element) || c.first < 1 || c.second < 1 ||
      !is_real_element(c.first_element) || !is_real_element(c.second_element))
    return false;
  contact = c;
  return true;
}

}  // namespace

std::string properties_record(const MolecularProperties& p) {
  std::string out;
  out.reserve(360);
  out = "group=";
  out += ascii_point_group(p.point_group);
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
  out += p.isotopes ? " isotopes=1" : " isotopes=0";
  out += " fragments=";
  put_number(out, p.bonding.fragments);
  put_contact(out, " closest=", p.bonding.closest_nonbonded);
  put_contact(out, " pair=", p.bonding.closest_pair);
  put_contact(out, " tightest=", p.bonding.tightest_bond);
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
      (count != 0 && count != 1 && count != 3))
    return std::nullopt;
  if (take(text, " isotopes=1"))
    p.isotopes = true;
  else if (!take(text, " isotopes=0"))
    return std::nullopt;
  if (!take(text, " fragments=") || !take_number(text, p.bonding.fragments) ||
      !take_contact(text, " closest=", p.bonding.closest_nonbonded) ||
      !take_contact(text, " pair=", p.bonding.closest_pair) ||
      !take_contact(text, " tightest=", p.bonding.tightest_bond) || !text.empty())
    return std::nullopt;
  p.rotational_constants = rotational_constants(p.principal_moments, count);
  return p;
}

}  // namespace molsite
