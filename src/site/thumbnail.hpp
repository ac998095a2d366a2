// The thumbnail of a molecule: a small SVG picture drawn from its Cartesian coordinates, the
// molecule turned so that its largest spread lies in the picture plane, atoms as circles in their
// element colours (sized by covalent radius, shaded by depth, drawn back to front) and bonds as
// lines. The picture depends on nothing but the atoms, so a rebuild writes it byte for byte again.
#pragma once

#include <ostream>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/geometry.hpp"

namespace molsite {

/// Width and height of a thumbnail, in pixels.
inline constexpr int thumbnail_size = 160;

/// An atom of the picture: element 1..97 and position in Å.
struct DrawnAtom {
  int element = 0;
  Vec3 position{};
};

/// The atoms of a converted geometry that a thumbnail shows: the atoms among 1..atoms_read of a
/// real element (1..97) with a finite position, in order; dummy atoms, translation vectors and
/// other pseudo-elements are left out. After a conversion that stopped (coincident atoms) the
/// positions still stand atom by atom, and the atoms it did not place (those given by internal
/// coordinates that stand at the origin, where the conversion puts them) are left out as well.
std::vector<DrawnAtom> atoms_to_draw(const Geometry& geometry, int atoms_read, bool conversion_stopped);

/// Two atoms, by their places in the atoms drawn; the first below the second.
using AtomPair = std::pair<std::size_t, std::size_t>;

/// The bonds a picture draws, by the table's bond rule (`bonded` in geometry/elements.hpp): the
/// pairs of atoms farther apart than 0.4 Å and no farther than their covalent radii and 0.45 Å
/// allow. A large molecule's bonds are searched cell by cell and come in no particular order.
std::vector<AtomPair> find_bonds(std::span<const DrawnAtom> atoms);

/// The same bonds found by trying every pair of atoms, in order: the plain way, which
/// find_bonds takes for a small molecule.
std::vector<AtomPair> find_bonds_pairwise(std::span<const DrawnAtom> atoms);

/// Writes the SVG picture of the atoms, with `title` (the species) as its title. A single atom
/// and a straight molecule are drawn as well; no atom at all gives an empty picture.
void write_thumbnail(std::ostream& out, std::span<const DrawnAtom> atoms, std::string_view title);

}  // namespace molsite
