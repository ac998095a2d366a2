// Runs of the built molsite-import followed by the built molsite: structure files of several
// formats must come back in molsite's coordinate files with their elements and coordinates, in
// order; unreadable files, name clashes and the molecule list are checked on the way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "import/dataset_name.hpp"
#include "support/geometry_math.hpp"
#include "support/import_support.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::read_lines;
using testing::run_import;
using testing::run_molsite;
using testing::split_lines;
using testing::TempSite;

// One atom as both sides of a comparison hold it, with the position in Angstrom. The expected
// tables, the reader of molsite's files and the reader of CML share it.
struct Atom {
  std::string symbol;
  double x, y, z;
};

// The atoms of one of molsite's coordinate files; fails the test when its lines do not match
// its count line.
std::vector<Atom> coordinate_file_atoms(const fs::path& file) {
  std::vector<std::string> lines = read_lines(file);
  EXPECT_GE(lines.size(), 2u) << file;
  // EXPECT_GE lets the function go on, so this return keeps lines[0] from being read in an empty
  // file. ASSERT_GE cannot be used in a function that returns a value.
  if (lines.size() < 2) return {};
  std::vector<Atom> atoms;
  // The count and the title take the first two lines, so the atoms start at index 2, and k + 1 is
  // the line number as an editor shows it.
  for (std::size_t k = 2; k < lines.size(); ++k) {
    std::istringstream fields(lines[k]);
    Atom atom;
    fields >> atom.symbol >> atom.x >> atom.y >> atom.z;
    // The stream fails when a field is missing or is no number, and the message then quotes the
    // line.
    EXPECT_TRUE(fields) << file << " line " << k + 1 << ": " << lines[k];
    atoms.push_back(atom);
  }
  // The count line is compared with the atom lines actually found, so a file cut short or with
  // extra lines is noticed.
  EXPECT_EQ(std::stoul(lines[0]), atoms.size()) << file;
  return atoms;
}

// The coordinate file that molsite wrote for a data set holds the atoms in order, each
// coordinate the source's rounded to 5 decimals.
void expect_coordinates(const TempSite& site, const std::string& dataset_name,
                        const std::vector<Atom>& expected) {
  // Files are looked up by stem, not by data-set name: "Acetic acid_2" is found in
  // Acetic_acid_2.xyz.
  fs::path file = site.pages() / (coordinate_stem(dataset_name) + ".xyz");
  SCOPED_TRACE(file.filename().string());
  // A failed ASSERT leaves only this helper; the calling test goes on with its next molecule.
  ASSERT_TRUE(fs::exists(file));
  std::vector<Atom> atoms = coordinate_file_atoms(file);
  // The sizes must agree before the loop may index both vectors with the same i.
  ASSERT_EQ(atoms.size(), expected.size());
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    SCOPED_TRACE("atom " + std::to_string(i + 1));
    EXPECT_EQ(atoms[i].symbol, expected[i].symbol);
    // Rounding to five decimals moves a value by at most 0.000005, and the 1e-9 on top absorbs
    // binary rounding at an exact half. For example, 1.1234567 is written as 1.12346, which is
    // 0.0000033 away.
    const double half_last_decimal = 0.5e-5 + 1e-9;
    EXPECT_NEAR(atoms[i].x, expected[i].x, half_last_decimal);
    EXPECT_NEAR(atoms[i].y, expected[i].y, half_last_decimal);
    EXPECT_NEAR(atoms[i].z, expected[i].z, half_last_decimal);
  }
}

// The data-set names in the "wrote DATASET_FOLDER/NAME.kvi (FORMULA)" lines of an import.
std::vector<std::string> written_names(const std::string& out) {
  std::vector<std::string> names;
  // The name may hold blanks, brackets and dots, so it is delimited by what surrounds it: the
  // folder in front, and ".kvi" with a formula in parentheses at the end of the line. Lines of
  // another form are passed over, so a changed message shows up as a missing name.
  std::regex wrote(R"(^wrote data_sets/(.*)\.kvi \([A-Za-z0-9]*\)$)");
  for (const std::string& line : split_lines(out)) {
    std::smatch match;
    if (std::regex_match(line, match, wrote)) names.push_back(match[1]);
  }
  return names;
}

// Counts the molecules on an index page by the text "(JSmol)", which is taken to occur once for
// each molecule. The rest of the page's layout may change without upsetting the count.
std::size_t index_entries(const TempSite& site, const std::string& list) {
  std::string index = read_file(site.html() / (list + ".html"));
  std::size_t count = 0;
  for (std::size_t at = index.find("(JSmol)"); at != std::string::npos; at = index.find("(JSmol)", at + 1))
    ++count;
  return count;
}

// An XYZ file of two frames: a title that would be a comment line, a reference line and HTML, and
// a third atom whose z would read as a connectivity shorthand without its decimal point; then a
// frame without a title.
const char* const two_xyz = R"(3
*REF: <b>tricky</b> "x"/y
O 0.000000 0.000000 0.117300
H 0.000000 0.757200 -0.469200
H 0.000000 -0.757200 2.000000
2

C 1.1234567 -2.5 0
O -0.0000004 -2.5 1.128
)";

// Three structures, the second without a title, the third with deuterium and carbon-13.
const char* const set_sdf = R"(Methane
  handmade01012512003D

  5  4  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.6291    0.6291    0.6291 H   0  0  0  0  0  0  0  0  0  0  0  0
   -0.6291   -0.6291    0.6291 H   0  0  0  0  0  0  0  0  0  0  0  0
   -0.6291    0.6291   -0.6291 H   0  0  0  0  0  0  0  0  0  0  0  0
    0.6291   -0.6291   -0.6291 H   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  1  3  1  0  0  0  0
  1  4  1  0  0  0  0
  1  5  1  0  0  0  0
M  END
$$$$

  handmade01012512003D

  3  2  0  0  0  0  0  0  0  0999 V2000
   -1.0660    0.0000    0.1000 H   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    0.1000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.1530    0.0000    0.1000 N   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  2  3  3  0  0  0  0
M  END
$$$$
Chloroform-d
  handmade01012512003D

  5  4  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.4760 C   0  0  0  0  0  0  0  0  0  0  0  0
    0.0000    0.0000    1.5660 D   0  0  0  0  0  0  0  0  0  0  0  0
    1.6810    0.0000   -0.0950 Cl  0  0  0  0  0  0  0  0  0  0  0  0
   -0.8405    1.4558   -0.0950 Cl  0  0  0  0  0  0  0  0  0  0  0  0
   -0.8405   -1.4558   -0.0950 Cl  0  0  0  0  0  0  0  0  0  0  0  0
  1  2  1  0  0  0  0
  1  3  1  0  0  0  0
  1  4  1  0  0  0  0
  1  5  1  0  0  0  0
M  ISO  1   1  13
M  END
$$$$
)";

// Two models and the end record after them.
const char* const models_pdb = R"(MODEL        1
HETATM    1  O   HOH A   1       0.000   0.000   0.117           O
HETATM    2  H1  HOH A   1       0.000   0.757  -0.467           H
HETATM    3  H2  HOH A   1       0.000  -0.757  -0.467           H
ENDMDL
MODEL        2
HETATM    1  O   HOH A   1       0.010   0.002   0.120           O
HETATM    2  H1  HOH A   1      -0.004   0.760  -0.470           H
HETATM    3  H2  HOH A   1       0.003  -0.751  -0.461           H
ENDMDL
END
)";

// The name comes from the title attribute here, and the hydrogens are listed with positions like
// the other atoms.
const char* const acid_cml = R"(<?xml version="1.0"?>
<molecule id="m1" title="Formic acid" xmlns="http://www.xml-cml.org/schema">
  <atomArray>
    <atom id="a1" elementType="C" x3="0.000000" y3="0.423000" z3="0.000000"/>
    <atom id="a2" elementType="O" x3="1.037000" y3="1.051000" z3="0.000000"/>
    <atom id="a3" elementType="O" x3="-1.192000" y3="0.938000" z3="0.000000"/>
    <atom id="a4" elementType="H" x3="0.163000" y3="-0.667000" z3="0.000000"/>
    <atom id="a5" elementType="H" x3="-1.137000" y3="1.910000" z3="0.000000"/>
  </atomArray>
  <bondArray>
    <bond atomRefs2="a1 a2" order="2"/>
    <bond atomRefs2="a1 a3" order="1"/>
    <bond atomRefs2="a1 a4" order="1"/>
    <bond atomRefs2="a3 a5" order="1"/>
  </bondArray>
</molecule>
)";

// Gives one XYZ frame that ends with a line end, so frames can be joined by plain concatenation.
// An empty title leaves the second line blank, and the import then names the data set after the
// file.
std::string water_xyz(const std::string& title) {
  return "3\n" + title + "\nO 0.0 0.0 0.1173\nH 0.0 0.7572 -0.4692\nH 0.0 -0.7572 -0.4692\n";
}
// The positions of water_xyz once more, as expected values; a change to one has to be made to the
// other.
const std::vector<Atom> water = {
    {"O", 0.0, 0.0, 0.1173}, {"H", 0.0, 0.7572, -0.4692}, {"H", 0.0, -0.7572, -0.4692}};

TEST(ImportEndToEnd, StructuresOfEveryFormatComeBackInMolsitesCoordinateFiles) {
  TempSite site;
  site.write("two.xyz", two_xyz);
  site.write("set.sdf", set_sdf);
  site.write("models.pdb", models_pdb);
  site.write("acid.cml", acid_cml);
  testing::RunResult imported = run_import(site.work(), {"--list", "files.txt", "--keywords", "PM7 CHARGE=0",
                                                         "two.xyz", "set.sdf", "models.pdb", "acid.cml"});
  EXPECT_EQ(imported.exit_status, 0);
  EXPECT_EQ(imported.err, "");
  const std::string tricky = "_REF_ _b_tricky_b_ _x_y";
  EXPECT_EQ(written_names(imported.out),
            (std::vector<std::string>{tricky, "two 2", "Methane", "set 2", "Chloroform-d", "models 1",
                                      "models 2", "Formic acid"}));
  std::vector<std::string> tricky_lines = read_lines(site.work() / "data_sets" / (tricky + ".kvi"));
  ASSERT_GE(tricky_lines.size(), 3u);
  EXPECT_EQ(tricky_lines[0], "PM7 CHARGE=0");
  EXPECT_EQ(tricky_lines[1], " *REF: &lt;b&gt;tricky&lt;/b&gt; &quot;x&quot;/y");
  EXPECT_EQ(tricky_lines[2], "from two.xyz (xyz: XYZ cartesian coordinates format), structure 1 of 2");

  testing::RunResult run = run_molsite(site.work(), {"molecules", "data_sets"});
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
  // No fault and no formula that disagrees with its geometry: only the summary.
  EXPECT_EQ(run.err, "molsite: 8 molecules, 8 pages written, 0 with geometry faults, 0 data sets missing\n");
  EXPECT_EQ(index_entries(site, "molecules"), 8u);
  EXPECT_NE(read_file(site.html() / "molecules.html").find("*REF: &lt;b&gt;tricky&lt;/b&gt; &quot;x&quot;/y"),
            std::string::npos);

  expect_coordinates(site, tricky,
                     {{"O", 0.0, 0.0, 0.1173}, {"H", 0.0, 0.7572, -0.4692}, {"H", 0.0, -0.7572, 2.0}});
  expect_coordinates(site, "two 2", {{"C", 1.1234567, -2.5, 0.0}, {"O", -0.0000004, -2.5, 1.128}});
  expect_coordinates(site, "Methane",
                     {{"C", 0.0, 0.0, 0.0},
                      {"H", 0.6291, 0.6291, 0.6291},
                      {"H", -0.6291, -0.6291, 0.6291},
                      {"H", -0.6291, 0.6291, -0.6291},
                      {"H", 0.6291, -0.6291, -0.6291}});
  expect_coordinates(site, "set 2", {{"H", -1.066, 0.0, 0.1}, {"C", 0.0, 0.0, 0.1}, {"N", 1.153, 0.0, 0.1}});
  expect_coordinates(site, "Chloroform-d",
                     {{"C", 0.0, 0.0, 0.476},
                      {"H", 0.0, 0.0, 1.566},
                      {"Cl", 1.681, 0.0, -0.095},
                      {"Cl", -0.8405, 1.4558, -0.095},
                      {"Cl", -0.8405, -1.4558, -0.095}});
  expect_coordinates(site, "models 1",
                     {{"O", 0.0, 0.0, 0.117}, {"H", 0.0, 0.757, -0.467}, {"H", 0.0, -0.757, -0.467}});
  expect_coordinates(site, "models 2",
                     {{"O", 0.01, 0.002, 0.12}, {"H", -0.004, 0.76, -0.47}, {"H", 0.003, -0.751, -0.461}});
  expect_coordinates(site, "Formic acid",
                     {{"C", 0.0, 0.423, 0.0},
                      {"O", 1.037, 1.051, 0.0},
                      {"O", -1.192, 0.938, 0.0},
                      {"H", 0.163, -0.667, 0.0},
                      {"H", -1.137, 1.91, 0.0}});
}

// Titles written to run a script where a page shows them as HTML, in the three formats most
// downloaded; the CML title holds character references that its reader decodes.
const char* const hostile_sdf = R"(<svg onload="document.title='owned'">
  handmade01012512003D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Ne  0  0  0  0  0  0  0  0  0  0  0  0
M  END
$$$$
)";
const char* const hostile_cml = R"(<?xml version="1.0"?>
<molecule id="m1" title="&lt;script&gt;alert(1)&lt;/script&gt; &amp;amp; &quot;q&quot;" xmlns="http://www.xml-cml.org/schema">
  <atomArray>
    <atom id="a1" elementType="Ar" x3="0.0" y3="0.0" z3="0.0"/>
  </atomArray>
</molecule>
)";

TEST(ImportEndToEnd, TitlesFromOtherPeoplesFilesAreShownAsTextOnThePages) {
  TempSite site;
  site.write("img.xyz", water_xyz("<img src=x onerror=\"document.title='owned'\">"));
  site.write("svg.sdf", hostile_sdf);
  site.write("script.cml", hostile_cml);
  site.write("<b>bold<_b>.xyz", "1\n\nKr 0.0 0.0 0.0\n");  // no title: named after its file
  testing::RunResult imported =
      run_import(site.work(), {"--list", "files.txt", "img.xyz", "svg.sdf", "script.cml", "<b>bold<_b>.xyz"});
  ASSERT_EQ(imported.exit_status, 0) << imported.err;
  const std::vector<std::string> species = {
      "&lt;img src=x onerror=&quot;document.title='owned'&quot;&gt;",
      "&lt;svg onload=&quot;document.title='owned'&quot;&gt;",
      "&lt;script&gt;alert(1)&lt;/script&gt; &amp;amp; &quot;q&quot;",
      "&lt;b&gt;bold&lt;_b&gt;",
  };
  std::vector<std::string> list = read_lines(site.work() / "files.txt");
  ASSERT_EQ(list.size(), 7u + 3 * species.size());
  for (std::size_t k = 0; k < species.size(); ++k)
    EXPECT_EQ(list[7 + 3 * k + 2], species[k]);

  testing::RunResult run = run_molsite(site.work(), {"molecules", "data_sets"});
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
  std::vector<fs::path> pages = {site.html() / "molecules.html"};
  for (const std::string& name : testing::file_names(site.pages()))
    if (name.ends_with("_jmol.html")) pages.push_back(site.pages() / name);
  ASSERT_EQ(pages.size(), 1 + species.size());
  for (const fs::path& page : pages) {
    SCOPED_TRACE(page.filename().string());
    std::string html = read_file(page);
    std::string lower = html;
    for (char& c : lower)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const char* markup : {"<img", "<svg", "alert(1)</script", "<b>bold"})
      EXPECT_EQ(lower.find(markup), std::string::npos) << markup;
    // Every page shows the titles: the index all of them, a viewer page those of its neighbours.
    for (const std::string& text : species)
      EXPECT_NE(html.find(text), std::string::npos) << text;
  }
  // The head block of the new list links the catalogue of the list "molecules".
  EXPECT_NE(
      read_file(site.html() / "molecules.html").find("<a href=\"molecules_catalogue.html\">catalogue</a>"),
      std::string::npos);
  EXPECT_TRUE(fs::exists(site.html() / "molecules_catalogue.html"));
}

// A Z-matrix with named variables; Open Babel computes Cartesian positions with every digit of
// a double, wider than the data set's columns.
const char* const peroxide_gzmat = R"(#

Hydrogen peroxide

0 1
O
O  1  roo
H  2  roh  1  aooh
H  1  roh  2  aooh  3  dhooh
Variables:
roo=1.45
roh=0.97
aooh=100.0
dhooh=120.0

)";

// A Z-matrix fixes distances and angles but not where the molecule lies in space, so the test
// measures the result instead of comparing coordinates.
TEST(ImportEndToEnd, ZMatrixWithNamedVariablesComesBackWithItsBondsAndAngles) {
  TempSite site;
  site.write("peroxide.gzmat", peroxide_gzmat);
  testing::RunResult imported = run_import(site.work(), {"--list", "files.txt", "peroxide.gzmat"});
  ASSERT_EQ(imported.exit_status, 0) << imported.err;
  ASSERT_EQ(run_molsite(site.work(), {"molecules", "data_sets"}).exit_status, 0);
  // The data set is named after the file; the line "Hydrogen peroxide" inside it does not become
  // the name.
  std::vector<Atom> atoms = coordinate_file_atoms(site.pages() / "peroxide.xyz");
  ASSERT_EQ(atoms.size(), 4u);
  std::vector<testing::Point> p;
  for (const Atom& atom : atoms)
    p.push_back({atom.x, atom.y, atom.z});
  // Two rounded points can differ from the true ones by 1e-5 along each axis, which makes at most
  // about 1.7e-5 in their distance.
  const double length = 2e-5;  // Å, five decimals on each end
  // An offset of 1.7e-5 across a bond of 0.97 turns it by about 0.001 degrees, so this leaves
  // ample room.
  const double degrees = 0.01;
  EXPECT_NEAR(testing::distance(p[0], p[1]), 1.45, length);
  EXPECT_NEAR(testing::distance(p[1], p[2]), 0.97, length);
  EXPECT_NEAR(testing::distance(p[0], p[3]), 0.97, length);
  // The middle point is the vertex: atom 3 hangs on atom 2 and atom 4 on atom 1, counted as in the
  // Z-matrix, so the two angles are taken at different oxygens.
  EXPECT_NEAR(testing::angle(p[2], p[1], p[0]), 100.0, degrees);
  EXPECT_NEAR(testing::angle(p[3], p[0], p[1]), 100.0, degrees);
  // Only the size of the twist is compared, since its sign depends on the direction in which a
  // dihedral is counted.
  EXPECT_NEAR(std::fabs(testing::dihedral(p[3], p[0], p[1], p[2])), 120.0, degrees);
}

TEST(ImportEndToEnd, CompressedFilesAndCapitalExtensionsAreRead) {
  TempSite site;
  site.write("set.sdf", set_sdf);
  // The shell does the redirection, and the single quotes keep blanks in the temporary path from
  // splitting it.
  ASSERT_EQ(std::system(("gzip -c '" + (site.work() / "set.sdf").string() + "' > '" +
                         (site.work() / "SET.SDF.GZ").string() + "'")
                            .c_str()),
            0);
  // gzip -c leaves its input in place, so the plain file is removed to make sure that the
  // structures come from the compressed one.
  fs::remove(site.work() / "set.sdf");
  site.write("WATER.XYZ", water_xyz(""));
  testing::RunResult imported = run_import(site.work(), {"SET.SDF.GZ", "WATER.XYZ"});
  EXPECT_EQ(imported.exit_status, 0) << imported.err;
  // Both endings of SET.SDF.GZ are dropped from the name while its capitals stay: "SET 2". The
  // blank title in WATER.XYZ falls back to the file name in the same way.
  EXPECT_EQ(written_names(imported.out),
            (std::vector<std::string>{"Methane", "SET 2", "Chloroform-d", "WATER"}));
  // The third line of a data set records its origin: the file as it was named on the command line,
  // the format found beneath the .GZ ending, and the place of the structure in it.
  EXPECT_EQ(read_lines(site.work() / "data_sets" / "SET 2.kvi").at(2),
            "from SET.SDF.GZ (sdf: MDL MOL format), structure 2 of 3");
}

// The atoms of a CML file of the reference library, read from its atom elements.
std::vector<Atom> cml_atoms(const fs::path& file) {
  std::vector<Atom> atoms;
  std::string text = read_file(file);
  // The word boundary after "atom" keeps atomArray elements out, as there the name goes on with
  // another letter.
  std::regex atom_element(R"(<atom\b[^>]*>)");
  auto attribute = [](const std::string& element, const std::string& name) {
    std::smatch match;
    // The boundary before the name stops it from matching at the end of a longer attribute name.
    std::regex pattern("\\b" + name + "=\"([^\"]*)\"");
    return std::regex_search(element, match, pattern) ? match[1].str() : std::string{};
  };
  for (std::sregex_iterator it(text.begin(), text.end(), atom_element), end; it != end; ++it) {
    std::string element = it->str();
    // A missing attribute gives an empty string, for which std::stod throws, so an atom without a
    // position fails the test instead of being compared as zero.
    atoms.push_back({attribute(element, "elementType"), std::stod(attribute(element, "x3")),
                     std::stod(attribute(element, "y3")), std::stod(attribute(element, "z3"))});
  }
  return atoms;
}

// Takes the expected atoms from cml_atoms, a reader of its own, so the result is not measured
// against the parser that the import uses. Without the library the test is skipped and does not
// fail.
TEST(ImportEndToEnd, ReferenceLibraryStructuresComeBackInMolsitesCoordinateFiles) {
  const fs::path library = "/usr/share/chemical-structures";
  if (!fs::is_directory(library)) GTEST_SKIP() << "chemical-structures-data is not installed";
  // The first structure of each of the first folders of the library.
  std::vector<fs::path> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(library))
    if (entry.is_directory()) folders.push_back(entry.path());
  // A directory iterator gives its entries in no fixed order; sorting makes each run choose the
  // same structures.
  std::sort(folders.begin(), folders.end());
  std::vector<fs::path> sources;
  for (const fs::path& folder : folders) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".cml") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    if (!files.empty()) sources.push_back(files.front());
    // Eight folders that hold a CML file are enough; folders without one do not count.
    if (sources.size() == 8) break;
  }
  ASSERT_FALSE(sources.empty());

  TempSite site;
  std::vector<std::string> names;
  // Each source gets an import of its own, so that the single name it reports belongs to that
  // source. The list grows from run to run and finally names them all.
  for (const fs::path& source : sources) {
    testing::RunResult imported = run_import(site.work(), {"--list", "files.txt", source.string()});
    EXPECT_EQ(imported.exit_status, 0) << source << imported.err;
    std::vector<std::string> written = written_names(imported.out);
    // Exactly one name is required here, because the comparison below pairs names[i] with
    // sources[i].
    ASSERT_EQ(written.size(), 1u) << source << imported.out << imported.err;
    names.push_back(written.front());
  }
  testing::RunResult run = run_molsite(site.work(), {"library", "data_sets"});
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(sources[i].string());
    std::vector<Atom> expected = cml_atoms(sources[i]);
    ASSERT_FALSE(expected.empty());
    expect_coordinates(site, names[i], expected);
  }
}

// A structure file whose middle record has no atoms.
const char* const holey_sdf = R"(Before
  handmade01012512003D

  1  0  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 Ne  0  0  0  0  0  0  0  0  0  0  0  0
M  END
$$$$
Hole
  handmade01012512003D

  0  0  0  0  0  0  0  0  0  0999 V2000
M  END
$$$$
After
  handmade01012512003D

  1  0  0  0  0  0  0  0  0  0999 V2000
    1.0000    0.0000    0.0000 Ar  0  0  0  0  0  0  0  0  0  0  0  0
M  END
$$$$
)";

// One bad file must not stop the others: the exit status tells of the trouble, while the usable
// structures are still written. The files fail at different points, from a path that does not
// exist to a bad frame behind a good one.
TEST(ImportEndToEnd, EachUnreadableFileGetsOneLineAndTheRestIsImported) {
  TempSite site;
  site.write("good.xyz", water_xyz("Water"));
  site.write("broken.xyz", "3\nbroken\nO 0 0\n");
  site.write("notes.qqq", "not a structure\n");
  fs::create_directory(site.work() / "folder.xyz");
  site.write("empty.sdf",
             "Nothing\n  handmade01012512003D\n\n  0  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n$$$$\n");
  // The first frame is complete and the second is not, so "Half" has to be imported and the
  // message has to say how far reading came.
  site.write("half.xyz", water_xyz("Half") + "3\nbroken frame\nO 0 0\n");
  site.write("holey.sdf", holey_sdf);
  testing::RunResult imported = run_import(site.work(), {"good.xyz", "broken.xyz", "missing.xyz", "notes.qqq",
                                                         "folder.xyz", "empty.sdf", "half.xyz", "holey.sdf"});
  EXPECT_EQ(imported.exit_status, 1);
  EXPECT_EQ(written_names(imported.out), (std::vector<std::string>{"Water", "Half", "Before", "After"}));

  std::vector<std::string> lines = split_lines(imported.err);
  // The lines follow the order of the arguments. empty.sdf brings two of them, one for its skipped
  // structure and one because nothing else is left in the file, while holey.sdf brings one since
  // its other structures are usable. Only the beginnings are compared, as more text may follow
  // them.
  std::vector<std::string> expected_starts = {
      "molsite-import: cannot read 'broken.xyz': Problems reading an XYZ file",
      "molsite-import: cannot read 'missing.xyz': No such file or directory",
      "molsite-import: cannot read 'notes.qqq': no format that Open Babel reads has the extension .qqq",
      "molsite-import: cannot read 'folder.xyz': it is a folder",
      "molsite-import: 'empty.sdf' (Nothing) has no atoms; skipped",
      "molsite-import: cannot read 'empty.sdf': it holds no structure with atoms",
      "molsite-import: cannot read 'half.xyz' beyond structure 1: Problems reading an XYZ file",
      "molsite-import: 'holey.sdf', structure 2 (Hole) has no atoms; skipped",
  };
  // Equal counts rule out an extra message, and they keep lines[k] and expected_starts[k] within
  // range.
  ASSERT_EQ(lines.size(), expected_starts.size()) << imported.err;
  for (std::size_t k = 0; k < lines.size(); ++k)
    EXPECT_TRUE(lines[k].starts_with(expected_starts[k])) << lines[k];
}

// Goes through three situations on one site: a repeated import without --force, the same with it,
// and new titles that clash with each other or with what is already there. The steps build on the
// files that earlier ones left.
TEST(ImportEndToEnd, ExistingDataSetsAreKeptUnlessForcedAndNewNamesNeverShareACoordinateFile) {
  TempSite site;
  site.write("water.xyz", water_xyz("Water"));
  ASSERT_EQ(run_import(site.work(), {"water.xyz"}).exit_status, 0);
  fs::path dataset = site.work() / "data_sets" / "Water.kvi";
  // Text that no import would produce shows at once whether the file was touched.
  site.write("data_sets/Water.kvi", "edited by hand\n");

  testing::RunResult again = run_import(site.work(), {"water.xyz"});
  // Keeping a data set is not a failure: the status is 0, nothing is reported as written, and the
  // note goes to the error output.
  EXPECT_EQ(again.exit_status, 0);
  EXPECT_EQ(again.out, "");
  EXPECT_EQ(again.err, "molsite-import: kept 1 existing data set (--force replaces them): Water\n");
  EXPECT_EQ(read_file(dataset), "edited by hand\n");

  testing::RunResult forced = run_import(site.work(), {"--force", "water.xyz"});
  EXPECT_EQ(forced.exit_status, 0);
  EXPECT_EQ(forced.out, "wrote data_sets/Water.kvi (H2O)\n");
  EXPECT_EQ(forced.err, "");
  EXPECT_EQ(read_lines(dataset).at(1), "Water");

  // One title twice in one import, a title whose coordinate file an existing data set of
  // another name has, and a name molsite leaves out of ordinary lists.
  site.write("data_sets/Acetic_acid.kvi", "\nAcetic acid, the old one\n\nC 0.0 1 0.0 1 0.0 1\n\n");
  // The older data set is put on the list as well, so that molsite writes its coordinate file and
  // a clash over Acetic_acid.xyz could be seen.
  site.write("files.txt", "<H2>Clashes</H2>\n++++\n++++\nC\nAcetic_acid\nOld acetic acid\n");
  site.write("pair.xyz", "1\nEthyne\nC 0.0 0.0 0.6\n1\nEthyne\nC 0.0 0.0 -0.6\n");
  site.write("acid.xyz", "1\nAcetic acid\nO 1.0 2.0 3.0\n");
  site.write("ts.xyz", "1\nEthane TS\nC 0.5 0.5 0.5\n");
  testing::RunResult clashes =
      run_import(site.work(), {"--list", "files.txt", "pair.xyz", "acid.xyz", "ts.xyz"});
  EXPECT_EQ(clashes.exit_status, 0);
  // The second "Ethyne" clashes with the first one of the same import, whereas "Acetic acid"
  // clashes with a data set of another name that has the same stem.
  EXPECT_EQ(written_names(clashes.out),
            (std::vector<std::string>{"Ethyne", "Ethyne_2", "Acetic acid_2", "Ethane TS"}));
  EXPECT_EQ(
      clashes.err,
      "molsite-import: data set 'Ethane TS' has \" TS\" or \" TRANSI\" in its name: molsite shows it only in "
      "lists whose name holds \"transition\"\n");

  // The list's name holds "transition", which makes molsite show "Ethane TS" too.
  testing::RunResult run = run_molsite(site.work(), {"transition states", "data_sets"});
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
  // Each structure has its own element or position, so a file overwritten by its rival would be
  // noticed: the old data set must still give C at the origin and not O at 1, 2, 3.
  expect_coordinates(site, "Acetic_acid", {{"C", 0.0, 0.0, 0.0}});
  expect_coordinates(site, "Ethyne", {{"C", 0.0, 0.0, 0.6}});
  expect_coordinates(site, "Ethyne_2", {{"C", 0.0, 0.0, -0.6}});
  expect_coordinates(site, "Acetic acid_2", {{"O", 1.0, 2.0, 3.0}});
  expect_coordinates(site, "Ethane TS", {{"C", 0.5, 0.5, 0.5}});
}

TEST(ImportEndToEnd, TheMoleculeListIsCreatedOrAppendedToOncePerDataSet) {
  TempSite site;
  site.write("water.xyz", water_xyz("Water"));
  site.write("methane.xyz", "2\nMethane (two atoms of it)\nC 0.0 0.0 0.0\nH 0.6291 0.6291 0.6291\n");
  ASSERT_EQ(run_import(site.work(), {"--list", "new.txt", "water.xyz", "methane.xyz"}).exit_status, 0);
  EXPECT_EQ(read_file(site.work() / "new.txt"), R"(<meta charset="utf-8">
<H2>Molecules</H2>
<P>Find a molecule by name or formula in the <a href="molecules_catalogue.html">catalogue</a>.</P>
<font face="Courier New"><LEFT><TABLE BORDER=0><TR><TD>
++++
<style>body { font-family: Arial, Helvetica, sans-serif; }</style>
++++
H2O
Water
Water
CH
Methane (two atoms of it)
Methane (two atoms of it)
)");

  // A data set kept as it is gets its record in a list that does not name it yet.
  testing::RunResult kept = run_import(site.work(), {"--list", "later.txt", "water.xyz"});
  EXPECT_EQ(kept.exit_status, 0);
  EXPECT_EQ(
      kept.err,
      "molsite-import: 'later.txt' is not the list molsite reads: molsite reads files.txt in its working "
      "folder\n"
      "molsite-import: kept 1 existing data set (--force replaces them): Water\n");
  EXPECT_TRUE(read_file(site.work() / "later.txt").ends_with("++++\nH2O\nWater\nWater\n"));

  // An existing list that ends without a line end; a data set it already lists gets no second
  // record when it is imported again.
  site.write("files.txt", "<H2>Mine</H2>\n++++\n++++\nH2O\nWater\nREF: measured\nWater (Geo)");
  ASSERT_EQ(
      run_import(site.work(), {"--force", "--list", "files.txt", "water.xyz", "methane.xyz"}).exit_status, 0);
  std::string expected =
      "<H2>Mine</H2>\n++++\n++++\nH2O\nWater\nREF: measured\nWater (Geo)\n"
      "CH\nMethane (two atoms of it)\nMethane (two atoms of it)\n";
  EXPECT_EQ(read_file(site.work() / "files.txt"), expected);
  ASSERT_EQ(run_import(site.work(), {"--force", "--list", "files.txt", "methane.xyz"}).exit_status, 0);
  EXPECT_EQ(read_file(site.work() / "files.txt"), expected);

  testing::RunResult run = run_molsite(site.work(), {"molecules", "data_sets"});
  ASSERT_EQ(run.exit_status, 0) << run.out << run.err;
  EXPECT_EQ(index_entries(site, "molecules"), 2u);
  expect_coordinates(site, "Water", water);

  // Blank lines after the last record would start a record of their own: they go.
  site.write("blank.txt", "<H2>Blank</H2>\n++++\n++++\nH2O\nWater\nWater\n\n  \n");
  ASSERT_EQ(run_import(site.work(), {"--force", "--list", "blank.txt", "methane.xyz"}).exit_status, 0);
  EXPECT_EQ(
      read_file(site.work() / "blank.txt"),
      "<H2>Blank</H2>\n++++\n++++\nH2O\nWater\nWater\nCH\nMethane (two atoms of it)\nMethane (two atoms of "
      "it)\n");

  // A list that cannot take records stops the import before anything is written.
  struct Refusal {
    const char* list;
    const char* reason;
  } refusals[] = {
      {"no separator lines\n",
       "it is not a molecule list whose two head blocks each end with a line holding ++++"},
      {"h\n++++\n++++\nH2O\nWater\n",
       "its last record is cut short (a record is the formula, the data-set name, up to four REF: lines and "
       "the "
       "species)"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.list);
    site.write("plain.txt", refusal.list);
    testing::RunResult refused =
        run_import(site.work(), {"--into", "other_sets", "--list", "plain.txt", "water.xyz"});
    EXPECT_EQ(refused.exit_status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err,
              std::string("molsite-import: 'plain.txt' cannot take records: ") + refusal.reason + "\n");
    EXPECT_FALSE(fs::exists(site.work() / "other_sets"));
    EXPECT_EQ(read_file(site.work() / "plain.txt"), refusal.list);
  }
}

// The keyword is recognised in lower case and named in capitals in the warning. It is advice only:
// the import succeeds and the keyword line is stored as it was typed.
TEST(ImportEndToEnd, KeywordsThatWouldMoveAnAtomAreWarnedAbout) {
  TempSite site;
  site.write("water.xyz", water_xyz("Water"));
  testing::RunResult imported = run_import(site.work(), {"--keywords", "pm7 kevro", "water.xyz"});
  EXPECT_EQ(imported.exit_status, 0);
  EXPECT_EQ(imported.err,
            "molsite-import: with KEVRO molsite bonds atom 2 to atom 1, so atom 2 of the imported geometries "
            "moves; "
            "leave KEVRO out\n");
  EXPECT_EQ(read_lines(site.work() / "data_sets" / "Water.kvi").at(0), "pm7 kevro");
}

// A nitro group written without charges (N with one double and one single bond to oxygen), every
// hydrogen with its position: Open Babel's valence rules would put a hydrogen on the oxygen.
const char* const nitromethane_cml = R"(<?xml version="1.0"?>
<molecule id="m1" xmlns="http://www.xml-cml.org/schema">
  <name>Nitromethane</name>
  <atomArray>
    <atom id="a1" elementType="C" x3="0.30" y3="0.59" z3="-0.01"/>
    <atom id="a2" elementType="N" x3="-0.39" y3="-0.75" z3="0.02"/>
    <atom id="a3" elementType="O" x3="0.29" y3="-1.74" z3="0.03"/>
    <atom id="a4" elementType="O" x3="-1.59" y3="-0.78" z3="0.03"/>
    <atom id="a5" elementType="H" x3="1.11" y3="0.58" z3="0.76"/>
    <atom id="a6" elementType="H" x3="-0.46" y3="1.38" z3="0.20"/>
    <atom id="a7" elementType="H" x3="0.74" y3="0.72" z3="-1.03"/>
  </atomArray>
  <bondArray>
    <bond atomRefs2="a1 a2" order="1"/>
    <bond atomRefs2="a2 a3" order="2"/>
    <bond atomRefs2="a2 a4" order="1"/>
    <bond atomRefs2="a1 a5" order="1"/>
    <bond atomRefs2="a1 a6" order="1"/>
    <bond atomRefs2="a1 a7" order="1"/>
  </bondArray>
</molecule>
)";

// Molfiles without hydrogen atoms: by the format's valence rules they imply 1 and 2.
const char* const cyanide_mol = R"(Hydrogen cyanide
  handmade01012512003D

  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.1530    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  3  0  0  0  0
M  END
)";
// The double bond leaves two of carbon's four valences open, hence two implied hydrogens; the
// triple bond of the cyanide leaves one.
const char* const formaldehyde_mol = R"(Formaldehyde
  handmade01012512003D

  2  1  0  0  0  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2050    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
  1  2  2  0  0  0  0
M  END
)";

// Water as version A, or as version B with one coordinate of the same length changed.
std::string water_frames(int count, bool version_b) {
  // Both versions have the same length, so a mixture of the two could not be told by file size,
  // only by content. The text 0.2173 occurs in version B alone, which lets the test recognise a
  // replaced data set. The number in the title gives each frame a data set of its own.
  std::string text;
  for (int k = 1; k <= count; ++k)
    text += "3\nWater " + std::to_string(k) + "\nO 0.0 0.0 " + (version_b ? "0.2173" : "0.1173") +
            "\nH 0.0 0.7572 -0.4692\nH 0.0 -0.7572 -0.4692\n";
  return text;
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, because an empty string is found at
// every position.
std::string replaced_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Temporary files of a replacement left in a folder.
std::vector<std::string> temporary_files(const fs::path& folder) {
  std::vector<std::string> found;
  for (const std::string& name : testing::file_names(folder))
    if (name.starts_with(".molsite-")) found.push_back(name);
  return found;
}

// An XYZ file of one structure of `side`^3 carbon atoms on a cubic lattice 1.5 Angstrom apart
// (every atom within bonding distance of six others), titled `title`.
std::string carbon_lattice_xyz(int side, const std::string& title) {
  std::string text = std::to_string(side * side * side) + "\n" + title + "\n";
  for (int i = 0; i < side; ++i)
    for (int j = 0; j < side; ++j)
      for (int k = 0; k < side; ++k)
        text.append("C ")
            .append(std::to_string(1.5 * i))
            .append(" ")
            .append(std::to_string(1.5 * j))
            .append(" ")
            .append(std::to_string(1.5 * k))
            .append("\n");
  return text;
}

TEST(ImportEndToEnd, FaultsOfOneStructureAreNamedAsTheyAre) {
  TempSite site;
  // Finding the bonds of a million atoms takes Open Babel many minutes: the structure is refused
  // before anything is perceived, so the whole import takes seconds.
  site.write("cluster.xyz", carbon_lattice_xyz(100, "Carbon cluster"));
  site.write("water.xyz", water_xyz("Water"));
  site.write("nan.xyz", "2\nNot a number\nC 0.0 0.0 0.0\nC 0.0 nan 1.5\n");
  site.write("inf.xyz", "2\nFar away\nC 0.0 0.0 0.0\nC -inf 0.0 1.5\n");
  site.write("new\nline.xyz", "2\nOdd\nC 0.0 0.0 0.0\nXq 0.0 0.0 1.5\n");
  auto started = std::chrono::steady_clock::now();
  testing::RunResult r = testing::Child(testing::import_exe(), site.work(),
                                        {"--into", "sets\tnew", "cluster.xyz", "water.xyz", "nan.xyz",
                                         "inf.xyz", "new\nline.xyz", "\x1b]0;owned\x07\x1b[2J.xyz"})
                             .wait(std::chrono::seconds(120));
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_FALSE(r.timed_out);
  EXPECT_LT(seconds, 30.0);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.out, "wrote sets\\x09new/Water.kvi (H2O)\n");
  EXPECT_EQ(
      r.err,
      "molsite-import: 'cluster.xyz' (Carbon cluster) has 1000000 atoms; molsite reads at most 1000 in a "
      "geometry; not imported\n"
      "molsite-import: 'nan.xyz' (Not a number) atom 2 has a coordinate that is not a number (NaN); skipped\n"
      "molsite-import: 'inf.xyz' (Far away) atom 2 has an infinite coordinate; skipped\n"
      "molsite-import: 'new\\x0aline.xyz' (Odd): atom 2 is 'Xq', an element molsite does not know; not "
      "imported\n"
      "molsite-import: cannot read '\\x1b]0;owned\\x07\\x1b[2J.xyz': No such file or directory\n");
  EXPECT_EQ(testing::file_names(site.work() / "sets\tnew"), std::vector<std::string>{"Water.kvi"});
}

// Ctrl+C and SIGTERM end an import at once also while Open Babel reads or perceives, which it
// cannot be stopped in: every file is then in its old or its complete new version, and the list
// names the data sets written.
TEST(ImportEndToEnd, AnInterruptEndsTheImportWithinASecondWhileOpenBabelReads) {
  const std::string list_head = "<H2>Gas phase</H2>\n++++\n++++\nN2\nNitrogen\nNitrogen\n";
  struct Case {
    std::string name;
    int signal;
    std::string big_file;  // read while the signal comes
    std::string big_text;
    int exit_status;
  } cases[] = {
      // A million atoms: reading them takes Open Babel about a second.
      {"SIGTERM while a million atoms are read", SIGTERM, "cluster.xyz",
       carbon_lattice_xyz(100, "Carbon cluster"), 143},
      // A thousand carbon atoms six-fold within bonding distance: perceiving their bond orders
      // takes minutes.
      {"Ctrl+C while bonds are perceived", SIGINT, "lattice.xyz", carbon_lattice_xyz(10, "Lattice"), 130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempSite site;
    site.write("files.txt", list_head);
    site.write("water.xyz", water_xyz("Water"));
    site.write(c.big_file, c.big_text);
    testing::Child child(testing::import_exe(), site.work(),
                         {"--list", "files.txt", "water.xyz", c.big_file});
    // The water is written before the big file is read.
    fs::path water_dataset = site.work() / "data_sets" / "Water.kvi";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(water_dataset) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto signalled = std::chrono::steady_clock::now();
    child.signal(c.signal);
    testing::RunResult r = child.wait(std::chrono::seconds(60));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    EXPECT_FALSE(r.timed_out);
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_EQ(r.out, "wrote data_sets/Water.kvi (H2O)\n");
    EXPECT_EQ(r.err, "molsite-import: interrupted after 1 data set written; 'files.txt' lists them\n");
    EXPECT_EQ(read_file(site.work() / "files.txt"), list_head + "H2O\nWater\nWater\n");
    EXPECT_EQ(testing::file_names(site.work() / "data_sets"), std::vector<std::string>{"Water.kvi"});
    EXPECT_EQ(temporary_files(site.work()), std::vector<std::string>{});
  }
}

// How a case runs molsite-import.
enum class How {
  plain,             // to its end, within a time limit
  sigint,            // interrupted once it has replaced its first data set
  sigterm,           // the same with SIGTERM
  small_file_limit,  // with files limited to 300 bytes, as on a full disk
};

// Each case runs on a fresh site: prepare writes the files and gives the arguments, how selects
// the way the program is run, and check looks at what is left. The lambdas capture the variables
// declared here by reference, so a check sees what the prepare of its own case stored.
TEST(ImportEndToEnd, NothingIsLostOrMadeUpOnTheWayIn) {
  // There must be enough data sets for the signal to arrive while they are being written; an
  // import that finishes first fails the check that fewer than all were written.
  const int frames = 10000;
  // The list begins with a record of its own, so that the cases can see whether it survives.
  const std::string list_head = "<H2>Gas phase</H2>\n++++\n++++\nN2\nNitrogen\nNitrogen\n";
  const std::string first_water = water_xyz("Water");
  // Written by each case's preparation, read by its checks.
  std::vector<std::string> versions_a;
  std::string before_dataset, before_list;

  // Imports version A of the water frames, then puts version B in the source.
  auto prepare_frames = [&](TempSite& site) {
    // This first import creates all the data sets as version A, without a list, and the
    // interrupted run then replaces them.
    site.write("many.xyz", water_frames(frames, false));
    EXPECT_EQ(run_import(site.work(), {"many.xyz"}).exit_status, 0);
    // Two cases use this preparation, so the texts of the earlier one have to go first.
    versions_a.clear();
    for (int k = 1; k <= frames; ++k)
      versions_a.push_back(read_file(site.work() / "data_sets" / ("Water " + std::to_string(k) + ".kvi")));
    // Only the source changes now; the data sets on disk remain version A until the run under test
    // replaces them.
    site.write("many.xyz", water_frames(frames, true));
    site.write("files.txt", list_head + "\n\n");  // blank lines after the last record go
    // Without --force the existing data sets would all be kept and there would be nothing to
    // interrupt.
    return std::vector<std::string>{"--force", "--list", "files.txt", "many.xyz"};
  };
  // Every data set is its old version or its complete new one, the new ones are the first n, and
  // the list holds exactly their records after its own.
  auto check_interrupted = [&](const TempSite& site, const testing::RunResult& r) {
    std::smatch match;
    std::regex said(
        R"(molsite-import: interrupted after (\d+) data sets? written; 'files.txt' lists them\n)");
    // The number in the message is what the rest of the check relies on, so a different message
    // ends the check here.
    ASSERT_TRUE(std::regex_match(r.err, match, said)) << r.err;
    int written = std::stoi(match[1]);
    // The bounds make sure that the signal really fell in the middle of the work: at least one
    // data set is replaced and at least one is not.
    EXPECT_GT(written, 0);
    EXPECT_LT(written, frames);
    std::string list = list_head;
    for (int k = 1; k <= frames; ++k) {
      std::string name = "Water " + std::to_string(k);
      std::string a = versions_a[static_cast<std::size_t>(k - 1)];
      // Frames are written in order, so the reported number splits them: with 3 written, "Water 1"
      // to "Water 3" must hold 0.2173 and "Water 4" onwards 0.1173. A file cut off in the middle
      // equals neither version.
      std::string expected = k <= written ? replaced_all(a, "0.1173", "0.2173") : a;
      ASSERT_EQ(read_file(site.work() / "data_sets" / (name + ".kvi")), expected) << name;
      // The expected list grows by the records of the replaced data sets only, in the same order.
      if (k <= written) list += "H2O\n" + name + "\n" + name + "\n";
    }
    // The comparison also covers the two blank lines that the preparation put after the last
    // record; they must be gone.
    EXPECT_EQ(read_file(site.work() / "files.txt"), list);
  };

  struct Case {
    std::string name;
    // An empty result means that the case cannot run on this machine and is passed over.
    std::function<std::vector<std::string>(TempSite&)> prepare;  // gives the arguments
    How how;
    // After a signal this is 128 plus its number: 130 for SIGINT, which is 2, and 143 for SIGTERM,
    // which is 15.
    int exit_status;
    // Left empty for the interrupted runs, whose message holds a number that differs from run to
    // run; check_interrupted reads it instead.
    std::optional<std::string> err;  // exactly, when given
    // May be empty when the exit status and the messages say enough.
    std::function<void(const TempSite&, const testing::RunResult&)> check;
  } cases[] = {
      {"Ctrl+C while data sets and the list are written",
       prepare_frames,
       How::sigint,
       130,
       {},
       check_interrupted},
      {"SIGTERM while data sets and the list are written",
       prepare_frames,
       How::sigterm,
       143,
       {},
       check_interrupted},
      {"--force over a good data set, the new one not fitting",
       [&](TempSite& site) {
         // Water's data set takes 249 bytes and so fits the limit of 300; this first import runs
         // without the limit in any case.
         site.write("water.xyz", first_water);
         EXPECT_EQ(run_import(site.work(), {"--list", "files.txt", "water.xyz"}).exit_status, 0);
         before_dataset = read_file(site.work() / "data_sets" / "Water.kvi");
         before_list = read_file(site.work() / "files.txt");
         // Three further atom lines take the new data set over 300 bytes, so writing it must fail.
         site.write("water.xyz",
                    "6\nWater\nO 0 0 0.1\nH 0 0.7 -0.4\nH 0 -0.7 -0.4\nO 3 0 0.1\nH 3 0.7 -0.4\n"
                    "H 3 -0.7 -0.4\n");
         return std::vector<std::string>{"--force", "--list", "files.txt", "water.xyz"};
       },
       How::small_file_limit, 1, "molsite-import: cannot write 'data_sets/Water.kvi': File too large\n",
       [&](const TempSite& site, const testing::RunResult&) {
         // The old data set has to survive whole although its replacement failed, and the list
         // must not change either.
         EXPECT_EQ(read_file(site.work() / "data_sets" / "Water.kvi"), before_dataset);
         EXPECT_EQ(read_file(site.work() / "files.txt"), before_list);
       }},
      {"the list with its new record not fitting",
       [&](TempSite& site) {
         site.write("water.xyz", first_water);
         // With its 280 letters the list is 340 bytes long, already over the limit, so it cannot
         // be rewritten with another record, while the data set of 249 bytes still fits.
         before_list = list_head + "Ar\nArgon\n" + std::string(280, 'a') + "\n";
         site.write("files.txt", before_list);
         return std::vector<std::string>{"--list", "files.txt", "water.xyz"};
       },
       How::small_file_limit, 1,
       "molsite-import: cannot write 'files.txt': File too large; the molecule list is left as it was\n",
       [&](const TempSite& site, const testing::RunResult& r) {
         // Data sets are written before the list, so Water is reported and stays even though the
         // list could not be updated.
         EXPECT_EQ(r.out, "wrote data_sets/Water.kvi (H2O)\n");
         EXPECT_EQ(read_file(site.work() / "files.txt"), before_list);
       }},
      {"data sets cut short by an earlier program are not counted as kept",
       [&](TempSite& site) {
         site.write("water.xyz", first_water);
         site.write("ethyne.xyz", "2\nEthyne\nC 0.0 0.0 0.6\nC 0.0 0.0 -0.6\n");
         EXPECT_EQ(run_import(site.work(), {"water.xyz"}).exit_status, 0);
         // The first 40 bytes are a true beginning of the data set that the import would write, so
         // the message can say how much of it is there.
         fs::resize_file(site.work() / "data_sets" / "Water.kvi", 40);
         // This text differs from what the import would write and stops in the middle of a line,
         // so it gets the other message.
         site.write("data_sets/Ethyne.kvi", "\nEthyne\n\nC 0.0 1 0.0 1 0.6 1\nC 0.0 1 0.0");
         return std::vector<std::string>{"water.xyz", "ethyne.xyz"};
       },
       How::plain, 0,
       "molsite-import: kept 'data_sets/Water.kvi', which holds only the first 40 of the 249 bytes of this "
       "structure's data set; --force replaces it\n"
       "molsite-import: kept 'data_sets/Ethyne.kvi', which ends inside a line; --force replaces it\n",
       [](const TempSite& site, const testing::RunResult&) {
         // --force must mend both files without a word on the error output, and Water is back at
         // its full 249 bytes.
         testing::RunResult forced = run_import(site.work(), {"--force", "water.xyz", "ethyne.xyz"});
         EXPECT_EQ(forced.err, "");
         EXPECT_EQ(read_file(site.work() / "data_sets" / "Water.kvi").size(), 249u);
       }},
      {"an element molsite does not know",
       [](TempSite& site) {
         // The dummy atom X is accepted and Xq is not, so the message has to point to atom 3 and
         // not to atom 2.
         site.write("odd.xyz", water_xyz("Water") + "3\nOdd\nO 0 0 0\nX 1 0 0\nXq 2 0 0\n");
         return std::vector<std::string>{"--list", "files.txt", "odd.xyz"};
       },
       How::plain, 1,
       "molsite-import: 'odd.xyz', structure 2 (Odd): atom 3 is 'Xq', an element molsite does not know; not "
       "imported\n",
       [](const TempSite& site, const testing::RunResult& r) {
         // The structure with the unknown element is left out as a whole: it gets neither a data
         // set nor a record in the list, while the one before it in the same file is imported.
         EXPECT_EQ(r.out, "wrote data_sets/Water.kvi (H2O)\n");
         EXPECT_EQ(testing::file_names(site.work() / "data_sets"), (std::vector<std::string>{"Water.kvi"}));
         EXPECT_TRUE(read_file(site.work() / "files.txt").ends_with("++++\nH2O\nWater\nWater\n"));
       }},
      {"a pipe, a device and a file above the size limit as structure files",
       [&](TempSite& site) {
         // Opening a pipe that nobody writes to would wait without end; the time limit of the run
         // turns such a hang into a failure.
         EXPECT_EQ(::mkfifo((site.work() / "pipe.xyz").c_str(), 0600), 0);
         site.write("huge.xyz", "");
         // 1 << 30 is 1073741824 bytes, or 1 GiB, so the file is one byte too long. Being sparse,
         // it takes hardly any space on disk.
         fs::resize_file(site.work() / "huge.xyz", (std::uintmax_t{1} << 30) + 1);  // sparse
         // A good file after the refused ones shows that the import goes on.
         site.write("water.xyz", first_water);
         return std::vector<std::string>{"pipe.xyz", "/dev/zero", "huge.xyz", "water.xyz"};
       },
       How::plain, 1,
       "molsite-import: cannot read 'pipe.xyz': it is a pipe, not a regular file\n"
       "molsite-import: cannot read '/dev/zero': it is a device, not a regular file\n"
       "molsite-import: cannot read 'huge.xyz': it holds 1073741825 bytes, more than the 1 GiB read from "
       "such a "
       "file\n",
       [](const TempSite&, const testing::RunResult& r) {
         EXPECT_EQ(r.out, "wrote data_sets/Water.kvi (H2O)\n");
       }},
      {"a pipe as the list",
       [&](TempSite& site) {
         // The list is a different path through the program than the structure files, so the same
         // kinds of file are tried on it again.
         EXPECT_EQ(::mkfifo((site.work() / "files.txt").c_str(), 0600), 0);
         site.write("water.xyz", first_water);
         return std::vector<std::string>{"--list", "files.txt", "water.xyz"};
       },
       How::plain,
       1,
       "molsite-import: cannot read the molecule list 'files.txt': it is a pipe, not a regular file\n",
       {}},
      {"a device as the list",
       [&](TempSite& site) {
         // /dev/zero has no end, so reading it until its end would never finish.
         site.write("water.xyz", first_water);
         return std::vector<std::string>{"--list", "/dev/zero", "water.xyz"};
       },
       How::plain,
       1,
       "molsite-import: cannot read the molecule list '/dev/zero': it is a device, not a regular file\n",
       {}},
      {"a folder as the list",
       [&](TempSite& site) {
         fs::create_directory(site.work() / "files.txt");
         site.write("water.xyz", first_water);
         return std::vector<std::string>{"--list", "files.txt", "water.xyz"};
       },
       How::plain,
       1,
       "molsite-import: cannot read the molecule list 'files.txt': it is a folder\n",
       {}},
      {"a list molsite does not read",
       [&](TempSite& site) {
         // The import works with any list name; for one that molsite will not read it only adds a
         // note.
         site.write("water.xyz", first_water);
         return std::vector<std::string>{"--list", "gas.txt", "water.xyz"};
       },
       How::plain,
       0,
       "molsite-import: 'gas.txt' is not the list molsite reads: molsite reads files.txt in its working "
       "folder\n",
       {}},
      {"the list molsite reads, in another folder",
       [&](TempSite& site) {
         site.write("water.xyz", first_water);
         // A list called files.txt in another folder brings no note: the expected error output is
         // empty.
         fs::create_directory(site.work() / "gas");
         return std::vector<std::string>{"--list", "gas/files.txt", "water.xyz"};
       },
       How::plain,
       0,
       "",
       {}},
      {"hydrogens without positions only where the file leaves them",
       [](TempSite& site) {
         site.write("nitromethane.cml", nitromethane_cml);
         site.write("cyanide.mol", cyanide_mol);
         site.write("formaldehyde.mol", formaldehyde_mol);
         return std::vector<std::string>{"nitromethane.cml", "cyanide.mol", "formaldehyde.mol"};
       },
       How::plain, 0,
       "molsite-import: 'cyanide.mol' (Hydrogen cyanide) implies 1 hydrogen atom without a position; the "
       "data "
       "set holds only the atoms with positions\n"
       "molsite-import: 'formaldehyde.mol' (Formaldehyde) implies 2 hydrogen atoms without positions; the "
       "data "
       "set holds only the atoms with positions\n",
       [](const TempSite& site, const testing::RunResult&) {
         // Three head lines, seven atoms and the closing blank line make 11; a hydrogen added to
         // the oxygen would make 12.
         EXPECT_EQ(read_lines(site.work() / "data_sets" / "Nitromethane.kvi").size(), 3u + 7u + 1u);
       }},
      {"every structure of the reference library, without a warning",
       [](TempSite&) {
         // Without the library the list stays empty and the case is passed over.
         std::vector<std::string> files;
         const fs::path library = "/usr/share/chemical-structures";
         if (fs::is_directory(library))
           for (const fs::directory_entry& entry : fs::recursive_directory_iterator(library))
             if (entry.path().extension() == ".cml") files.push_back(entry.path().string());
         return files;
       },
       How::plain,
       0,
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The site is made anew for each case, so no files carry over from the one before.
    TempSite site;
    std::vector<std::string> args = c.prepare(site);
    if (args.empty()) continue;  // what the case needs is not installed here
    testing::RunResult r;
    if (c.how == How::plain) {
      // The limit of 60 seconds ends a run that hangs, which timed_out then reports below.
      r = testing::Child(testing::import_exe(), site.work(), args).wait(std::chrono::seconds(60));
    } else if (c.how == How::small_file_limit) {
      // Writing past the limit fails as on a full disk, instead of ending the program.
      std::vector<std::string> limited = {"-c", "trap '' XFSZ; exec prlimit --fsize=300 \"$0\" \"$@\"",
                                          testing::import_exe().string()};
      // For sh -c the first argument after the script is $0, here the importer, and the rest are
      // "$@". The ignored XFSZ signal stays ignored across exec, so a write past the limit returns
      // the error "File too large" and the program can clean up after it.
      limited.insert(limited.end(), args.begin(), args.end());
      // exec replaces the shell, so the exit status seen here is the importer's own.
      r = testing::Child("/bin/sh", site.work(), limited).wait(std::chrono::seconds(60));
    } else {
      testing::Child child(testing::import_exe(), site.work(), args);
      // The file exists from the preparation, so waiting for it to appear would prove nothing; the
      // loop waits until it holds the z value of version B.
      fs::path first = site.work() / "data_sets" / "Water 1.kvi";
      // The deadline keeps the loop from running for ever if the import fails early. The signal is
      // then sent all the same, and the checks report the failure.
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      while (read_file(first).find("0.2173") == std::string::npos &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // By now the first replacement is finished, so the program must report at least one data set
      // as written.
      child.signal(c.how == How::sigint ? SIGINT : SIGTERM);
      r = child.wait(std::chrono::seconds(120));
    }
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
    // An absent text skips the comparison, while an empty one demands that nothing was printed as
    // an error.
    if (c.err) {
      EXPECT_EQ(r.err, *c.err);
    }
    if (c.check) c.check(site, r);
    // Replacements go through temporary files, and none may remain beside the list or among the
    // data sets, however the run ended.
    EXPECT_EQ(temporary_files(site.work()), std::vector<std::string>{});
    EXPECT_EQ(temporary_files(site.work() / "data_sets"), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace molsite
