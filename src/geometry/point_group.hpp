// The point group of a molecule: the rotations, reflections and improper rotations about its
// centre of mass that carry every atom onto an atom of the same kind (element and mass), found
// within a distance tolerance and named by its Schoenflies symbol.
#pragma once

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/vector_math.hpp"

namespace molsite {

/// An atom as the search for symmetry sees it. Atoms of the same element and the same mass are
/// of one kind, and only they may be carried onto each other; give every atom of an element
/// the same mass unless its isotope is named.
struct SymmetryAtom {
  int element = 0;    ///< 1..97
  double mass = 0.0;  ///< u; sets the centre of mass and the moments of inertia
  Vec3 position{};    ///< Å
};

/// How far (Å) an operation may carry an atom from the nearest atom of its kind. The tolerance
/// is absolute, not a share of the molecule's size, because what blurs a symmetry is an error
/// of each atom's position, and that does not grow with the molecule: coordinates printed with
/// four decimals are off by 0.00005 Å at most, optimised geometries by about 0.001 Å. 0.01 Å
/// lies well above both and well below the distortions chemists count as lowering a symmetry
/// (a few hundredths of an ångström and more); a relative tolerance would let a 1000-atom
/// cluster 30 Å across blur by tenths of an ångström and hold a diatomic to a hair.
inline constexpr double default_symmetry_tolerance = 0.01;

/// Positions farther from the origin than this (Å) are refused: no molecule spans them, and
/// their squares and spans would overflow.
inline constexpr double largest_coordinate = 1e6;

/// True when every coordinate of `p` is a number within largest_coordinate of 0.
inline bool within_reach(const Vec3& p) {
  return std::fabs(p[0]) <= largest_coordinate && std::fabs(p[1]) <= largest_coordinate &&
         std::fabs(p[2]) <= largest_coordinate;
}

/// The centre of mass and the principal moments of inertia of some atoms.
struct Inertia {
  Vec3 centre{};                    ///< Å
  std::array<double, 3> moments{};  ///< u Å², rising
  std::array<Vec3, 3> axes{};       ///< unit vectors, axes[k] belongs to moments[k]
};

/// Centre of mass and principal axes of `atoms` (at least one). With no mass at all the centre
/// is the mean position.
Inertia inertia_of(std::span<const SymmetryAtom> atoms);

/// A point group found for a set of atoms.
struct PointGroup {
  /// Schoenflies symbol in UTF-8: "C1", "Cs", "Ci", "C3v", "D6h", "S4", "Td", "Ih", "C∞v",
  /// "D∞h" (∞ is U+221E); "Kh" for a single atom (the group of a sphere). Empty for no atoms.
  std::string symbol;
  /// The same symbol in ASCII, for file names and filters: "Cinfv" and "Dinfh" for the linear
  /// groups, every other symbol as it is.
  std::string ascii_symbol;
  double tolerance = 0.0;  ///< Å, the tolerance the operations were checked with
  Vec3 centre{};           ///< Å, the centre of mass: the point every operation keeps
  /// The operations as matrices acting on positions taken from the centre, the identity first:
  /// the whole group for a finite group; for C∞v, D∞h and Kh representatives of its kinds of
  /// operation (the identity, a rotation by one radian about the axis, a mirror plane through
  /// it and, for D∞h and Kh, the inversion, the mirror plane across the axis and a two-fold
  /// axis across it).
  std::vector<Mat3> operations;
  /// The unit axis of a linear molecule (C∞v, D∞h); zero otherwise.
  Vec3 axis{};

  /// True for the groups with infinitely many operations: C∞v, D∞h and Kh.
  bool infinite() const { return symbol == "Kh" || axis != Vec3{}; }
};

/// Where `operation` of `group` carries `position` (Å).
inline Vec3 apply(const PointGroup& group, const Mat3& operation, const Vec3& position) {
  return group.centre + operation * (position - group.centre);
}

/// The point group of `atoms` (dummy atoms and translation vectors left out by the caller).
/// An operation belongs to it when it carries every atom to within `tolerance` (Å) of an atom of
/// the same kind. Throws std::invalid_argument when `tolerance` is not a positive finite number,
/// a mass is not finite or a coordinate is not a number within largest_coordinate.
///
/// The search: the centre of mass; a single point (Kh); a line (C∞v or D∞h); the principal
/// moments, which tell an asymmetric top (only two-fold axes and mirror planes, along principal
/// directions) from a symmetric top (one axis of higher order, along its unique moment) and a
/// spherical one (several higher axes: T, O or I). Candidate axes and planes come from the
/// smallest set of alike atoms at one distance from the centre, which every operation permutes:
/// through an atom of it, through the midpoint of two, across the plane of three; a higher axis
/// is sought across such triples only for near-spherical tops, and then at most 2^18 triples,
/// so that the work stays bounded for large symmetric clusters. Each candidate is checked on
/// every atom, whose image is sought among the alike atoms at its distance from the centre
/// (through a grid of cells where there are many), and an element found is fitted to all atoms
/// by least squares. The group is then built whole from what was found (a principal axis and
/// its order, a two-fold axis across it, one improper operation, or the frame of a cubic or
/// icosahedral group) and named.
PointGroup find_point_group(std::span<const SymmetryAtom> atoms,
                            double tolerance = default_symmetry_tolerance);

/// The same with the atoms' centre of mass and principal axes already at hand.
PointGroup find_point_group(std::span<const SymmetryAtom> atoms, const Inertia& inertia,
                            double tolerance = default_symmetry_tolerance);

/// True when `operation` about `centre` carries each atom to within `tolerance` of an atom of
/// its kind, tried against every atom: the plain twin of the search's check through cells.
bool carries_onto_alike(std::span<const SymmetryAtom> atoms, const Vec3& centre, const Mat3& operation,
                        double tolerance);

/// The ASCII form of a Schoenflies symbol (see PointGroup::ascii_symbol): "Cinfv" and "Dinfh"
/// for C∞v and D∞h, every other symbol as it is.
std::string ascii_point_group(std::string_view symbol);

/// Number of operations of the finite group named `symbol` (UTF-8 or ASCII form), or 0 for an
/// infinite group or a text that names no point group.
int point_group_order(std::string_view symbol);

}  // namespace molsite
