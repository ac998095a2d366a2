// Textbook molecules for the tests of the chemistry read off a geometry, each built from its
// bond lengths and angles (C60 and adamantane by construction), with the point group it must
// have; and the few element facts they need, typed by hand: standard atomic weights (IUPAC,
// conventional values), masses of the most abundant isotopes, covalent radii (Cordero et al.
// 2008) and the bond rule 0.4 Å < d <= r_i + r_j + 0.45 Å.
#pragma once

#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/molecular_properties.hpp"
#include "geometry/point_group.hpp"
#include "geometry/vector_math.hpp"

namespace molsite::testing {

struct ElementFactRow {
  int z;
  double standard_weight;  // u
  double monoisotopic;     // u
  double radius;           // Å
};

// clang-format off
inline constexpr std::array<ElementFactRow, 13> element_fact_rows{{
    {1, 1.008, 1.00782503223, 0.31},        {5, 10.81, 11.00930536, 0.84},
    {6, 12.011, 12.0, 0.76},                {7, 14.007, 14.00307400443, 0.71},
    {8, 15.999, 15.99491461957, 0.66},      {9, 18.998403162, 18.99840316273, 0.57},
    {10, 20.1797, 19.9924401762, 0.58},     {15, 30.973761998, 30.97376199842, 1.07},
    {16, 32.06, 31.9720711744, 1.05},       {17, 35.45, 34.968852682, 1.02},
    {26, 55.845, 55.93493633, 1.32},        {35, 79.904, 78.9183376, 1.20},
    {54, 131.293, 131.9041550856, 1.40},
}};
// clang-format on

/// The row of element `z`; the tests use no other elements (a missing one stops the test).
inline const ElementFactRow& fact_row(int z) {
  for (const ElementFactRow& row : element_fact_rows)
    if (row.z == z) return row;
  std::abort();
}

inline bool test_bonded(int zi, int zj, double d) {
  return d > 0.4 && d <= fact_row(zi).radius + fact_row(zj).radius + 0.45;
}
inline double test_reach(int z) {
  return fact_row(z).radius + 0.225;
}
inline double test_radius(int z) {
  return fact_row(z).radius;
}
inline const BondRule test_bond_rule{test_bonded, test_reach, test_radius};

/// An atom of element `z` at `p` with its element's masses; `isotope` the mass a data set names.
inline MolecularAtom make_atom(int z, const Vec3& p, double isotope = 0.0) {
  MolecularAtom a;
  a.element = z;
  a.position = p;
  a.standard_weight = fact_row(z).standard_weight;
  a.monoisotopic_mass = fact_row(z).monoisotopic;
  a.isotope_mass = isotope;
  return a;
}

/// The atoms as the search for symmetry takes them (the isotopic mass of each).
inline std::vector<SymmetryAtom> symmetry_atoms(const std::vector<MolecularAtom>& atoms) {
  std::vector<SymmetryAtom> out;
  for (const MolecularAtom& a : atoms)
    out.push_back({a.element, a.isotopic_mass(), a.position});
  return out;
}

inline constexpr double deg = std::numbers::pi / 180.0;

/// The position of an atom bonded to `a` at `bond` (Å), with the angle to `b` at `a` and the
/// dihedral about a-b from `c` in degrees, as a Z-matrix places it.
inline Vec3 place(const Vec3& a, const Vec3& b, const Vec3& c, double bond, double angle, double dihedral) {
  const Vec3 ab = unit(b - a);
  const Vec3 n = unit(cross(c - b, ab));
  const Vec3 m = cross(ab, n);  // across a-b, towards c: a dihedral of 0 puts the atom beside c
  const double t = angle * deg, f = dihedral * deg;
  return a + bond * (std::cos(t) * ab + std::sin(t) * std::cos(f) * m + std::sin(t) * std::sin(f) * n);
}

/// A point at distance `r` from the origin in the direction of `v`.
inline Vec3 along(const Vec3& v, double r) {
  return r * unit(v);
}

/// Hydrogen atoms of a CH group: along the bisector away from the neighbours.
inline Vec3 methine_h(const Vec3& c, const std::vector<Vec3>& neighbours, double bond) {
  Vec3 sum{0, 0, 0};
  for (const Vec3& n : neighbours)
    sum = sum + unit(n - c);
  return c + along(-1.0 * sum, bond);
}

/// The two hydrogen atoms of a CH2 group bonded to n1 and n2, at angle `hch` (degrees) in the
/// plane across that of n1-C-n2.
inline std::array<Vec3, 2> methylene_h(const Vec3& c, const Vec3& n1, const Vec3& n2, double bond,
                                       double hch) {
  const Vec3 out = unit(-1.0 * (unit(n1 - c) + unit(n2 - c)));
  const Vec3 side = unit(cross(n1 - c, n2 - c));
  const double h = hch / 2 * deg;
  return {c + bond * (std::cos(h) * out + std::sin(h) * side),
          c + bond * (std::cos(h) * out - std::sin(h) * side)};
}

struct TextbookMolecule {
  std::string name;
  std::string group;  // UTF-8 Schoenflies symbol
  std::vector<MolecularAtom> atoms;
};

inline std::vector<MolecularAtom> water_atoms() {
  // O-H 0.9572 Å, H-O-H 104.52°, in the xz plane with the two-fold axis along z.
  const double r = 0.9572, half = 104.52 / 2 * deg;
  return {make_atom(8, {0, 0, 0}), make_atom(1, {r * std::sin(half), 0, r * std::cos(half)}),
          make_atom(1, {-r * std::sin(half), 0, r * std::cos(half)})};
}

inline std::vector<MolecularAtom> benzene_atoms() {
  // C-C 1.397 Å, C-H 1.084 Å, a regular hexagon in the xy plane.
  std::vector<MolecularAtom> atoms;
  for (int k = 0; k < 6; ++k) {
    const Vec3 radial{std::cos(k * 60 * deg), std::sin(k * 60 * deg), 0};
    atoms.push_back(make_atom(6, 1.397 * radial));
    atoms.push_back(make_atom(1, (1.397 + 1.084) * radial));
  }
  return atoms;
}

/// An XY3 pyramid (or plane, for `hxh` 120°) with the X-Y bond `bond` (Å) and angle `hxh`
/// (degrees) between the Y atoms, three-fold axis along z.
inline std::vector<MolecularAtom> pyramid(int x, int y, double bond, double hxh) {
  const double rho = 2 * bond * std::sin(hxh / 2 * deg) / std::sqrt(3.0);
  const double h = std::sqrt(std::max(0.0, bond * bond - rho * rho));
  std::vector<MolecularAtom> atoms{make_atom(x, {0, 0, 0})};
  for (int k = 0; k < 3; ++k)
    atoms.push_back(make_atom(y, {rho * std::cos(k * 120 * deg), rho * std::sin(k * 120 * deg), -h}));
  return atoms;
}

/// Ethane: C-C 1.535 Å along z, C-H 1.094 Å, H-C-C 111.2°; the far methyl group turned by
/// `turn` degrees (60 staggered, 0 eclipsed).
inline std::vector<MolecularAtom> ethane(double turn) {
  const double cc = 1.535, ch = 1.094, out = (180 - 111.2) * deg;
  std::vector<MolecularAtom> atoms{make_atom(6, {0, 0, cc / 2}), make_atom(6, {0, 0, -cc / 2})};
  for (int k = 0; k < 3; ++k) {
    const double a = k * 120 * deg, b = (k * 120 + turn) * deg;
    const double rho = ch * std::sin(out), dz = ch * std::cos(out);
    atoms.push_back(make_atom(1, {rho * std::cos(a), rho * std::sin(a), cc / 2 + dz}));
    atoms.push_back(make_atom(1, {rho * std::cos(b), rho * std::sin(b), -cc / 2 - dz}));
  }
  return atoms;
}

/// Ferrocene: Fe between two C5H5 rings 3.32 Å apart, C-C 1.42 Å, C-H 1.08 Å; the lower ring
/// turned by `turn` degrees (0 eclipsed, 36 staggered).
inline std::vector<MolecularAtom> ferrocene(double turn) {
  const double ring = 1.42 / (2 * std::sin(36 * deg)), half_gap = 1.66;
  std::vector<MolecularAtom> atoms{make_atom(26, {0, 0, 0})};
  for (int side = 0; side < 2; ++side)
    for (int k = 0; k < 5; ++k) {
      const double a = (k * 72 + (side == 1 ? turn : 0)) * deg;
      const Vec3 radial{std::cos(a), std::sin(a), 0};
      const Vec3 height{0, 0, side == 0 ? half_gap : -half_gap};
      atoms.push_back(make_atom(6, ring * radial + height));
      atoms.push_back(make_atom(1, (ring + 1.08) * radial + height));
    }
  return atoms;
}

/// Adamantane C10H16: four CH bridgeheads on alternate corners of a cube, six CH2 groups out
/// along the cube's axes, C-C 1.54 Å, C-H 1.09 Å, H-C-H 107°.
inline std::vector<MolecularAtom> adamantane() {
  const double s = 0.89;                                    // bridgehead at s (±1, ±1, ±1)
  const double t = s + std::sqrt(1.54 * 1.54 - 2 * s * s);  // methylene at t along an axis
  const std::array<Vec3, 4> heads{{{s, s, s}, {s, -s, -s}, {-s, s, -s}, {-s, -s, s}}};
  std::vector<MolecularAtom> atoms;
  std::vector<Vec3> methylenes;
  for (int axis = 0; axis < 3; ++axis)
    for (double sign : {1.0, -1.0}) {
      Vec3 c{0, 0, 0};
      c[static_cast<std::size_t>(axis)] = sign * t;
      methylenes.push_back(c);
    }
  for (const Vec3& c : methylenes) {
    std::vector<Vec3> bonded;
    for (const Vec3& h : heads)
      if (norm(h - c) < 1.6) bonded.push_back(h);
    atoms.push_back(make_atom(6, c));
    for (const Vec3& h : methylene_h(c, bonded[0], bonded[1], 1.09, 107))
      atoms.push_back(make_atom(1, h));
  }
  for (const Vec3& head : heads) {
    std::vector<Vec3> bonded;
    for (const Vec3& c : methylenes)
      if (norm(head - c) < 1.6) bonded.push_back(c);
    atoms.push_back(make_atom(6, head));
    atoms.push_back(make_atom(1, methine_h(head, bonded, 1.09)));
  }
  return atoms;
}

/// C60, the truncated icosahedron: the cyclic turns of (0, ±1, ±3φ), (±1, ±(2 + φ), ±2φ) and
/// (±φ, ±2, ±φ³), edges 2 long, scaled to 1.44 Å.
inline std::vector<MolecularAtom> buckminsterfullerene() {
  const double phi = std::numbers::phi, scale = 1.44 / 2;
  const std::array<Vec3, 3> seeds{{{0, 1, 3 * phi}, {1, 2 + phi, 2 * phi}, {phi, 2, phi * phi * phi}}};
  std::vector<MolecularAtom> atoms;
  for (const Vec3& seed : seeds)
    for (int signs = 0; signs < 8; ++signs) {
      Vec3 p = seed;
      bool repeated = false;
      for (std::size_t i = 0; i < 3; ++i) {
        if (signs & (1 << i)) {
          if (p[i] == 0.0) repeated = true;  // -0 is 0: that sign gives no new vertex
          p[i] = -p[i];
        }
      }
      if (repeated) continue;
      for (int turn = 0; turn < 3; ++turn) {
        const auto at = [&](int k) { return p[static_cast<std::size_t>((k + turn) % 3)]; };
        atoms.push_back(make_atom(6, scale * Vec3{at(0), at(1), at(2)}));
      }
    }
  return atoms;
}

inline std::vector<TextbookMolecule> textbook_molecules() {
  std::vector<TextbookMolecule> m;
  m.push_back({"water", "C2v", water_atoms()});
  m.push_back({"ammonia", "C3v", pyramid(7, 1, 1.012, 106.67)});
  m.push_back({"planar ammonia", "D3h", pyramid(7, 1, 1.012, 120)});
  {
    // Methane: C-H 1.087 Å to alternate corners of a cube.
    std::vector<MolecularAtom> a{make_atom(6, {0, 0, 0})};
    for (const Vec3& v : {Vec3{1, 1, 1}, Vec3{1, -1, -1}, Vec3{-1, 1, -1}, Vec3{-1, -1, 1}})
      a.push_back(make_atom(1, along(v, 1.087)));
    m.push_back({"methane", "Td", a});
  }
  m.push_back({"benzene", "D6h", benzene_atoms()});
  m.push_back({"staggered ethane", "D3d", ethane(60)});
  m.push_back({"eclipsed ethane", "D3h", ethane(0)});
  {
    // Allene: C=C 1.308 Å along z, C-H 1.087 Å, H-C-H 118.2°, the CH2 planes crossed.
    const double cc = 1.308, ch = 1.087, half = 118.2 / 2 * deg;
    const double side = ch * std::sin(half), out = ch * std::cos(half);
    m.push_back({"allene",
                 "D2d",
                 {make_atom(6, {0, 0, 0}), make_atom(6, {0, 0, cc}), make_atom(6, {0, 0, -cc}),
                  make_atom(1, {side, 0, cc + out}), make_atom(1, {-side, 0, cc + out}),
                  make_atom(1, {0, side, -cc - out}), make_atom(1, {0, -side, -cc - out})}});
  }
  {
    // Hydrogen peroxide: O-O 1.475 Å, O-H 0.950 Å, O-O-H 94.8°, H-O-O-H 111.5°.
    const Vec3 o1{0, 0, 0}, o2{1.475, 0, 0};
    const Vec3 h1 = place(o1, o2, {1.475, 1, 0}, 0.950, 94.8, 0);
    const Vec3 h2 = place(o2, o1, h1, 0.950, 94.8, 111.5);
    m.push_back({"hydrogen peroxide",
                 "C2",
                 {make_atom(8, o1), make_atom(8, o2), make_atom(1, h1), make_atom(1, h2)}});
  }
  {
    // trans-Diazene: N=N 1.252 Å, N-H 1.028 Å, N-N-H 106.9°, planar, H-N-N-H 180°.
    const Vec3 n1{0, 0, 0}, n2{1.252, 0, 0};
    const Vec3 h1 = place(n1, n2, {1.252, 1, 0}, 1.028, 106.9, 0);
    const Vec3 h2 = place(n2, n1, h1, 1.028, 106.9, 180);
    m.push_back(
        {"trans-diazene", "C2h", {make_atom(7, n1), make_atom(7, n2), make_atom(1, h1), make_atom(1, h2)}});
  }
  m.push_back(
      {"CHFClBr",
       "C1",
       {make_atom(6, {0, 0, 0}), make_atom(1, along({1, 1, 1}, 1.09)), make_atom(9, along({1, -1, -1}, 1.35)),
        make_atom(17, along({-1, 1, -1}, 1.77)), make_atom(35, along({-1, -1, 1}, 1.93))}});
  {
    // SF6: S-F 1.561 Å along the six half-axes.
    std::vector<MolecularAtom> a{make_atom(16, {0, 0, 0})};
    for (std::size_t axis = 0; axis < 3; ++axis)
      for (double sign : {1.0, -1.0}) {
        Vec3 p{0, 0, 0};
        p[axis] = sign * 1.561;
        a.push_back(make_atom(9, p));
      }
    m.push_back({"sulfur hexafluoride", "Oh", a});
  }
  {
    // PCl5: P-Cl 2.02 Å in the equatorial plane, 2.14 Å along the axis.
    std::vector<MolecularAtom> a{make_atom(15, {0, 0, 0}), make_atom(17, {0, 0, 2.14}),
                                 make_atom(17, {0, 0, -2.14})};
    for (int k = 0; k < 3; ++k)
      a.push_back(make_atom(17, {2.02 * std::cos(k * 120 * deg), 2.02 * std::sin(k * 120 * deg), 0}));
    m.push_back({"phosphorus pentachloride", "D3h", a});
  }
  {
    // XeF4: Xe-F 1.95 Å, square planar.
    std::vector<MolecularAtom> a{make_atom(54, {0, 0, 0})};
    for (int k = 0; k < 4; ++k)
      a.push_back(make_atom(9, {1.95 * std::cos(k * 90 * deg), 1.95 * std::sin(k * 90 * deg), 0}));
    m.push_back({"xenon tetrafluoride", "D4h", a});
  }
  {
    // Chair cyclohexane: C-C 1.526 Å, the ring atoms 0.25 Å above and below its mean plane in
    // turn; axial C-H along z, equatorial C-H 1.09 Å tilted away from the axial side.
    const double h = 0.25, ring = std::sqrt(1.526 * 1.526 - 4 * h * h);
    std::vector<MolecularAtom> a;
    for (int k = 0; k < 6; ++k) {
      const double up = k % 2 == 0 ? 1.0 : -1.0;
      const Vec3 radial{std::cos(k * 60 * deg), std::sin(k * 60 * deg), 0};
      const Vec3 c = ring * radial + Vec3{0, 0, up * h};
      a.push_back(make_atom(6, c));
      a.push_back(make_atom(1, c + Vec3{0, 0, up * 1.09}));
      a.push_back(make_atom(1, c + along(radial + Vec3{0, 0, -0.33 * up}, 1.09)));
    }
    m.push_back({"chair cyclohexane", "D3d", a});
  }
  m.push_back({"adamantane", "Td", adamantane()});
  m.push_back({"C60", "Ih", buckminsterfullerene()});
  m.push_back({"carbon dioxide",
               "D\u221Eh",
               {make_atom(8, {0, 0, -1.16}), make_atom(6, {0, 0, 0}), make_atom(8, {0, 0, 1.16})}});
  m.push_back({"hydrogen cyanide",
               "C\u221Ev",
               {make_atom(1, {0, 0, -1.066}), make_atom(6, {0, 0, 0}), make_atom(7, {0, 0, 1.156})}});
  m.push_back({"eclipsed ferrocene", "D5h", ferrocene(0)});
  m.push_back({"staggered ferrocene", "D5d", ferrocene(36)});
  {
    // Diborane: B-B 1.77 Å along x; terminal B-H 1.19 Å at H-B-H 121.5° in the xz plane,
    // bridging B-H 1.33 Å on the y axis.
    const double bb = 1.77 / 2, half = 121.5 / 2 * deg, bridge = std::sqrt(1.33 * 1.33 - bb * bb);
    std::vector<MolecularAtom> a{make_atom(5, {bb, 0, 0}), make_atom(5, {-bb, 0, 0}),
                                 make_atom(1, {0, bridge, 0}), make_atom(1, {0, -bridge, 0})};
    for (double sx : {1.0, -1.0})
      for (double sz : {1.0, -1.0})
        a.push_back(make_atom(1, {sx * (bb + 1.19 * std::cos(half)), 0, sz * 1.19 * std::sin(half)}));
    m.push_back({"diborane", "D2h", a});
  }
  return m;
}

/// The atoms of the textbook molecule called `name` (a missing one stops the test).
inline std::vector<MolecularAtom> textbook_molecule(const std::string& name) {
  for (const TextbookMolecule& m : textbook_molecules())
    if (m.name == name) return m.atoms;
  std::abort();
}

}  // namespace molsite::testing
