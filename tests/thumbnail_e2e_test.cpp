// The thumbnails as the built program writes them: for the small molecules of the example site,
// of the fixture site and of the bench's generator, one disc per atom of the coordinate file and
// every disc in sight; a generated molecule of 1000 atoms as a skeleton of a few kilobytes; and
// the first view of every coordinate file turned as the viewer kit turns it, run by node.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/elements.hpp"
#include "site/first_view.hpp"
#include "support/test_support.hpp"
#include "support/thumbnail_picture.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::RunResult;
using testing::TempSite;

struct CoordinateFile {
  std::vector<std::string> symbols;
  std::vector<Vec3> positions;  // as a reader of the text gets them
};

CoordinateFile read_coordinates(const fs::path& file) {
  CoordinateFile read;
  std::istringstream lines(read_file(file));
  std::string line;
  std::getline(lines, line);
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string symbol, x, y, z;
    if (!(fields >> symbol >> x >> y >> z)) break;
    Vec3 p{};
    for (std::size_t k = 0; k < 3; ++k) {
      const std::string& text = k == 0 ? x : k == 1 ? y : z;
      std::from_chars(text.data(), text.data() + text.size(), p[k]);
    }
    read.symbols.push_back(symbol);
    read.positions.push_back(p);
  }
  return read;
}

bool real_element(const std::string& symbol) {
  std::string code = symbol;
  for (char& c : code)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (code.size() == 1) code += ' ';
  return is_real_element(find_element(code));
}

// The example site, the fixture site and a list of the bench's generator, built.
struct SmallMolecules {
  TempSite example, fixture, generated;
  std::vector<fs::path> folders;

  SmallMolecules() {
    fs::copy(testing::source_dir() / "examples" / "site", example.work(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    RunResult run = testing::run_molsite(example.work(), {"molecules.txt", "data_sets"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    fs::copy(testing::source_dir() / "tests" / "fixtures" / "site" / "work", fixture.work(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    run = testing::run_molsite(fixture.work(), {"fixtures.txt", "data"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    run = testing::run_program("/usr/bin/env", generated.root(),
                               {"python3", (testing::source_dir() / "bench" / "generate.py").string(),
                                generated.work().string(), "40", "30", "60", "7"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    run = testing::run_molsite(generated.work(), {"bench.txt", "data_sets"});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    folders = {example.pages(), fixture.pages(), generated.pages()};
  }
};

TEST(ThumbnailSite, EveryAtomOfASmallMoleculeIsADiscInSight) {
  SmallMolecules sites;
  int pictures = 0;
  for (const fs::path& folder : sites.folders) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".svg") continue;
      SCOPED_TRACE(entry.path().filename().string());
      const testing::ThumbnailPicture picture = testing::read_thumbnail(read_file(entry.path()));
      fs::path xyz = entry.path();
      xyz.replace_extension(".xyz");
      const CoordinateFile coordinates = read_coordinates(xyz);
      std::size_t atoms = 0;
      for (const std::string& symbol : coordinates.symbols)
        atoms += real_element(symbol) ? 1 : 0;
      EXPECT_EQ(picture.discs.size(), atoms);
      EXPECT_EQ(picture.paths, 0);
      for (std::size_t k = 0; k < picture.discs.size(); ++k)
        EXPECT_GE(testing::area_in_sight(picture.discs, k), 2.0) << "disc " << k;
      ++pictures;
    }
  }
  EXPECT_GE(pictures, 10 + 11 + 40);
}

TEST(ThumbnailSite, AMoleculeOfAThousandAtomsIsASkeletonOfAFewKilobytes) {
  TempSite site;
  RunResult run = testing::run_program("/usr/bin/env", site.root(),
                                       {"python3", (testing::source_dir() / "bench" / "generate.py").string(),
                                        site.work().string(), "3", "1000", "1000", "7"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  run = testing::run_molsite(site.work(), {"bench.txt", "data_sets"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(site.pages())) {
    if (entry.path().extension() != ".svg") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const testing::ThumbnailPicture picture = testing::read_thumbnail(read_file(entry.path()));
    EXPECT_TRUE(picture.discs.empty());
    EXPECT_GT(picture.sticks.size(), 300u);  // about 530 bonds between heavy atoms
    EXPECT_LT(picture.text.size(), 8000u);
    ++pictures;
  }
  EXPECT_EQ(pictures, 3);
}

// Prints each coordinate file's atoms as the viewer kit turns them for its first view: the file
// name, then x y z per atom with 17 digits, which give the doubles back.
constexpr const char* kit_turn = R"(
const fs = require('fs');
const [kit, ...files] = process.argv.slice(2);
const molecule = require(kit + '/kit_molecule.js')({}, require(kit + '/kit_measurement.js'));
for (const file of files) {
  const read = molecule.readCoordinates(fs.readFileSync(file, 'latin1'));
  molecule.turnToPrincipalAxes(read.atoms);
  console.log(file);
  for (const a of read.atoms) console.log(a.x.toPrecision(17), a.y.toPrecision(17), a.z.toPrecision(17));
}
)";

TEST(ThumbnailSite, TheFirstViewIsTurnedAsTheViewerKitTurnsIt) {
  SmallMolecules sites;
  std::vector<std::string> args = {"node", (sites.example.root() / "turn.cjs").string(),
                                   (testing::source_dir() / "viewer").string()};
  for (const fs::path& folder : sites.folders)
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".xyz" && !read_coordinates(entry.path()).positions.empty())
        args.push_back(entry.path().string());
  std::ofstream(sites.example.root() / "turn.cjs") << kit_turn;
  const RunResult run = testing::run_program("/usr/bin/env", sites.example.root(), args);
  if (run.exit_status == 127) GTEST_SKIP() << "node is not installed";
  ASSERT_EQ(run.exit_status, 0) << run.err;

  std::istringstream out(run.out);
  std::string line;
  std::getline(out, line);
  int files = 0;
  double farthest = 0;
  while (!line.empty()) {
    SCOPED_TRACE(line);
    const std::vector<Vec3> turned = first_view(read_coordinates(line).positions);
    std::size_t atom = 0;
    while (std::getline(out, line) && !line.starts_with('/')) {
      std::istringstream fields(line);
      Vec3 kit{};
      fields >> kit[0] >> kit[1] >> kit[2];
      ASSERT_LT(atom, turned.size());
      for (std::size_t k = 0; k < 3; ++k)
        farthest = std::max(farthest, std::fabs(kit[k] - turned[atom][k]));
      ++atom;
    }
    if (!out) line.clear();
    EXPECT_EQ(atom, turned.size());
    ++files;
  }
  EXPECT_GE(files, 10 + 11 + 40);
  // The same sums in the same order: at most the last digit of a sine or cosine apart.
  EXPECT_LT(farthest, 1e-12);
}

}  // namespace
}  // namespace molsite
