// Rebuilds that take unchanged molecules from the record of the last build: whatever changed
// since (a data set, a notes file, a neighbour's line in the list, the page head, the options,
// a file of the site itself, the record), the rebuilt site and the run's messages are those of
// a first build from the same inputs; and a record is only saved by a complete run.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_molsite;
using testing::RunResult;
using testing::TempSite;
using testing::water;

constexpr int molecule_count = 25;  // more than the 21 molecules one page shows

// The inputs of a site: files below the working folder (path -> content) and the arguments.
struct Inputs {
  std::map<std::string, std::string> files;
  std::vector<std::string> args{"list", "sets"};

  std::string& control() { return files["files.txt"]; }
  void write(const TempSite& site) const {
    for (const auto& [path, content] : files)
      site.write(path, content);
  }
};

// 25 waters, one with a notes file, one whose formula does not match, one with a geometry
// fault and one whose data set is missing, so that every kind of message is in the record.
Inputs sample_inputs() {
  Inputs inputs;
  std::string& control = inputs.control();
  control = "<HTML><TITLE>Waters</TITLE>\n++++\n<link rel=\"stylesheet\" href=\"site.css\">\n++++\n";
  for (int k = 1; k <= molecule_count; ++k) {
    std::string name = "W" + std::to_string(k);
    control += (k == 6 ? "H2O2\n" : "H2O\n") + name + "\n" + (k == 2 ? "REF:J. Chem. 1, 1\n" : "") +
               "Water " + std::to_string(k) + "\n";
    if (k != 9) inputs.files["sets/" + name + ".kvi"] = water("water " + std::to_string(k));
  }
  inputs.files["sets/W8.kvi"] = "PM7\nt\nt\nC 0.0 1 0.0 1 0.0 1\nO 1.2 T 0.0 T 0.0 T\n\n";
  inputs.files["W3.txt"] = "A note on water 3.\n";
  return inputs;
}

// Every file of the site (relative path -> content), the index pages' date lines left out.
std::map<std::string, std::string> site_files(const TempSite& site) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(site.html())) {
    if (!entry.is_regular_file()) continue;
    std::string content = read_file(entry.path());
    if (entry.path().parent_path() == site.html())  // an index page
      content = std::regex_replace(content, std::regex(" Date:[^\n]*"), " Date:");
    files[fs::relative(entry.path(), site.html()).string()] = content;
  }
  return files;
}

fs::file_time_type written(const fs::path& file) {
  return fs::last_write_time(file);
}

// Edits the page of water k by hand without changing its length ("Water k" becomes "water k").
void edit_page_keeping_its_length(const TempSite& site, int k) {
  const std::string name = "W" + std::to_string(k) + "_jmol.html";
  std::string content = read_file(site.pages() / name);
  content[content.find("Water " + std::to_string(k))] = 'w';
  site.write("../HTML Files/data_molecules/" + name, content);
}

// The messages of a run without the counts of files found unchanged and removed, which only a
// rebuild has.
std::string without_file_counts(const std::string& err) {
  return std::regex_replace(err, std::regex(" \\((\\d+ files? unchanged)?(, )?(\\d+ (files? )?removed)?\\)"),
                            "");
}

TEST(Rebuild, AfterAnyChangeTheSiteIsThatOfAFirstBuild) {
  struct Case {
    const char* name;
    std::function<void(Inputs&)> change_inputs;
    std::function<void(const TempSite&)> change_site;  // after the inputs are written
    std::vector<std::string> first_options{};          // of the builds before the change only
  } cases[] = {
      {"nothing changed", {}, {}},
      {"a data set edited", [](Inputs& in) { in.files["sets/W7.kvi"] = water("water 7", "0.97"); }, {}},
      {"a data set removed", [](Inputs& in) { in.files.erase("sets/W12.kvi"); }, {}},
      {"a missing data set added", [](Inputs& in) { in.files["sets/W9.kvi"] = water("found"); }, {}},
      {"a notes file added", [](Inputs& in) { in.files["W15.txt"] = "Measured.\n"; }, {}},
      {"a notes file edited", [](Inputs& in) { in.files["W3.txt"] = "Another note.\n"; }, {}},
      {"a species ten molecules away changed",
       [](Inputs& in) {
         std::string& c = in.control();
         c.replace(c.find("Water 21\n"), 9, "Water twenty-one, a long one\n");
       },
       {}},
      {"a formula changed",
       [](Inputs& in) {
         std::string& c = in.control();
         c.replace(c.find("H2O\nW1\n"), 3, "OH2");
       },
       {}},
      {"a reference added",
       [](Inputs& in) {
         std::string& c = in.control();
         c.insert(c.find("Water 14\n"), "REF:Phys. Rev. 2, 2\n");
       },
       {}},
      {"a page head line changed",
       [](Inputs& in) {
         std::string& c = in.control();
         c.replace(c.find("site.css"), 8, "blue.css");
       },
       {}},
      {"a molecule inserted at the top",
       [](Inputs& in) {
         std::string& c = in.control();
         c.insert(c.find("H2O\nW1\n"), "H2O\nW0\nWater 0\n");
         in.files["sets/W0.kvi"] = water("water 0");
       },
       {}},
      {"the list's name changed",
       [](Inputs& in) {
         in.args = {"other", "sets"};
       },
       {}},
      {"quiet", [](Inputs& in) { in.args.insert(in.args.begin(), "--quiet"); }, {}},
      {"a page edited by hand",
       {},
       [](const TempSite& s) { s.write("../HTML Files/data_molecules/W4_jmol.html", "edited\n"); }},
      {"a page edited to the same length", {}, [](const TempSite& s) { edit_page_keeping_its_length(s, 5); }},
      {"a page edited to the same length, its modification time put back",
       {},
       [](const TempSite& s) {
         const fs::file_time_type time = written(s.pages() / "W6_jmol.html");
         edit_page_keeping_its_length(s, 6);
         fs::last_write_time(s.pages() / "W6_jmol.html", time);
       }},
      {"a coordinate file replaced by a copy of itself",
       {},
       [](const TempSite& s) {
         fs::path file = s.pages() / "W11.xyz";
         fs::copy_file(file, s.work() / "copy.xyz");
         fs::rename(s.work() / "copy.xyz", file);
       }},
      {"a coordinate file removed", {}, [](const TempSite& s) { fs::remove(s.pages() / "W10.xyz"); }},
      {"the site removed", {}, [](const TempSite& s) { fs::remove_all(s.html()); }},
      {"the record damaged", {}, [](const TempSite& s) { s.write(".list.molsite-cache", "molsite build"); }},
      // What the list no longer has goes: the files of molecules taken out or renamed, the
      // coordinate scripts of a build with --offline, the catalogue and thumbnails of one with it.
      {"a molecule taken out",
       [](Inputs& in) {
         std::string& c = in.control();
         c.erase(c.find("H2O\nW20\n"), std::string("H2O\nW20\nWater 20\n").size());
       },
       {}},
      {"a molecule renamed",
       [](Inputs& in) {
         std::string& c = in.control();
         c.replace(c.find("\nW4\n"), 4, "\nW4 renamed\n");
         in.files["sets/W4 renamed.kvi"] = in.files["sets/W4.kvi"];
         in.files.erase("sets/W4.kvi");
       },
       {}},
      {"the last molecules taken out",
       [](Inputs& in) {
         std::string& c = in.control();
         c.erase(c.find("H2O\nW23\n"));
       },
       {}},
      {"a build with --offline, then one without", {}, {}, {"--offline"}},
      {"a build with the catalogue, then one without",
       [](Inputs& in) { in.args.insert(in.args.begin(), "--no-catalogue"); },
       {}},
  };
  // Unsettled, the files of the first build may have been written in the same tick of the file
  // system's clock as the folder's last change, so the rebuild reads them to compare. Settled,
  // their stamps alone tell that they are unchanged: a change of the folder a few ticks later,
  // recorded by a rebuild with nothing changed, puts every file's stamp before the folder's.
  for (const Case& c : cases)
    for (bool settled : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (settled ? ", files settled" : ""));
      Inputs inputs = sample_inputs();
      TempSite site;
      inputs.write(site);
      std::vector<std::string> first_args = c.first_options;
      first_args.insert(first_args.end(), inputs.args.begin(), inputs.args.end());
      RunResult first = run_molsite(site.work(), first_args);
      ASSERT_EQ(first.exit_status, 0) << first.err;
      if (settled) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        site.write("../HTML Files/data_molecules/passing.txt", "");
        fs::remove(site.pages() / "passing.txt");
        ASSERT_EQ(run_molsite(site.work(), first_args).exit_status, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a change below shows in the stamps
      }

      if (c.change_inputs) {
        for (const auto& [path, content] : inputs.files)
          fs::remove(site.work() / path);
        c.change_inputs(inputs);
        inputs.write(site);
      }
      if (c.change_site) c.change_site(site);
      RunResult rebuilt = run_molsite(site.work(), inputs.args);

      TempSite fresh;
      inputs.write(fresh);
      RunResult built = run_molsite(fresh.work(), inputs.args);
      ASSERT_EQ(built.exit_status, 0) << built.err;

      EXPECT_EQ(rebuilt.exit_status, 0);
      EXPECT_EQ(without_file_counts(rebuilt.err), built.err);
      std::map<std::string, std::string> got = site_files(site);
      if (!fs::exists(fresh.html() / "list.html")) {  // the old list's own files stay
        for (const char* name :
             {"list.html", "list_catalogue.html", "list.json", "list_report.html", ".list.molsite-files"})
          got.erase(name);
      }
      std::map<std::string, std::string> want = site_files(fresh);
      EXPECT_EQ(got.size(), want.size());
      for (const auto& [name, content] : want)
        EXPECT_TRUE(got[name] == content) << name << " differs from a first build's";
    }
}

TEST(Rebuild, TheRecordIsKeptOnlyByACompleteRunAndOnlyChangesWithTheSite) {
  Inputs inputs = sample_inputs();
  TempSite site;
  inputs.write(site);
  ASSERT_EQ(run_molsite(site.work(), inputs.args).exit_status, 0);
  const fs::path record = site.work() / ".list.molsite-cache";
  ASSERT_TRUE(fs::is_regular_file(record));
  const fs::file_time_type saved = written(record);
  const fs::file_time_type page = written(site.pages() / "W1_jmol.html");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  // Nothing changed: neither the record nor any page is written again.
  ASSERT_EQ(run_molsite(site.work(), inputs.args).exit_status, 0);
  EXPECT_EQ(written(record), saved);
  EXPECT_EQ(written(site.pages() / "W1_jmol.html"), page);

  // A run that ends at a fatal fault leaves the record of the last complete run.
  const std::string before = read_file(record);
  site.write("sets/W2.kvi", "PM7\nill-defined\n\nO\nH 0.96 1 0.0 0 0.0 0 1 0 0\nH 1.0 1 120 1 0.0 0 2\n");
  EXPECT_EQ(run_molsite(site.work(), inputs.args).exit_status, 1);
  EXPECT_EQ(read_file(record), before);

  // A record in a folder that cannot be written is left out; the run does not fail for it.
  site.write("sets/W2.kvi", water("water 2"));
  fs::remove(record);
  fs::create_directory(record);
  RunResult r = run_molsite(site.work(), inputs.args);
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_TRUE(fs::is_directory(record));
}

}  // namespace
}  // namespace molsite
