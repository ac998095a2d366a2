// The thumbnail of a molecule: a small SVG picture of the viewer's first view of it (the same
// turn, the element table's colours and its one bond rule). A small molecule is drawn as discs
// and bonds, every atom at least partly in sight; a large or crowded one as a skeleton of sticks
// in element colours without its hydrogens, of which only what shows at 160 x 160 pixels is
// written. The picture depends on nothing but the atoms, so a rebuild writes it byte for byte
// again.
#pragma once

#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "geometry/geometry.hpp"
#include "geometry/molecular_properties.hpp"

namespace molsite {

/// Width and height of a thumbnail, in pixels.
inline constexpr int thumbnail_size = 160;

/// An atom of the picture: element 1..107 and position in Å. Atoms of real elements (1..97) are
/// drawn; pseudo-atoms (a translation vector "Tv", ...) are turned with them, as the viewer
/// turns every atom of the coordinate file, but not drawn.
struct DrawnAtom {
  int element = 0;
  Vec3 position{};
};

/// The atoms of a converted geometry that a thumbnail turns: those the coordinate file holds (the
/// atoms among 1..atoms_read that are not dummy atoms, in order, translation vectors and other
/// pseudo-atoms included), at the positions the file gives them (5 decimals, as the viewer reads
/// them), without those whose position is not finite. After a conversion that stopped
/// (coincident atoms) the positions still stand atom by atom, and the atoms it did not place
/// (those given by internal coordinates that stand at the origin, where the conversion puts them)
/// are left out as well. No atom at all when none of them is of a real element: there is
/// nothing to draw.
std::vector<DrawnAtom> atoms_to_draw(const Geometry& geometry, int atoms_read, bool conversion_stopped);

/// The bonds between the real atoms among `atoms` by the table's bond rule (`bonded` in
/// geometry/elements.hpp: farther apart than 0.4 Å and no farther than their covalent radii and
/// 0.45 Å allow), as pairs of their places in `atoms`, in order: the one search of bonds
/// (find_bonding), for atoms whose bonds the properties of their geometry did not give.
std::vector<AtomPair> find_bonds(std::span<const DrawnAtom> atoms);

/// Writes the SVG picture of the atoms with their `bonds` (as find_bonds gives them: pairs of
/// places in `atoms`, in order), with `title` as its title (the text a reader is given for the
/// picture). A single atom and a straight molecule are drawn as well; no atom of a real element
/// gives an empty picture.
void write_thumbnail(std::ostream& out, std::span<const DrawnAtom> atoms, std::span<const AtomPair> bonds,
                     std::string_view title);

}  // namespace molsite
