// Tests of the thumbnails: one circle per atom back to front in element colours, one line per
// bond, a picture for a single atom and a straight molecule, and the atoms a geometry gives.
#include "site/thumbnail.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/conversion.hpp"
#include "support/molecule_fixture.hpp"

namespace molsite {
namespace {

struct Circle {
  double x, y, r;
  std::string fill;
};

struct Picture {
  std::string text;
  std::vector<Circle> circles;  // in the order drawn
  int lines = 0;
};

Picture draw(const std::vector<DrawnAtom>& atoms, std::string_view title = "Molecule") {
  Picture picture;
  std::ostringstream out;
  write_thumbnail(out, atoms, title);
  picture.text = out.str();
  static const std::regex circle(
      R"re(<circle cx="([-0-9.]+)" cy="([-0-9.]+)" r="([0-9.]+)" fill="(#[0-9A-F]{6})"/>)re");
  for (auto it = std::sregex_iterator(picture.text.begin(), picture.text.end(), circle);
       it != std::sregex_iterator(); ++it)
    picture.circles.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), (*it)[4]});
  static const std::regex line(R"re(<line x1="[-0-9.]+" y1="[-0-9.]+" x2="[-0-9.]+" y2="[-0-9.]+"/>)re");
  picture.lines = static_cast<int>(std::distance(
      std::sregex_iterator(picture.text.begin(), picture.text.end(), line), std::sregex_iterator()));
  return picture;
}

int count_fill(const Picture& picture, const std::string& fill) {
  int n = 0;
  for (const Circle& c : picture.circles)
    n += c.fill == fill ? 1 : 0;
  return n;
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

TEST(Thumbnail, SmallMoleculesGiveOneCirclePerAtomAndOneLinePerBondInElementColours) {
  const std::vector<DrawnAtom> water{
      {8, {0, 0, 0.1173}}, {1, {0, 0.7572, -0.4692}}, {1, {0, -0.7572, -0.4692}}};
  const Picture w = draw(water);
  ASSERT_EQ(w.circles.size(), 3u);
  EXPECT_EQ(w.lines, 2);
  // A flat molecule has no depth: every atom in its full colour.
  EXPECT_EQ(count_fill(w, "#FF0D0D"), 1);
  EXPECT_EQ(count_fill(w, "#FFFFFF"), 2);

  const Picture b = draw(benzene());
  ASSERT_EQ(b.circles.size(), 12u);
  EXPECT_EQ(b.lines, 12);
  EXPECT_EQ(count_fill(b, "#909090"), 6);
  // Circles sized by covalent radius: carbon's to hydrogen's as 76 pm to 31 pm.
  for (const Circle& c : b.circles)
    EXPECT_NEAR(c.r / b.circles.front().r, c.fill == "#909090" ? 1.0 : 31.0 / 76.0, 0.02) << c.fill;
  EXPECT_EQ(b.circles.front().fill, "#909090");

  const Picture nitrogen = draw({{7, {0, 0, 0}}, {7, {1.1, 0, 0}}});
  EXPECT_EQ(count_fill(nitrogen, "#3050F8"), 2);
  EXPECT_EQ(nitrogen.lines, 1);
}

TEST(Thumbnail, AtomsAreDrawnBackToFrontAndDarkerWithDepth) {
  // Spread in x and y, a little in z: z is the depth; sulfur and carbon are nearer (larger z).
  const std::vector<DrawnAtom> atoms{{6, {0, 4, 0.5}}, {8, {-5, 0, 0}}, {16, {0, -4, 0.5}}, {7, {5, 0, 0}}};
  const Picture p = draw(atoms);
  ASSERT_EQ(p.circles.size(), 4u);
  EXPECT_EQ(p.lines, 0);
  // The farther ones first, at 0.6 of their colour; then the nearer ones in full colour.
  EXPECT_EQ(p.circles[0].fill, "#990808");
  EXPECT_EQ(p.circles[1].fill, "#1D3095");
  EXPECT_EQ(p.circles[2].fill, "#909090");
  EXPECT_EQ(p.circles[3].fill, "#FFFF30");
}

TEST(Thumbnail, SingleAtomsAndStraightMoleculesFitThePicture) {
  const struct {
    const char* name;
    std::vector<DrawnAtom> atoms;
    int lines;
  } cases[] = {
      {"single atom", {{26, {3, 4, 5}}}, 0},
      {"hydrogen cyanide", {{1, {0, 0, 0}}, {6, {1.066, 0, 0}}, {7, {2.219, 0, 0}}}, 2},
      {"carbon dioxide along z", {{8, {0, 0, -1.16}}, {6, {0, 0, 0}}, {8, {0, 0, 1.16}}}, 2},
      {"two atoms at one place", {{6, {1, 1, 1}}, {6, {1, 1, 1}}}, 0},
      {"two atoms 0.3 Å apart, a fault of the file", {{6, {1, 1, 1}}, {6, {1.3, 1, 1}}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture p = draw(c.atoms);
    EXPECT_EQ(p.text.find("nan"), std::string::npos);
    EXPECT_EQ(p.text.find("inf"), std::string::npos);
    ASSERT_EQ(p.circles.size(), c.atoms.size());
    EXPECT_EQ(p.lines, c.lines);
    for (const Circle& circle : p.circles) {
      EXPECT_GT(circle.r, 1.0);
      EXPECT_GE(circle.x - circle.r, 0.0);
      EXPECT_LE(circle.x + circle.r, 160.0);
      EXPECT_GE(circle.y - circle.r, 0.0);
      EXPECT_LE(circle.y + circle.r, 160.0);
    }
  }
  // A straight molecule lies across the picture, not along the line of sight.
  const Picture co2 = draw(cases[2].atoms);
  EXPECT_GT(std::fabs(co2.circles.front().x - co2.circles.back().x) +
                std::fabs(co2.circles.front().y - co2.circles.back().y),
            50);
}

TEST(Thumbnail, BondsOfALargeMoleculeAreFoundCellByCell) {
  // A cubic lattice of 7 x 7 x 7 carbon atoms 1.5 Å apart: neighbours along an edge are bonded
  // (1.5 Å), across a face they are not (2.12 Å). 3 x 7 x 7 x 6 bonds.
  std::vector<DrawnAtom> atoms;
  for (int x = 0; x < 7; ++x)
    for (int y = 0; y < 7; ++y)
      for (int z = 0; z < 7; ++z)
        atoms.push_back({6, {1.5 * x - 4.4, 1.5 * y + 0.3, 1.5 * z - 2.0}});
  const Picture p = draw(atoms);
  EXPECT_EQ(p.circles.size(), 343u);
  EXPECT_EQ(p.lines, 882);
}

TEST(Thumbnail, BondsFoundByCellsAreThoseOfEveryPair) {
  // Clouds of atoms of the usual elements and heavy ones (whose long bonds set the cells' width),
  // dense and spread thin, on a grid of 0.25 Å so that atoms lie on the cells' borders.
  std::mt19937 random(22);
  const int elements[] = {1, 1, 6, 6, 7, 8, 16, 35, 53, 55};
  for (double box : {6.0, 20.0, 60.0}) {
    std::vector<DrawnAtom> atoms;
    std::uniform_int_distribution<int> step(0, static_cast<int>(box * 4));
    std::uniform_int_distribution<std::size_t> element(0, std::size(elements) - 1);
    for (int k = 0; k < 600; ++k)
      atoms.push_back(
          {elements[element(random)], {step(random) * 0.25, step(random) * 0.25, step(random) * 0.25}});
    SCOPED_TRACE(box);
    std::vector<AtomPair> by_cells = find_bonds(atoms);
    std::sort(by_cells.begin(), by_cells.end());
    const std::vector<AtomPair> every_pair = find_bonds_pairwise(atoms);
    EXPECT_GT(every_pair.size(), 40u);
    EXPECT_EQ(by_cells, every_pair);
  }
}

TEST(Thumbnail, TitleIsEscapedAndTheSameAtomsGiveTheSameText) {
  const Picture p = draw(benzene(), "Ring <b>&</b> \"C6\"\x01");
  EXPECT_NE(p.text.find("<title>Ring &lt;b&gt;&amp;&lt;/b&gt; &quot;C6&quot;\xEF\xBF\xBD</title>"),
            std::string::npos);
  EXPECT_EQ(draw(benzene(), "Ring <b>&</b> \"C6\"\x01").text, p.text);
  EXPECT_TRUE(p.text.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"160\" height=\"160\""));
  EXPECT_TRUE(p.text.ends_with("</svg>\n"));
}

TEST(ThumbnailAtoms, DummyAtomsAndPseudoElementsAreLeftOutAndAStoppedConversionKeepsWhatItPlaced) {
  using testing::MoleculeFixture;
  {
    // Converted: the positions of the atoms that are not dummy atoms stand in the first columns.
    MoleculeFixture s;
    s.load({{6, 0, 0, 0}, {99, 1, 0, 0}, {8, 1.2, 0, 0}, {107, 5, 0, 0}});
    ASSERT_NE(internal_to_cartesian(s.ws), Placement::stopped);
    const std::vector<DrawnAtom> atoms = atoms_to_draw(s.g, 4, false);
    ASSERT_EQ(atoms.size(), 2u);
    EXPECT_EQ(atoms[0].element, 6);
    EXPECT_EQ(atoms[1].element, 8);
    EXPECT_EQ(atoms[1].position, (Vec3{1.2, 0, 0}));
    // A listing that shows fewer atoms (" 0SCF" with " COORD") lowers the count; the atoms read
    // are drawn all the same.
    s.g.set_atom_count(1);
    EXPECT_EQ(atoms_to_draw(s.g, 4, false).size(), 2u);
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
    EXPECT_EQ(draw(atoms).circles.size(), 3u);
  }
}

}  // namespace
}  // namespace molsite
