// The extended-XYZ file of a collection: one frame's exact text, and ASE's reader reading every
// coordinate file of the fixture site back with the same atoms and coordinates, pseudo-atoms left
// out, molecules without atoms skipped, and names that hold quotes and backslashes kept.
#include "site/extended_xyz.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

constexpr std::string_view water =
    "    3\n \n O     0.00000     0.00000     0.11730\n H     0.00000     0.75720    -0.46920\n"
    " H     0.00000    -0.75720    -0.46920\n";

TEST(ExtendedXyz, Frame) {
  std::ostringstream out;
  const XyzMolecule molecule{.number = 12,
                             .name = "Water \"dimer\" \\ = x\ny",
                             .formula = "H2O",
                             .point_group = "C2v",
                             .mass = 18.015,
                             .monoisotopic_mass = 18.010565,
                             .coordinates = water};
  EXPECT_TRUE(write_extended_xyz_frame(out, molecule));
  EXPECT_EQ(
      out.str(),
      "3\n"
      "number=12 name=\"Water \\\"dimer\\\" \\\\ = x y\" formula=\"H2O\" point_group=\"C2v\" mass=18.015 "
      "monoisotopic_mass=18.010565 Properties=species:S:1:pos:R:3\n"
      " O     0.00000     0.00000     0.11730\n"
      " H     0.00000     0.75720    -0.46920\n"
      " H     0.00000    -0.75720    -0.46920\n");

  std::ostringstream none;
  EXPECT_FALSE(write_extended_xyz_frame(none, {.number = 1, .coordinates = "    0\n \n"}));
  EXPECT_FALSE(write_extended_xyz_frame(none, {.number = 2, .coordinates = ""}));
  EXPECT_FALSE(write_extended_xyz_frame(
      none, {.number = 3, .coordinates = "    1\n \nTv     1.00000     0.00000     0.00000\n"}));
  EXPECT_EQ(none.str(), "");
}

// Reads an extended-XYZ file with ASE (Debian: python3-ase) and prints each frame's info and
// atoms, names as the hexadecimal of their UTF-8 bytes.
constexpr const char* ase_reader = R"(
import sys
from ase.io import read
for atoms in read(sys.argv[1], index=":"):
    info = atoms.info
    print(info["number"], info["name"].encode("utf-8").hex(), info["formula"], info.get("point_group"), info.get("mass"))
    for symbol, position in zip(atoms.get_chemical_symbols(), atoms.positions):
        print(symbol, "%.5f %.5f %.5f" % tuple(position))
)";

std::string hex(std::string_view text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += digits[byte >> 4];
    out += digits[byte & 15];
  }
  return out;
}

TEST(ExtendedXyz, AseReadsTheCoordinateFilesBack) {
  // Every coordinate file that the fixture site's build wrote, in the order of their names.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(testing::source_dir() /
                                                               "tests/fixtures/site/expected/data_molecules"))
    if (entry.path().extension() == ".xyz") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 10u);

  std::vector<std::string> texts;
  for (const auto& file : files)
    texts.push_back(testing::read_file(file));
  std::vector<XyzMolecule> molecules;
  const std::map<std::size_t, std::string> masses = {
      {0, "18.0"}, {3, "18.375"}, {6, "18.75"}, {9, "19.125"}, {12, "19.5"}, {15, "19.875"}, {18, "20.25"}};
  std::string expected;
  for (std::size_t k = 0; k < files.size(); ++k) {
    XyzMolecule& molecule = molecules.emplace_back();
    molecule.number = static_cast<int>(k + 1);
    molecule.name = files[k].stem().string() +
                    " 'Jure\xC4\x8D"
                    "ka' \"x\" \\";
    molecule.formula = "X" + std::to_string(k);
    if (k % 2 == 0) molecule.point_group = "C2v";
    if (k % 3 == 0) molecule.mass = 18.0 + static_cast<double>(k) / 8;
    molecule.coordinates = texts[k];
    // What ASE must read: the atoms of the file, translation vectors aside.
    std::string atoms;
    const std::vector<std::string> lines = testing::split_lines(texts[k]);
    for (std::size_t line = 2; line < lines.size(); ++line) {
      std::istringstream words(lines[line]);
      std::string symbol, x, y, z;
      words >> symbol >> x >> y >> z;
      if (symbol != "Tv") atoms += symbol + " " + x + " " + y + " " + z + "\n";
    }
    if (atoms.empty()) continue;
    expected += std::to_string(k + 1) + " " + hex(molecule.name) + " " + molecule.formula + " " +
                (molecule.point_group ? *molecule.point_group : "None") + " " +
                (molecule.mass ? masses.at(k) : "None") + "\n" + atoms;
  }
  testing::TempSite temp;
  std::ostringstream out;
  const int frames = write_extended_xyz(out, molecules);
  temp.write("LIST.xyz", out.str());
  temp.write("read.py", ase_reader);
  const testing::RunResult read =
      testing::run_program("/usr/bin/python3", temp.work(), {"read.py", "LIST.xyz"});
  ASSERT_EQ(read.exit_status, 0) << read.err << "\n(python3-ase, which ./setup.sh installs, reads the file)";
  EXPECT_EQ(read.out, expected);
  EXPECT_LT(frames, static_cast<int>(files.size()));  // molecules without atoms have no frame
}

}  // namespace
}  // namespace molsite
