// The archive (--archive) as the built program writes it: listed and tested by unzip, checked by
// `sha256sum -c`, holding the files the site was built from byte for byte, its CITATION.cff read
// by Python's YAML reader and its LIST.xyz by ASE with the atoms and coordinates of the coordinate
// files; the same bytes from two runs of the same inputs, kept untouched by a rebuild and made
// again when a file it holds changes; and a site whose molecules share files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::files_below;
using testing::FileState;
using testing::read_file;
using testing::run_molsite;
using testing::run_program;
using testing::RunResult;
using testing::split_lines;
using testing::TempSite;

// Reads LIST.xyz (argument 2) with ASE and, for each frame, the coordinate file of its molecule
// in the site (argument 1) as LIST.json names it; prints per frame its number, name, formula,
// the geometry's Hill formula of LIST.json, its point group and molar mass, and whether they
// and its monoisotopic mass are those of LIST.json, and whether ASE read the file's atoms, symbols and
// coordinates alike (every line of an element and three numbers; pseudo-atoms are none).
constexpr const char* xyz_reader = R"(
import json, sys, ase.data, ase.io
site, listing = sys.argv[1], sys.argv[2]
catalogue = [name for name in __import__("os").listdir(site) if name.endswith(".json")][0]
molecules = {m["number"]: m for m in json.load(open(site + "/" + catalogue, encoding="utf-8"))["molecules"]}
elements = set(ase.data.chemical_symbols[1:])
for frame in ase.io.read(listing, index=":", format="extxyz"):
    molecule = molecules[frame.info["number"]]
    atoms = []
    for line in open(site + "/" + molecule["coordinates"], encoding="utf-8").read().split("\n")[2:]:
        words = line.split()
        if len(words) == 4 and words[0] in elements:
            atoms.append((words[0], float(words[1]), float(words[2]), float(words[3])))
    read = [(s, float(x), float(y), float(z)) for s, (x, y, z) in zip(frame.get_chemical_symbols(), frame.positions)]
    properties = molecule["properties"]
    print(frame.info["number"], frame.info["name"], frame.info["formula"], molecule["hill_formula"],
          frame.info["point_group"], frame.info["mass"],
          "as LIST.json" if (frame.info["point_group"], frame.info["mass"], frame.info["monoisotopic_mass"]) ==
          (properties["point_group_ascii"], properties["molecular_mass_u"], properties["monoisotopic_mass_u"])
          else "NOT AS LIST.json",
          "same atoms" if read == atoms and atoms else "OTHER ATOMS")
)";

// Prints CITATION.cff as Python's YAML reader reads it, as JSON.
constexpr const char* yaml_reader = R"(
import json, sys, yaml
print(json.dumps(yaml.safe_load(open(sys.argv[1], encoding="utf-8"))))
)";

RunResult unzip(const fs::path& folder, const std::vector<std::string>& args) {
  std::vector<std::string> command{"unzip"};
  command.insert(command.end(), args.begin(), args.end());
  return run_program("/usr/bin/env", folder, command);
}

void copy_example(const TempSite& site) {
  fs::copy(testing::source_dir() / "examples" / "site", site.work(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  site.write("collection.toml",
             "title = \"Small molecules\"\nlicence = \"CC-BY-4.0\"\ndoi = \"10.5555/example.1\"\n"
             "date_published = 2026-05-01\n\n[[authors]]\nname = \"Josiah Carberry\"\n"
             "orcid = \"0000-0002-1825-0097\"\n");
}

// The regular files below a folder, by their relative paths.
std::vector<std::string> files_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& [name, file] : files_below(folder))
    names.push_back(name);
  return names;
}

TEST(ArchiveSite, TheArchiveHoldsTheCollectionAndEveryReaderReadsItBack) {
  TempSite site;
  copy_example(site);
  const RunResult run = run_molsite(site.work(), {"--archive", "molecules.txt", "data_sets"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const fs::path zip = site.html() / "molecules.zip";

  const RunResult tested = unzip(site.html(), {"-t", zip.string()});
  ASSERT_EQ(tested.exit_status, 0) << tested.out << tested.err;
  EXPECT_NE(tested.out.find("No errors detected"), std::string::npos);
  const fs::path out = site.root() / "unpacked";
  ASSERT_EQ(unzip(site.root(), {"-q", zip.string(), "-d", out.string()}).exit_status, 0);
  const fs::path folder = out / "molecules";
  const RunResult checked =
      run_program("/usr/bin/env", folder, {"sha256sum", "--strict", "-c", "SHA256SUMS"});
  ASSERT_EQ(checked.exit_status, 0) << checked.out << checked.err;
  std::vector<std::string> members = files_in(folder);
  EXPECT_EQ(split_lines(checked.out).size(), members.size() - 1);

  // The files the site was built from, and its coordinate files, byte for byte.
  std::vector<std::string> expected = {"CITATION.cff", "README.txt",     "SHA256SUMS",   "collection.toml",
                                       "files.txt",    "molecules.json", "molecules.xyz"};
  for (const std::string& name : files_in(site.work() / "data_sets"))
    expected.push_back("data_sets/" + name);
  for (const std::string& name : files_in(site.pages()))
    if (name.ends_with(".xyz")) expected.push_back("data_molecules/" + name);
  for (const char* notes : {"Benzene.txt", "Water.txt"})
    expected.push_back(notes);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(members, expected);
  for (const std::string& name : members) {
    const bool of_the_site = name.starts_with("data_molecules/") || name == "molecules.json";
    const fs::path original = (of_the_site ? site.html() : site.work()) / name;
    if (!fs::exists(original)) continue;  // made for the archive
    EXPECT_EQ(read_file(folder / name), read_file(original)) << name;
  }

  site.write("read_cff.py", yaml_reader);
  const RunResult cff =
      run_program("/usr/bin/python3", site.work(), {"read_cff.py", (folder / "CITATION.cff").string()});
  ASSERT_EQ(cff.exit_status, 0) << cff.err;
  const json citation = json::parse(cff.out);
  EXPECT_EQ(citation["cff-version"], "1.2.0");
  EXPECT_EQ(citation["type"], "dataset");
  EXPECT_EQ(citation["title"], "Small molecules");
  EXPECT_EQ(citation["authors"][0]["family-names"], "Carberry");
  EXPECT_EQ(citation["authors"][0]["orcid"], "https://orcid.org/0000-0002-1825-0097");
  EXPECT_EQ(citation["doi"], "10.5555/example.1");
  EXPECT_EQ(citation["license"], "CC-BY-4.0");

  site.write("read_xyz.py", xyz_reader);
  const RunResult frames =
      run_program("/usr/bin/python3", site.work(),
                  {"read_xyz.py", site.html().string(), (folder / "molecules.xyz").string()});
  ASSERT_EQ(frames.exit_status, 0) << frames.err
                                   << "\n(python3-ase, which ./setup.sh installs, reads the file)";
  EXPECT_EQ(split_lines(frames.out),
            (std::vector<std::string>{"1 Water H2O H2O C2v 18.015 as LIST.json same atoms",
                                      "2 Methane CH4 CH4 Td 16.043 as LIST.json same atoms",
                                      "3 Ethanol C2H6O C2H6O Cs 46.069 as LIST.json same atoms",
                                      "4 Benzene C6H6 C6H6 D6h 78.114 as LIST.json same atoms",
                                      "5 Acetic acid C2H4O2 C2H4O2 Cs 60.052 as LIST.json same atoms",
                                      "6 Ammonia H3N H3N C3v 17.031 as LIST.json same atoms",
                                      "7 Formaldehyde CH2O CH2O C2v 30.026 as LIST.json same atoms",
                                      "8 Hydrogen cyanide CHN CHN Cinfv 27.026 as LIST.json same atoms",
                                      "9 Ethylene C2H4 C2H4 D2h 28.054 as LIST.json same atoms",
                                      "10 Water dimer H4O2 H4O2 Cs 36.03 as LIST.json same atoms"}));

  // The catalogue names the archive; in the unpacked folder, molsite builds the same site again.
  const std::string page = read_file(site.html() / "molecules_catalogue.html");
  EXPECT_NE(page.find("<a href=\"molecules.zip\">molecules.zip</a>"), std::string::npos);
  EXPECT_NE(page.find("\"encodingFormat\": \"application/zip\", \"contentUrl\": \"molecules.zip\""),
            std::string::npos);
  const RunResult again = run_molsite(folder, {"molecules", "data_sets"});
  ASSERT_EQ(again.exit_status, 0) << again.err;
  for (const std::string& name : files_in(site.pages()))
    EXPECT_EQ(read_file(out / "HTML Files" / "data_molecules" / name), read_file(site.pages() / name))
        << name;
}

TEST(ArchiveSite, TheSameInputsGiveTheSameBytesAndARebuildKeepsThemUntilAFileChanges) {
  TempSite first, second;
  copy_example(first);
  copy_example(second);
  ASSERT_EQ(run_molsite(first.work(), {"--archive", "molecules.txt", "data_sets"}).exit_status, 0);
  ASSERT_EQ(run_molsite(second.work(), {"--archive", "molecules.txt", "data_sets"}).exit_status, 0);
  const fs::path zip = first.html() / "molecules.zip";
  ASSERT_EQ(read_file(zip), read_file(second.html() / "molecules.zip"));
  const auto zip_state = [&first] { return files_below(first.html()).at("molecules.zip"); };
  const FileState built = zip_state();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  // Nothing changed, or the record of the build gone: the zip stays as it is.
  ASSERT_EQ(run_molsite(first.work(), {"--archive", "molecules.txt", "data_sets"}).exit_status, 0);
  EXPECT_EQ(zip_state(), built);
  fs::remove(first.work() / ".molecules.molsite-cache");
  ASSERT_EQ(run_molsite(first.work(), {"--archive", "molecules.txt", "data_sets"}).exit_status, 0);
  EXPECT_EQ(zip_state(), built);

  // A run without --archive takes it away, as any file the list no longer has, so that no archive
  // older than the site stays published; the next run with --archive makes the same bytes again.
  const std::string bytes = read_file(zip);
  ASSERT_EQ(run_molsite(first.work(), {"molecules.txt", "data_sets"}).exit_status, 0);
  EXPECT_FALSE(fs::exists(zip));
  ASSERT_EQ(run_molsite(first.work(), {"--archive", "molecules.txt", "data_sets"}).exit_status, 0);
  EXPECT_EQ(read_file(zip), bytes);
  const FileState remade = zip_state();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(run_molsite(first.work(), {"--archive", "molecules.txt", "data_sets"}).exit_status, 0);
  EXPECT_EQ(zip_state(), remade);

  // A data set changed, or the zip itself: it is made again, with the data set as it is now.
  std::string water = read_file(first.work() / "data_sets" / "Water.kvi");
  water += "\n";
  first.write("data_sets/Water.kvi", water);
  ASSERT_EQ(run_molsite(first.work(), {"--archive", "molecules.txt", "data_sets"}).exit_status, 0);
  EXPECT_NE(zip_state(), remade);
  EXPECT_EQ(unzip(first.html(), {"-p", zip.string(), "molecules/data_sets/Water.kvi"}).out, water);
  const std::string made_again = read_file(zip);
  first.write("../HTML Files/molecules.zip", "not a zip");
  ASSERT_EQ(run_molsite(first.work(), {"--archive", "molecules.txt", "data_sets"}).exit_status, 0);
  EXPECT_EQ(read_file(zip), made_again);
}

TEST(ArchiveSite, MoleculesThatShareFilesAreInItOnceAsTheSiteHasThem) {
  TempSite site;
  // "W 2" and "W,2" share the coordinate file W_2.xyz, the later one's; "Gone" has no data set;
  // "W1" is listed twice.
  site.write("files.txt",
             "h\n++++\n++++\nH2O\nW1\nWater\nH2O\nW 2\nWater 2\nH2O\nW,2\nWater 2 again\nXe\nGone\nMissing\n"
             "H2O\nW1\nWater once more\n");
  site.write("sets/W1.kvi", testing::water("W1"));
  site.write("sets/W 2.kvi", testing::water("W 2", "0.97"));
  site.write("sets/W,2.kvi", testing::water("W,2", "0.98"));
  const RunResult run = run_molsite(site.work(), {"--archive", "list", "sets"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const fs::path out = site.root() / "unpacked";
  ASSERT_EQ(unzip(site.root(), {"-q", (site.html() / "list.zip").string(), "-d", out.string()}).exit_status,
            0);
  EXPECT_EQ(files_in(out / "list"),
            (std::vector<std::string>{"CITATION.cff", "README.txt", "SHA256SUMS", "data_molecules/W1.xyz",
                                      "data_molecules/W_2.xyz", "data_sets/W 2.kvi", "data_sets/W,2.kvi",
                                      "data_sets/W1.kvi", "files.txt", "list.json", "list.xyz"}));
  EXPECT_EQ(read_file(out / "list" / "data_molecules" / "W_2.xyz"), read_file(site.pages() / "W_2.xyz"));
  EXPECT_EQ(
      run_program("/usr/bin/env", out / "list", {"sha256sum", "--strict", "-c", "SHA256SUMS"}).exit_status,
      0);

  // One frame per coordinate file of the site, the molecule that wrote it last.
  site.write("read_xyz.py", xyz_reader);
  const RunResult frames =
      run_program("/usr/bin/python3", site.work(),
                  {"read_xyz.py", site.html().string(), (out / "list" / "list.xyz").string()});
  ASSERT_EQ(frames.exit_status, 0) << frames.err;
  EXPECT_EQ(split_lines(frames.out),
            (std::vector<std::string>{"3 Water 2 again H2O H2O Cs 18.015 as LIST.json same atoms",
                                      "5 Water once more H2O H2O C2v 18.015 as LIST.json same atoms"}));
}

}  // namespace
}  // namespace molsite
