// The catalogue as the built program writes it: the example site's JSON catalogue read back by a
// real JSON parser against its list and coordinate files, a rebuild that touches only what
// changed, and --no-catalogue.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::read_lines;
using testing::run_molsite;
using testing::RunResult;
using testing::split_lines;
using testing::TempSite;

// Prints one line per molecule of the JSON catalogue as Python's parser read it.
constexpr const char* json_reader = R"(
import json, sys
d = json.load(open(sys.argv[1], encoding="utf-8"))
print(d["list"], len(d["molecules"]))
for m in d["molecules"]:
    print("|".join(str(x) for x in [m["number"], m["species"], m["formula"], m["dataset"], m["atoms"],
          ",".join("%s:%d" % e for e in sorted(m["elements"].items())), m["thumbnail"], m["coordinates"],
          len(m["faults"]), m["dataset_missing"]]))
)";

// Element counts of a coordinate file as "H:2,O:1", symbols sorted.
std::string elements_of(const fs::path& xyz) {
  // The map keeps the symbols sorted, which gives the same order as sorted() in the Python reader.
  std::map<std::string, int> counts;
  std::vector<std::string> lines = read_lines(xyz);
  // The first two lines of an XYZ file are the atom count and a comment; the atoms start at the
  // third.
  for (std::size_t k = 2; k < lines.size(); ++k) {
    std::istringstream line(lines[k]);
    std::string symbol;
    // A blank line yields no symbol and is not counted.
    if (line >> symbol) ++counts[symbol];
  }
  std::string text;
  for (const auto& [symbol, n] : counts)
    text += (text.empty() ? "" : ",") + symbol + ":" + std::to_string(n);
  return text;
}

// Builds the example site, then compares the parsed catalogue with lines put together from two
// other sources: species and formulas from the table below, atoms and elements from the coordinate
// files the same run wrote.
TEST(CatalogueSite, TheExampleSitesJsonSaysWhatItsListAndCoordinateFilesSay) {
  TempSite site;
  fs::copy(testing::source_dir() / "examples" / "site", site.work(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  RunResult run = run_molsite(site.work(), {"molecules.txt", "data_sets"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  site.write("read.py", json_reader);
  RunResult read = testing::run_program("/usr/bin/env", site.work(),
                                        {"python3", "read.py", (site.html() / "molecules.json").string()});
  ASSERT_EQ(read.exit_status, 0) << read.err;

  // In this list the species is also the data set's name, so one string serves for both columns of
  // the expected line.
  const struct {
    const char* species;
    const char* formula;
  } list[] = {{"Water", "H2O"},         {"Methane", "CH4"},          {"Ethanol", "C2H6O"},
              {"Benzene", "C6H6"},      {"Acetic acid", "C2H4O2"},   {"Ammonia", "NH3"},
              {"Formaldehyde", "CH2O"}, {"Hydrogen cyanide", "HCN"}, {"Ethylene", "C2H4"},
              {"Water dimer", "(H2O)2"}};
  // The reader's first line: the list name and the number of molecules.
  std::vector<std::string> expected{"molecules 10"};
  int number = 0;
  for (const auto& molecule : list) {
    // Blanks become underscores in the picture's and the coordinate file's names: "Acetic acid"
    // gives Acetic_acid.svg and Acetic_acid.xyz.
    const std::string stem = std::regex_replace(std::string(molecule.species), std::regex(" "), "_");
    const std::string elements = elements_of(site.pages() / (stem + ".xyz"));
    int atoms = 0;
    // Adds up the number after each colon; stoi stops at the comma. For "C:2,H:6,O:1" that is 2 +
    // 6 + 1 = 9 atoms.
    for (std::size_t at = elements.find(':'); at != std::string::npos; at = elements.find(':', at + 1))
      atoms += std::stoi(elements.substr(at + 1));
    // The line ends with no faults and no missing data set, so any fault reported for an example
    // molecule fails the test.
    expected.push_back(std::to_string(++number) + "|" + molecule.species + "|" + molecule.formula + "|" +
                       molecule.species + "|" + std::to_string(atoms) + "|" + elements + "|data_molecules/" +
                       stem + ".svg|data_molecules/" + stem + ".xyz|0|False");
    EXPECT_TRUE(fs::is_regular_file(site.pages() / (stem + ".svg"))) << stem;
  }
  EXPECT_EQ(split_lines(read.out), expected);

  // The index page links the catalogue from its head block.
  EXPECT_NE(read_file(site.html() / "molecules.html").find("href=\"molecules_catalogue.html\""),
            std::string::npos);
}

// A file's identity and time of last change: a file put in place anew has another.
struct Written {
  // A file replaced by a new one shows in the inode, a file written in place shows in the time;
  // comparing both catches either way.
  ino_t inode = 0;
  long long nanoseconds = 0;
  bool operator==(const Written&) const = default;
};

// Names are relative to the site's folder, so they can be compared with the lists of touched files
// in the cases.
std::map<std::string, Written> written_files(const TempSite& site) {
  std::map<std::string, Written> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(site.html())) {
    struct stat status {};
    if (!entry.is_regular_file() || stat(entry.path().c_str(), &status) != 0) continue;
    files[fs::relative(entry.path(), site.html()).string()] = {
        status.st_ino, status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec};
  }
  return files;
}

// The parameter is the x coordinate of the first hydrogen as text. With the oxygen at the origin
// it is also that bond's length in Å, so "0.97" for "0.96" changes the geometry but neither the
// atoms nor the formula.
std::string water(std::string_view oh) {
  return "PM7\nwater\n\nO 0.0 0.0 0.0\nH " + std::string(oh) + " 0.0 0.0\nH -0.24 0.93 0.0\n\n";
}

TEST(CatalogueSite, ARebuildAfterOneDataSetChangedTouchesOnlyThatMoleculesFilesAndTheCatalogue) {
  const struct {
    const char* name;
    std::string dataset;
    // Besides the index page, whose date changes, and the record of the list's files, which
    // holds the new fingerprints.
    std::vector<std::string> touched;
  } cases[] = {
      // The catalogue shows the new rotational constants; the report has nothing new to say.
      {"a bond length",
       water("0.97"),
       {".list.molsite-files", "data_molecules/W3.svg", "data_molecules/W3.xyz",
        "data_molecules/W3_jmol.html", "list.json", "list_catalogue.html"}},
      {"an atom more",
       "PM7\nwater\n\nO 0.0 0.0 0.0\nH 0.96 0.0 0.0\nH -0.24 0.93 0.0\nH 0.0 0.0 1.5\n\n",
       {".list.molsite-files", "data_molecules/W3.svg", "data_molecules/W3.xyz",
        "data_molecules/W3_jmol.html", "list.json", "list_catalogue.html", "list_report.html"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempSite site;
    std::string control = "h\n++++\n++++\n";
    for (int k = 1; k <= 5; ++k) {
      control += "H2O\nW" + std::to_string(k) + "\nWater " + std::to_string(k) + "\n";
      site.write("sets/W" + std::to_string(k) + ".kvi", water("0.96"));
    }
    site.write("files.txt", control);
    ASSERT_EQ(run_molsite(site.work(), {"list", "sets"}).exit_status, 0);
    const std::map<std::string, Written> before = written_files(site);
    ASSERT_EQ(before.size(), 5u + 5 * 3);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    site.write("sets/W3.kvi", c.dataset);
    RunResult rebuilt = run_molsite(site.work(), {"list", "sets"});
    ASSERT_EQ(rebuilt.exit_status, 0) << rebuilt.err;
    const std::map<std::string, Written> after = written_files(site);
    std::vector<std::string> touched;
    for (const auto& [name, file] : after)
      if (name != "list.html" && before.at(name) != file) touched.push_back(name);
    EXPECT_EQ(touched, c.touched);
  }
}

// A thumbnail of an earlier build that shows a geometry the molecule no longer has goes, unless
// another molecule has a thumbnail of that name.
TEST(CatalogueSite, AMoleculeThatLostItsGeometryLosesItsThumbnail) {
  TempSite site;
  // "W 2" and "W,2" share their coordinate file and thumbnail, "W_2"; only "W 2" has a geometry.
  site.write("files.txt", "h\n++++\n++++\nH2O\nW1\nWater\nH2O\nW 2\nWater 2\nH2O\nW,2\nWater 2 again\n");
  site.write("sets/W1.kvi", water("0.96"));
  site.write("sets/W 2.kvi", water("0.96"));
  ASSERT_EQ(run_molsite(site.work(), {"list", "sets"}).exit_status, 0);
  ASSERT_TRUE(fs::is_regular_file(site.pages() / "W1.svg"));
  ASSERT_TRUE(fs::is_regular_file(site.pages() / "W_2.svg"));

  site.write("sets/W1.kvi", "PM7\nwater\n\n\n");
  RunResult rebuilt = run_molsite(site.work(), {"list", "sets"});
  ASSERT_EQ(rebuilt.exit_status, 0) << rebuilt.err;
  EXPECT_FALSE(fs::exists(site.pages() / "W1.svg"));
  EXPECT_TRUE(fs::is_regular_file(site.pages() / "W1_jmol.html"));
  EXPECT_TRUE(fs::is_regular_file(site.pages() / "W_2.svg"));
}

TEST(CatalogueSite, NoCatalogueWritesNoneOfItsFilesAndTheSameOthers) {
  TempSite with, without;
  for (const TempSite* site : {&with, &without}) {
    site->write("files.txt", "h\n++++\n++++\nH2O\nW1\nWater\nXe\nGone\nMissing\n");
    site->write("sets/W1.kvi", water("0.96"));
  }
  ASSERT_EQ(run_molsite(with.work(), {"list", "sets"}).exit_status, 0);
  ASSERT_EQ(run_molsite(without.work(), {"--no-catalogue", "list", "sets"}).exit_status, 0);
  EXPECT_EQ(testing::file_names(with.html()),
            (std::vector<std::string>{".list.molsite-files", "data_molecules", "list.html", "list.json",
                                      "list_catalogue.html", "list_report.html"}));
  EXPECT_EQ(testing::file_names(without.html()),
            (std::vector<std::string>{".list.molsite-files", "data_molecules", "list.html"}));
  std::vector<std::string> pages = testing::file_names(with.pages());
  EXPECT_EQ(pages,
            (std::vector<std::string>{"Gone.xyz", "Gone_jmol.html", "W1.svg", "W1.xyz", "W1_jmol.html"}));
  std::erase(pages, "W1.svg");
  EXPECT_EQ(testing::file_names(without.pages()), pages);
  for (const std::string& name : pages)
    EXPECT_EQ(read_file(with.pages() / name), read_file(without.pages() / name)) << name;
}

// A water whose second O-H bond is 0.02 Å longer than its first: C2v within 0.05 Å, only its
// plane's mirror within 0.01 Å (the default) and 0.001 Å. A rebuild with another tolerance builds every
// molecule again and gives what a first build with it gives.
TEST(CatalogueSite, TheSymmetryToleranceDecidesAGroupAndARebuildFollowsIt) {
  TempSite site;
  site.write("files.txt", "h\n++++\n++++\nH2O\nBent\nWater, bent\n");
  site.write("sets/Bent.kvi", "PM7\nwater\n\nO 0.0 0.0 0.0\nH 0.96 0.0 0.0\nH -0.24536 0.94880 0.0\n\n");
  site.write("read.py",
             "import json, sys\n"
             "m = json.load(open(sys.argv[1], encoding='utf-8'))['molecules'][0]['properties']\n"
             "print(m['point_group'], m['symmetry_tolerance_angstrom'])\n");
  auto group = [&site](const std::vector<std::string>& options) {
    std::vector<std::string> args = options;
    args.insert(args.end(), {"list", "sets"});
    const RunResult run = run_molsite(site.work(), args);
    EXPECT_EQ(run.exit_status, 0) << run.err;
    const RunResult read = testing::run_program("/usr/bin/env", site.work(),
                                                {"python3", "read.py", (site.html() / "list.json").string()});
    return read.out;
  };
  EXPECT_EQ(group({"--symmetry-tolerance", "0.05"}), "C2v 0.05\n");
  EXPECT_NE(read_file(site.pages() / "Bent.svg").find("<title>Water, bent, point group C2v</title>"),
            std::string::npos);
  EXPECT_EQ(group({"--symmetry-tolerance=0.001"}), "Cs 0.001\n");
  EXPECT_NE(read_file(site.pages() / "Bent.svg").find("<title>Water, bent, point group Cs</title>"),
            std::string::npos);
  EXPECT_EQ(group({}), "Cs 0.01\n");  // 0.02 Å apart is more than the default blurs

  const RunResult refused = run_molsite(site.work(), {"--symmetry-tolerance", "1", "list", "sets"});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(
      refused.err,
      "molsite: --symmetry-tolerance '1' is not a distance in angstroms above 0 and at most 0.3 (such as "
      "0.01)\n");
}

// The catalogue shows the species line as the author wrote it, read as plain text, while the
// index page keeps the line as its pages always have ("->" written "--").
TEST(CatalogueSite, TheSpeciesIsThePlainTextOfItsLineAsWritten) {
  TempSite site;
  site.write("files.txt",
             "h\n++++\n++++\nC5H8\nPentadiene\n<i>(3E)-Penta-1,3-diene</i> (alkenes)\n"
             "H2O\nW1\nA -> B \"quoted\" &amp; H<sub>2</sub>O\n");
  site.write("sets/W1.kvi", water("0.96"));
  ASSERT_EQ(run_molsite(site.work(), {"list", "sets"}).exit_status, 0);
  site.write("read.py",
             "import json, sys\n"
             "for m in json.load(open(sys.argv[1], encoding='utf-8'))['molecules']: print(m['species'])\n");
  RunResult read = testing::run_program("/usr/bin/env", site.work(),
                                        {"python3", "read.py", (site.html() / "list.json").string()});
  ASSERT_EQ(read.exit_status, 0) << read.err;
  EXPECT_EQ(split_lines(read.out),
            (std::vector<std::string>{"(3E)-Penta-1,3-diene (alkenes)", "A -> B \"quoted\" & H2O"}));
  const std::string page = read_file(site.html() / "list_catalogue.html");
  EXPECT_NE(page.find("[\"(3E)-Penta-1,3-diene (alkenes)\","), std::string::npos);
  EXPECT_NE(page.find(R"(["A -> B \"quoted\" & H2O",)"), std::string::npos);
  EXPECT_NE(read_file(site.html() / "list.html").find("A -- B"), std::string::npos);
}

}  // namespace
}  // namespace molsite
