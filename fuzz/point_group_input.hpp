// Molecules made symmetric by construction for the search for point groups: a point group of
// any family, built from its generators in a frame of its own, carries a few points (some laid
// on its axes, planes or centre) to all their images; the molecule is then turned, shifted and,
// if asked, blurred far below the tolerance. The search must find a group that holds every
// operation of the one built, and every operation it reports must hold; and the bonds found by
// cells must be those of every pair. The fuzz target draws the choices from raw bytes; the tests
// make them by hand.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/molecular_properties.hpp"
#include "geometry/point_group.hpp"
#include "geometry/vector_math.hpp"

namespace molsite::fuzzing {

/// The families of point groups, each with its order n where it has one.
enum class Family { C, Cs, Ci, Cnv, Cnh, S2n, D, Dnh, Dnd, T, Td, Th, O, Oh, I, Ih, linear, linear_h };
inline constexpr int family_count = 18;

struct GroupChoice {
  Family family = Family::C;
  int n = 1;  ///< the order of the main axis: Cn, Cnv, Cnh, Dn, Dnh, Dnd; S2n has 2n
};

/// The symbol of the group built; the search may find a larger one.
inline std::string symbol_of(const GroupChoice& g) {
  const std::string n = std::to_string(g.n);
  switch (g.family) {
    case Family::C:
      return "C" + n;
    case Family::Cs:
      return "Cs";
    case Family::Ci:
      return "Ci";
    case Family::Cnv:
      return "C" + n + "v";
    case Family::Cnh:
      return "C" + n + "h";
    case Family::S2n:
      return "S" + std::to_string(2 * g.n);
    case Family::D:
      return "D" + n;
    case Family::Dnh:
      return "D" + n + "h";
    case Family::Dnd:
      return "D" + n + "d";
    case Family::T:
      return "T";
    case Family::Td:
      return "Td";
    case Family::Th:
      return "Th";
    case Family::O:
      return "O";
    case Family::Oh:
      return "Oh";
    case Family::I:
      return "I";
    case Family::Ih:
      return "Ih";
    case Family::linear:
      return "C\u221Ev";
    case Family::linear_h:
      return "D\u221Eh";
  }
  return "";
}

/// Generators of the group in its own frame: main axis z, a two-fold axis across it along x,
/// for the cubic and icosahedral groups two-fold axes along x, y and z. The linear groups are
/// stood in for by a rotation about z by one radian (and the inversion).
inline std::vector<Mat3> generators_of(const GroupChoice& g) {
  constexpr double pi = std::numbers::pi;
  const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  const Mat3 cn = rotation_matrix(z, 2 * pi / g.n);
  const Mat3 c2x = rotation_matrix(x, pi);
  const Mat3 c3 = rotation_matrix(unit(Vec3{1, 1, 1}), 2 * pi / 3);
  const std::vector<Mat3> t{rotation_matrix(z, pi), c2x, c3};
  auto plus = [](std::vector<Mat3> v, const Mat3& m) {
    v.push_back(m);
    return v;
  };
  switch (g.family) {
    case Family::C:
      return {cn};
    case Family::Cs:
      return {reflection_matrix(z)};
    case Family::Ci:
      return {inversion_matrix};
    case Family::Cnv:
      return {cn, reflection_matrix(y)};
    case Family::Cnh:
      return {cn, reflection_matrix(z)};
    case Family::S2n:
      return {reflection_matrix(z) * rotation_matrix(z, pi / g.n)};
    case Family::D:
      return {cn, c2x};
    case Family::Dnh:
      return {cn, c2x, reflection_matrix(z)};
    case Family::Dnd:
      return {cn, c2x, reflection_matrix(rotation_matrix(z, pi / (2 * g.n) + pi / 2) * x)};
    case Family::T:
      return t;
    case Family::Td:
      return plus(t, reflection_matrix(unit(Vec3{1, -1, 0})));
    case Family::Th:
      return plus(t, inversion_matrix);
    case Family::O:
      return {rotation_matrix(z, pi / 2), c3};
    case Family::Oh:
      return {rotation_matrix(z, pi / 2), c3, inversion_matrix};
    case Family::I:
      return plus(t, rotation_matrix(unit(Vec3{0, 1, std::numbers::phi}), 2 * pi / 5));
    case Family::Ih:
      return {rotation_matrix(unit(Vec3{0, 1, std::numbers::phi}), 2 * pi / 5), c3, c2x, inversion_matrix};
    case Family::linear:
      return {rotation_matrix(z, 1.0), reflection_matrix(y)};
    case Family::linear_h:
      return {rotation_matrix(z, 1.0), reflection_matrix(y), inversion_matrix};
  }
  return {};
}

/// Every product of the generators (at most 240; the linear groups: their generators alone).
inline std::vector<Mat3> elements_of(const GroupChoice& g) {
  const std::vector<Mat3> gens = generators_of(g);
  if (g.family == Family::linear || g.family == Family::linear_h) return gens;
  std::vector<Mat3> group{identity_matrix};
  for (std::size_t next = 0; next < group.size() && group.size() <= 240; ++next)
    for (const Mat3& m : gens) {
      const Mat3 p = m * group[next];
      if (std::none_of(group.begin(), group.end(),
                       [&](const Mat3& e) { return squared_difference(e, p) < 1e-12; }))
        group.push_back(p);
    }
  return group;
}

/// One point to be carried around: its element, where it starts (in the group's frame) and,
/// when `onto` is not 0, the element of the group whose powers it is first averaged over, which
/// lays it on that element's axis, plane or centre.
struct SeedPoint {
  int element = 6;
  Vec3 position{};
  int onto = 0;
};

/// A molecule built from `seeds` under group `g`, turned by the unit quaternion `turn` (w, x, y,
/// z; normalised here), shifted by `shift` and moved by `noise` (a function of the atom's place
/// giving a displacement in Å), with the search's findings checked. Returns what went wrong, or
/// "" (also for a molecule that is no fair test: no atom, or two atoms closer than 0.5 Å).
template <class Noise>
std::string check_symmetric_molecule(const GroupChoice& g, const std::vector<SeedPoint>& seeds,
                                     std::array<double, 4> turn, const Vec3& shift, Noise&& noise) {
  const std::vector<Mat3> group = elements_of(g);
  const bool linear = g.family == Family::linear || g.family == Family::linear_h;
  std::vector<SymmetryAtom> atoms;
  for (const SeedPoint& seed : seeds) {
    Vec3 p = seed.position;
    if (linear) p = {0, 0, p[2]};
    if (seed.onto > 0) {
      // The mean of p over the powers of one element lies on what that element keeps fixed.
      const Mat3& m = group[static_cast<std::size_t>(seed.onto) % group.size()];
      Vec3 sum = p, q = p;
      int count = 1;
      for (; count < 240; ++count) {
        q = m * q;
        if (norm(q - p) < 1e-9) break;
        sum = sum + q;
      }
      p = (1.0 / count) * sum;
    }
    std::vector<Mat3> images = group;
    if (g.family == Family::linear_h) images = {identity_matrix, inversion_matrix};
    if (g.family == Family::linear) images = {identity_matrix};
    for (const Mat3& m : images) {
      const Vec3 image = m * p;
      const bool known = std::any_of(atoms.begin(), atoms.end(), [&](const SymmetryAtom& a) {
        return a.element == seed.element && norm(a.position - image) < 1e-6;
      });
      if (!known) atoms.push_back({seed.element, seed.element == 1 ? 1.008 : 2.0 * seed.element, image});
    }
  }
  if (atoms.empty() || atoms.size() > 1000) return "";
  for (std::size_t i = 0; i < atoms.size(); ++i)
    for (std::size_t j = i + 1; j < atoms.size(); ++j)
      if (norm(atoms[i].position - atoms[j].position) < 0.5) return "";

  double length = std::sqrt(turn[0] * turn[0] + turn[1] * turn[1] + turn[2] * turn[2] + turn[3] * turn[3]);
  if (!(length > 1e-6) || !std::isfinite(length)) {
    turn = {1, 0, 0, 0};
    length = 1;
  }
  const double w = turn[0] / length, x = turn[1] / length, y = turn[2] / length, z = turn[3] / length;
  const Mat3 q{{{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}}};
  for (std::size_t k = 0; k < atoms.size(); ++k)
    atoms[k].position = q * atoms[k].position + shift + noise(k);

  // The bond search by cells against every pair, on the same atoms.
  std::vector<MolecularAtom> molecule;
  for (std::size_t k = 0; k < atoms.size(); ++k)
    molecule.push_back({static_cast<int>(k) + 1, atoms[k].element, atoms[k].position, 0, 0, 0});
  const BondRule rule = element_table_bond_rule();
  std::vector<AtomPair> by_cells, every_pair;
  if (!(find_bonding_by_cells(molecule, rule, &by_cells) ==
        find_bonding_pairwise(molecule, rule, &every_pair)) ||
      by_cells != every_pair)
    return "the bonds found by cells differ from those of every pair";

  const PointGroup found = find_point_group(atoms, default_symmetry_tolerance);
  if (found.operations.empty() || squared_difference(found.operations.front(), identity_matrix) > 1e-18)
    return "the operations found do not begin with the identity";
  for (const Mat3& m : found.operations)
    if (!carries_onto_alike(atoms, found.centre, m, found.tolerance))
      return "an operation of " + found.symbol + " does not carry the atoms onto alike ones";
  if (!found.infinite() && static_cast<int>(found.operations.size()) != point_group_order(found.symbol))
    return found.symbol + " was found with " + std::to_string(found.operations.size()) + " operations";
  // Operations that hold only within the tolerance need not make a group: atoms that form a
  // regular tetrahedron to within 0.008 Å hold some operations of Td and not others, and the
  // search may then pick another subgroup than the one built. The search must find the group
  // built whenever whatever else it found holds well within the tolerance.
  std::vector<Mat3> built;
  for (const Mat3& element : group)
    built.push_back(q * element * transposed(q));
  const double sharp = found.tolerance / 10;
  if (found.infinite() && !linear) {
    for (const SymmetryAtom& a : atoms) {
      const Vec3 p = a.position - found.centre;
      if (norm(p - dot(p, found.axis) * found.axis) > sharp) return "";
    }
  }
  if (!found.infinite()) {
    for (const Mat3& f : found.operations) {
      const bool extra = std::none_of(built.begin(), built.end(),
                                      [&](const Mat3& m) { return squared_difference(f, m) < 1e-3; });
      if (extra && !carries_onto_alike(atoms, found.centre, f, sharp)) return "";
    }
  }
  for (const Mat3& m : built) {
    bool held;
    if (found.symbol == "Kh") {
      held = true;
    } else if (found.infinite()) {
      // C∞v keeps the axis as it is; D∞h may turn it over.
      const Vec3 image = m * found.axis;
      held =
          norm(image - found.axis) < 1e-3 || (found.symbol == "D\u221Eh" && norm(image + found.axis) < 1e-3);
    } else {
      held = std::any_of(found.operations.begin(), found.operations.end(),
                         [&](const Mat3& f) { return squared_difference(f, m) < 1e-3; });
    }
    if (!held)
      return "built as " + symbol_of(g) + ", found " + found.symbol + ", which lacks one of its operations";
  }
  return "";
}

/// Reads the choices of a molecule from raw bytes (zeros once they run out) and checks it.
inline std::string point_group_input(std::string_view bytes) {
  std::size_t at = 0;
  auto byte = [&]() -> unsigned { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : 0u; };
  auto number = [&](double low, double high) {
    const unsigned v = byte() << 8 | byte();
    return low + (high - low) * v / 65535.0;
  };
  GroupChoice g;
  g.family = static_cast<Family>(byte() % family_count);
  g.n = 2 + static_cast<int>(byte() % 9);
  if (g.family == Family::C) g.n = 1 + static_cast<int>(byte() % 10);
  std::vector<SeedPoint> seeds(1 + byte() % 3);
  static constexpr std::array<int, 4> elements{1, 6, 8, 17};
  for (SeedPoint& s : seeds) {
    s.element = elements[byte() % elements.size()];
    s.position = {number(-4, 4), number(-4, 4), number(-4, 4)};
    s.onto = static_cast<int>(byte() % 4 == 0 ? byte() : 0);
  }
  std::array<double, 4> turn{number(-1, 1), number(-1, 1), number(-1, 1), number(-1, 1)};
  const Vec3 shift{number(-50, 50), number(-50, 50), number(-50, 50)};
  const double blur = byte() % 4 == 0 ? 1e-4 : 0.0;
  const std::uint32_t salt = byte();
  return check_symmetric_molecule(g, seeds, turn, shift, [&](std::size_t k) {
    // A fixed pattern of small displacements, different for every atom.
    const double a = static_cast<double>((k * 2654435761u + salt) % 1000) / 1000.0 - 0.5;
    const double b = static_cast<double>((k * 40503u + salt * 7) % 1000) / 1000.0 - 0.5;
    return Vec3{blur * a, blur * b, blur * (a - b)};
  });
}

}  // namespace molsite::fuzzing
