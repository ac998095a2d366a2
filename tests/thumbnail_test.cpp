// Tests of the thumbnails: the first view's turn, a small molecule's discs where that view puts
// them, in element colours, joined edge to edge and every one of them in sight, a large one's
// skeleton of what shows, the atoms a geometry gives, and the bonds by the places of its atoms.
#include "site/thumbnail.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/conversion.hpp"
#include "geometry/elements.hpp"
#include "site/first_view.hpp"
#include "support/geometry_math.hpp"
#include "support/molecule_fixture.hpp"
#include "support/thumbnail_picture.hpp"

namespace molsite {
namespace {

using testing::area_in_sight;
using testing::PictureDisc;
using testing::ThumbnailPicture;

ThumbnailPicture draw(const std::vector<DrawnAtom>& atoms, std::string_view title = "Molecule") {
  std::ostringstream out;
  write_thumbnail(out, atoms, find_bonds(atoms), title);
  return testing::read_thumbnail(out.str());
}

// The shade (0..1) by which `fill` ("#RRGGBB") is `colour` darkened, or -1 when it is not.
double shade_of(const std::string& fill, std::uint32_t colour) {
  double shade = -1;
  for (int channel = 0; channel < 3; ++channel) {
    const int given = std::stoi(fill.substr(1 + 2 * static_cast<std::size_t>(channel), 2), nullptr, 16);
    const auto full = static_cast<int>((colour >> (16 - 8 * channel)) & 0xFF);
    if (full == 0) {
      if (given != 0) return -1;
      continue;
    }
    const double s = given / static_cast<double>(full);
    if (shade >= 0 && std::fabs(s - shade) > 1.5 / full) return -1;
    if (shade < 0) shade = s;
  }
  return shade;
}

// Discs in the colour of element z, shaded by depth as the pictures shade them.
int discs_of(const ThumbnailPicture& picture, int z) {
  return static_cast<int>(
      std::count_if(picture.discs.begin(), picture.discs.end(), [z](const PictureDisc& disc) {
        const double shade = shade_of(disc.fill, element_colour(z));
        return shade >= 0.59 && shade <= 1.0;
      }));
}

std::vector<DrawnAtom> water() {
  return {{8, {0, 0, 0.1173}}, {1, {0, 0.7572, -0.4692}}, {1, {0, -0.7572, -0.4692}}};
}

std::vector<DrawnAtom> benzene() {
  std::vector<DrawnAtom> atoms;
  for (int k = 0; k < 6; ++k) {
    const double angle = k * std::numbers::pi / 3;
    atoms.push_back({6, {1.397 * std::cos(angle), 1.397 * std::sin(angle), 0}});
    atoms.push_back({1, {2.481 * std::cos(angle), 2.481 * std::sin(angle), 0}});
  }
  return atoms;
}

// A cloud of atoms of the usual elements, none closer than 1 Å to another, as crowded as a
// molecule: every view of it hides some atoms behind others.
std::vector<DrawnAtom> cloud(unsigned seed, int count) {
  std::mt19937 random(seed);
  const int elements[] = {1, 1, 1, 6, 6, 7, 8, 16};
  const double box = 1.3 * std::cbrt(static_cast<double>(count));
  std::uniform_real_distribution<double> place(0, box);
  std::uniform_int_distribution<std::size_t> element(0, std::size(elements) - 1);
  std::vector<DrawnAtom> atoms;
  while (static_cast<int>(atoms.size()) < count) {
    const Vec3 p{place(random), place(random), place(random)};
    if (std::all_of(atoms.begin(), atoms.end(),
                    [&p](const DrawnAtom& a) { return testing::distance(a.position, p) >= 1.0; }))
      atoms.push_back({elements[element(random)], p});
  }
  return atoms;
}

// A flat sheet of carbon hexagons 1.42 Å apart, within `radius` Å of its middle.
std::vector<DrawnAtom> sheet(double radius) {
  std::vector<DrawnAtom> atoms;
  const double a = 1.42 * std::sqrt(3.0);
  for (int i = -30; i <= 30; ++i)
    for (int j = -30; j <= 30; ++j)
      for (double shift : {0.0, 1.0 / 3}) {
        const double x = (i + shift + 0.5 * (j + shift)) * a;
        const double y = (j + shift) * a * std::sqrt(3.0) / 2;
        if (x * x + y * y < radius * radius) atoms.push_back({6, {x, y, 0}});
      }
  return atoms;
}

TEST(Thumbnail, DiscsLieWhereTheFirstViewPutsTheAtomsSeenFromTheFront) {
  // A molecule with a translation vector: turned with it, as the viewer turns every atom of the
  // coordinate file, but not drawn.
  std::vector<DrawnAtom> atoms = cloud(7, 12);
  atoms.push_back({translation_vector, {4, 0, 0}});
  std::vector<Vec3> positions;
  for (const DrawnAtom& atom : atoms)
    positions.push_back(atom.position);
  const std::vector<Vec3> turned = first_view(positions);
  // Back to front: the atoms by depth are the discs in the order drawn.
  std::vector<std::size_t> order(atoms.size() - 1);
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&turned](std::size_t a, std::size_t b) { return turned[a][2] < turned[b][2]; });
  const ThumbnailPicture picture = draw(atoms);
  ASSERT_EQ(picture.discs.size(), order.size());
  // Across is x, up is -y in the picture, at one scale: fitted to all the discs, they lie where
  // it puts them to within the tenth of a pixel they are written in.
  const auto n = static_cast<double>(order.size());
  double mean_x = 0, mean_y = 0, mean_px = 0, mean_py = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    mean_x += turned[order[k]][0] / n;
    mean_y += turned[order[k]][1] / n;
    mean_px += picture.discs[k].x / n;
    mean_py += picture.discs[k].y / n;
  }
  double moved = 0, spread = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Vec3& p = turned[order[k]];
    moved +=
        (p[0] - mean_x) * (picture.discs[k].x - mean_px) - (p[1] - mean_y) * (picture.discs[k].y - mean_py);
    spread += (p[0] - mean_x) * (p[0] - mean_x) + (p[1] - mean_y) * (p[1] - mean_y);
  }
  const double scale = moved / spread;
  EXPECT_GT(scale, 5);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Vec3& p = turned[order[k]];
    SCOPED_TRACE(k);
    EXPECT_NEAR(picture.discs[k].x, mean_px + (p[0] - mean_x) * scale, 0.1);
    EXPECT_NEAR(picture.discs[k].y, mean_py - (p[1] - mean_y) * scale, 0.1);
    EXPECT_GT(shade_of(picture.discs[k].fill, element_colour(atoms[order[k]].element)), 0.59);
  }
  const std::size_t a = order.front(), b = order.back();
  // Nearer discs are brighter: the farthest at 0.6 of its colour, the nearest in full.
  EXPECT_NEAR(shade_of(picture.discs.front().fill, element_colour(atoms[a].element)), 0.6, 0.01);
  EXPECT_NEAR(shade_of(picture.discs.back().fill, element_colour(atoms[b].element)), 1.0, 0.01);
}

TEST(Thumbnail, SmallMoleculesAreDiscsInElementColoursWithBondsFromEdgeToEdge) {
  const struct {
    const char* name;
    std::vector<DrawnAtom> atoms;
    std::vector<std::pair<int, int>> elements;  // element, discs
    std::size_t bonds;
  } cases[] = {
      {"water", water(), {{8, 1}, {1, 2}}, 2},
      {"benzene", benzene(), {{6, 6}, {1, 6}}, 12},
      {"dinitrogen", {{7, {0, 0, 0}}, {7, {1.1, 0, 0}}}, {{7, 2}}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ThumbnailPicture picture = draw(c.atoms);
    EXPECT_EQ(picture.discs.size(), c.atoms.size());
    for (const auto& [z, count] : c.elements)
      EXPECT_EQ(discs_of(picture, z), count) << "element " << z;
    ASSERT_EQ(picture.lines.size(), c.bonds);
    // Each end of a bond on the edge of a disc: no bond runs across a disc.
    for (const auto& line : picture.lines) {
      for (const auto& [x, y] : {std::pair{line.x1, line.y1}, std::pair{line.x2, line.y2}}) {
        const bool on_an_edge = std::any_of(
            picture.discs.begin(), picture.discs.end(),
            [&](const PictureDisc& d) { return std::fabs(std::hypot(x - d.x, y - d.y) - d.r) < 0.2; });
        EXPECT_TRUE(on_an_edge) << x << " " << y;
      }
    }
  }
  // Discs sized by element as the viewer's balls: carbon's to hydrogen's as 0.43 Å to 0.28 Å.
  const ThumbnailPicture ring = draw(benzene());
  const auto [smallest, largest] =
      std::minmax_element(ring.discs.begin(), ring.discs.end(),
                          [](const PictureDisc& a, const PictureDisc& b) { return a.r < b.r; });
  EXPECT_NEAR(largest->r / smallest->r, (0.18 + 0.76 / 3) / (0.18 + 0.31 / 3), 0.03);
}

TEST(Thumbnail, EveryDiscOfASmallMoleculeKeepsASpotInSight) {
  // Crowded clouds of atoms, in which the first view puts atoms behind nearer ones: the nearer
  // discs shrink until a spot of each one behind shows (a disc of a pixel's radius, less the
  // outline drawn round the discs).
  int shrunk = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    for (int count : {8, 30, 90, 200}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", " << count << " atoms");
      const std::vector<DrawnAtom> atoms = cloud(seed, count);
      const ThumbnailPicture picture = draw(atoms);
      if (picture.discs.empty()) continue;  // crowded into a skeleton
      ASSERT_EQ(picture.discs.size(), atoms.size());
      const double largest_hydrogen =
          std::max_element(picture.discs.begin(), picture.discs.end(),
                           [](const PictureDisc& a, const PictureDisc& b) { return a.r < b.r; })
              ->r *
          (0.18 + 0.31 / 3) / (0.18 + 1.05 / 3);
      for (std::size_t k = 0; k < picture.discs.size(); ++k) {
        EXPECT_GE(area_in_sight(picture.discs, k), 2.0) << "disc " << k << " of " << picture.discs.size();
        shrunk += picture.discs[k].r < largest_hydrogen - 0.2 ? 1 : 0;
      }
    }
  }
  EXPECT_GT(shrunk, 10);  // the rule was needed
}

TEST(Thumbnail, ALargeOrCrowdedMoleculeIsASkeletonOfWhatShows) {
  // A flat sheet of 1000 carbon atoms with hydrogens at its rim: one stick per C-C bond, as the
  // sheet is seen nearly face on and nothing hides, and no hydrogen.
  std::vector<DrawnAtom> flake = sheet(29);
  const std::size_t carbons = flake.size();
  ASSERT_GT(carbons, 1000u);
  const std::vector<AtomPair> cc_bonds = find_bonds(flake);
  for (std::size_t i = 0; i < carbons; ++i) {
    const Vec3& p = flake[i].position;
    if (std::hypot(p[0], p[1]) > 27.5) flake.push_back({1, {p[0] * 1.04, p[1] * 1.04, 0}});
  }
  const ThumbnailPicture picture = draw(flake);
  EXPECT_TRUE(picture.discs.empty());
  EXPECT_EQ(picture.sticks.size(), cc_bonds.size());
  EXPECT_EQ(picture.text.find("#D9D9D9"), std::string::npos);  // hydrogen's white, as sticks show it
  EXPECT_LT(picture.text.size(), 10000u);

  // A block of diamond, each carbon bonded to four: the sticks of its front faces hide many of
  // those behind them, which are left out.
  std::vector<DrawnAtom> diamond;
  const double a = 3.567;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      for (int k = 0; k < 5; ++k)
        for (const Vec3& b : {Vec3{0, 0, 0}, Vec3{0, 0.5, 0.5}, Vec3{0.5, 0, 0.5}, Vec3{0.5, 0.5, 0}})
          for (double quarter : {0.0, 0.25})
            diamond.push_back(
                {6, {a * (i + b[0] + quarter), a * (j + b[1] + quarter), a * (k + b[2] + quarter)}});
  const std::size_t diamond_bonds = find_bonds(diamond).size();
  const ThumbnailPicture block = draw(diamond);
  EXPECT_TRUE(block.dots.empty());
  EXPECT_GT(block.sticks.size(), diamond_bonds / 5);
  EXPECT_LT(block.sticks.size(), diamond_bonds * 4 / 5);

  // A cluster of 333 waters: the oxygens, bonded to no other heavy atom, are dots, those hidden
  // behind nearer ones left out; no hydrogen.
  std::vector<DrawnAtom> waters;
  std::mt19937 random(3);
  std::uniform_real_distribution<double> jitter(-0.3, 0.3);
  for (int i = 0; i < 7 && waters.size() < 999; ++i)
    for (int j = 0; j < 7 && waters.size() < 999; ++j)
      for (int k = 0; k < 7 && waters.size() < 999; ++k) {
        const Vec3 o{2.9 * i + jitter(random), 2.9 * j + jitter(random), 2.9 * k + jitter(random)};
        waters.push_back({8, o});
        waters.push_back({1, {o[0] + 0.757, o[1] + 0.586, o[2]}});
        waters.push_back({1, {o[0] - 0.757, o[1] + 0.586, o[2]}});
      }
  ASSERT_EQ(waters.size(), 999u);
  const ThumbnailPicture cluster = draw(waters);
  EXPECT_TRUE(cluster.discs.empty());
  EXPECT_TRUE(cluster.sticks.empty());
  EXPECT_GT(cluster.dots.size(), 100u);
  EXPECT_LT(cluster.dots.size(), 333u);
  EXPECT_LT(cluster.text.size(), 4000u);

  // A close-packed metal cluster: each atom bonded to twelve others is a dot, its bonds not drawn.
  std::vector<DrawnAtom> gold;
  for (int i = -4; i <= 4; ++i)
    for (int j = -4; j <= 4; ++j)
      for (int k = -4; k <= 4; ++k)
        if ((i + j + k) % 2 == 0 && i * i + j * j + k * k <= 20)
          gold.push_back({79, {2.04 * i, 2.04 * j, 2.04 * k}});
  const ThumbnailPicture metal = draw(gold);
  EXPECT_TRUE(metal.sticks.empty());
  EXPECT_GT(metal.dots.size(), 20u);
  EXPECT_LT(metal.dots.size(), gold.size());

  // A long chain of few atoms is a skeleton too: as discs it would be a row of specks.
  std::vector<DrawnAtom> chain;
  for (int k = 0; k < 60; ++k)
    chain.push_back({6, {1.27 * k, 0.42 * (k % 2), 0}});
  const ThumbnailPicture long_chain = draw(chain);
  EXPECT_TRUE(long_chain.discs.empty());
  EXPECT_FALSE(long_chain.sticks.empty());
}

TEST(Thumbnail, SingleAtomsAndStraightMoleculesFitThePicture) {
  const struct {
    const char* name;
    std::vector<DrawnAtom> atoms;
    std::size_t marks;
    std::size_t lines;
  } cases[] = {
      {"single atom", {{26, {3, 4, 5}}}, 1, 0},
      {"hydrogen cyanide", {{1, {0, 0, 0}}, {6, {1.066, 0, 0}}, {7, {2.219, 0, 0}}}, 3, 2},
      {"carbon dioxide along z", {{8, {0, 0, -1.16}}, {6, {0, 0, 0}}, {8, {0, 0, 1.16}}}, 3, 2},
      {"two atoms at one place", {{6, {1, 1, 1}}, {6, {1, 1, 1}}}, 2, 0},
      {"two atoms 0.3 Å apart, a fault of the file", {{6, {1, 1, 1}}, {6, {1.3, 1, 1}}}, 2, 0},
      // Drawn at a scale where the other two are within a pixel of each other: one dot.
      {"an atom far away", {{6, {0, 0, 0}}, {8, {1.2, 0, 0}}, {6, {1e7, 0, 0}}}, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ThumbnailPicture p = draw(c.atoms);
    EXPECT_EQ(p.text.find("nan"), std::string::npos);
    EXPECT_EQ(p.text.find("inf"), std::string::npos);
    EXPECT_EQ(p.text.find('*'), std::string::npos);
    std::vector<PictureDisc> marks = p.discs;
    marks.insert(marks.end(), p.dots.begin(), p.dots.end());
    ASSERT_EQ(marks.size(), c.marks);
    EXPECT_EQ(p.lines.size(), c.lines);
    for (const PictureDisc& mark : marks) {
      EXPECT_GE(mark.x - mark.r, 0.0);
      EXPECT_LE(mark.x + mark.r, 160.0);
      EXPECT_GE(mark.y - mark.r, 0.0);
      EXPECT_LE(mark.y + mark.r, 160.0);
    }
  }
  // A straight molecule lies across the picture, not along the line of sight.
  const ThumbnailPicture co2 = draw(cases[2].atoms);
  EXPECT_GT(std::fabs(co2.discs.front().x - co2.discs.back().x), 80);
  // Nothing to draw: a picture with its title and nothing else.
  EXPECT_TRUE(draw({{translation_vector, {1, 0, 0}}}).discs.empty());
}

TEST(Thumbnail, BondsAreThoseOfTheRealAtomsByTheirPlaces) {
  // A translation vector and a ghost atom among the atoms take places but no bonds: the bonds of
  // the rest are those of the one search, by the places of the atoms in the picture's list.
  const std::vector<DrawnAtom> atoms{{8, {0, 0, 0}},          {translation_vector, {0.5, 0, 0}},
                                     {1, {0.96, 0, 0}},       {1, {-0.24, 0.93, 0}},
                                     {dummy_atom, {0, 0, 0}}, {1, {5, 5, 5}}};
  EXPECT_EQ(find_bonds(atoms), (std::vector<AtomPair>{{0, 2}, {0, 3}}));
  // A lattice of 7 x 7 x 7 carbon atoms 1.5 Å apart, searched by cells: 3 x 7 x 7 x 6 bonds.
  std::vector<DrawnAtom> lattice;
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 7; ++y)
      for (int z = 0; z < 7; ++z)
        lattice.push_back({6, {1.5 * x - 4.4, 1.5 * y + 0.3, 1.5 * z - 2.0}});
  EXPECT_EQ(find_bonds(lattice).size(), 882u);
}

TEST(Thumbnail, TitleIsEscapedAndTheSameAtomsGiveTheSameText) {
  const ThumbnailPicture p = draw(benzene(), "Ring <b>&</b> \"C6\"\x01");
  EXPECT_NE(p.text.find("<title>Ring &lt;b&gt;&amp;&lt;/b&gt; &quot;C6&quot;\xEF\xBF\xBD</title>"),
            std::string::npos);
  EXPECT_EQ(draw(benzene(), "Ring <b>&</b> \"C6\"\x01").text, p.text);
  EXPECT_TRUE(p.text.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"160\" height=\"160\""));
  EXPECT_TRUE(p.text.ends_with("</svg>\n"));
}

TEST(ThumbnailAtoms, TheCoordinateFilesAtomsAtItsPositionsAndAStoppedConversionKeepsWhatItPlaced) {
  using testing::MoleculeFixture;
  {
    // Converted: the positions of the atoms that are not dummy atoms stand in the first columns,
    // translation vectors among them; they are taken as the coordinate file writes them.
    MoleculeFixture s;
    s.load({{6, 0, 0, 0}, {99, 1, 0, 0}, {8, 1.2000049, 0, 0}, {107, 5, 0, 0}});
    ASSERT_NE(internal_to_cartesian(s.ws), Placement::stopped);
    const std::vector<DrawnAtom> atoms = atoms_to_draw(s.g, 4, false);
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_EQ(atoms[0].element, 6);
    EXPECT_EQ(atoms[1].element, 8);
    EXPECT_EQ(atoms[1].position, (Vec3{1.2, 0, 0}));  // " 1.20000", as the viewer reads it
    EXPECT_EQ(atoms[2].element, translation_vector);
    // A listing that shows fewer atoms (" 0SCF" with " COORD") lowers the count; the atoms read
    // are drawn all the same.
    s.g.set_atom_count(1);
    EXPECT_EQ(atoms_to_draw(s.g, 4, false).size(), 3u);
  }
  {
    // Translation vectors alone: nothing to draw.
    MoleculeFixture s;
    s.load({{107, 5, 0, 0}, {107, 0, 5, 0}});
    ASSERT_NE(internal_to_cartesian(s.ws), Placement::stopped);
    EXPECT_TRUE(atoms_to_draw(s.g, 2, false).empty());
  }
  {
    // Atoms 2 and 3, the references of atom 4, coincide: atoms 4 and 5 are not placed.
    MoleculeFixture s;
    s.load(
        {{6, 0, 0, 0}, {8, 1.2, 0, 0}, {7, 1.2, 0, 0}, {1, 1.0, 90, 0, 2, 3, 1}, {1, 1.0, 90, 0, 1, 2, 3}});
    s.g.cartesian_coords[5] = {9, 9, 9};  // left by an earlier molecule
    ASSERT_EQ(internal_to_cartesian(s.ws), Placement::stopped);
    const std::vector<DrawnAtom> atoms = atoms_to_draw(s.g, 5, true);
    ASSERT_EQ(atoms.size(), 3u);
    EXPECT_EQ(atoms[2].element, 7);
    EXPECT_EQ(draw(atoms).discs.size(), 3u);
  }
}

}  // namespace
}  // namespace molsite
