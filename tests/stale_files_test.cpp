// What a list no longer has leaves the site, and nothing else does: the files of another list of
// the same site stay, and so do a user's own files, a file changed since molsite wrote it (named
// in a warning) and what a symbolic link points to; a run that ends early removes nothing, yet
// what it wrote goes once a later run completes; a damaged record removes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::file_names;
using testing::read_file;
using testing::run_program;
using testing::RunResult;
using testing::TempSite;
using testing::water;

// A list of waters by name; each name is its data set in "sets".
std::string list_of(const std::vector<std::string>& names) {
  std::string control = "h\n++++\n++++\n";
  for (const std::string& name : names)
    control.append("H2O\n").append(name).append("\nWater\n");
  return control;
}

// A working folder below the temporary folder whose site is "../HTML Files/", with the waters
// named.
void write_list(const TempSite& site, const std::string& folder, const std::vector<std::string>& names) {
  site.write("../" + folder + "/files.txt", list_of(names));
  for (const std::string& name : names)
    site.write("../" + folder + "/sets/" + name + ".kvi", water(name));
}

RunResult build(const TempSite& site, const std::string& folder, const std::string& list,
                std::vector<std::string> options = {}) {
  options.insert(options.end(), {list, "sets"});
  return run_program(testing::molsite_exe(), site.root() / folder, options);
}

// A molecule's files in the site's molecules' folder.
std::vector<std::string> files_of(const std::string& name) {
  return {name + ".svg", name + ".xyz", name + "_jmol.html"};
}

std::vector<std::string> sorted_files(std::vector<std::vector<std::string>> molecules,
                                      std::vector<std::string> more = {}) {
  for (const std::vector<std::string>& files : molecules)
    more.insert(more.end(), files.begin(), files.end());
  std::sort(more.begin(), more.end());
  return more;
}

// Two lists built from two working folders into one site: each removes only its own files, and
// never one that the other still writes.
TEST(StaleFiles, AnotherListsFilesStay) {
  TempSite site;
  write_list(site, "work", {"A1", "A2", "Both"});
  write_list(site, "other", {"Both", "B1"});
  ASSERT_EQ(build(site, "work", "gas").exit_status, 0);
  ASSERT_EQ(build(site, "other", "ions").exit_status, 0);

  // "gas" drops A2 and Both: A2's files go; Both's stay, "ions" writes them.
  write_list(site, "work", {"A1"});
  RunResult r = build(site, "work", "gas");
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(
      r.err,
      "molsite: 1 molecule, 1 page written (2 files unchanged, 3 removed), 0 with geometry faults, 0 data "
      "sets missing\n");
  EXPECT_EQ(file_names(site.pages()), sorted_files({files_of("A1"), files_of("B1"), files_of("Both")}));
  EXPECT_EQ(file_names(site.html()),
            (std::vector<std::string>{".gas.molsite-files", ".ions.molsite-files", "data_molecules",
                                      "gas.html", "gas.json", "gas_catalogue.html", "gas_report.html",
                                      "ions.html", "ions.json", "ions_catalogue.html", "ions_report.html"}));

  // Then "ions" drops Both, which no list writes any more: it goes.
  write_list(site, "other", {"B1"});
  ASSERT_EQ(build(site, "other", "ions").exit_status, 0);
  EXPECT_EQ(file_names(site.pages()), sorted_files({files_of("A1"), files_of("B1")}));
  // And "gas" without its catalogue loses the catalogue's files, which "ions" keeps.
  ASSERT_EQ(build(site, "work", "gas", {"--no-catalogue"}).exit_status, 0);
  EXPECT_EQ(file_names(site.pages()), sorted_files({files_of("B1")}, {"A1.xyz", "A1_jmol.html"}));
  EXPECT_EQ(
      file_names(site.html()),
      (std::vector<std::string>{".gas.molsite-files", ".ions.molsite-files", "data_molecules", "gas.html",
                                "ions.html", "ions.json", "ions_catalogue.html", "ions_report.html"}));
}

// Only what molsite wrote, as it wrote it, goes; a symbolic link is never followed.
TEST(StaleFiles, OnlyTheFilesMolsiteWroteAsItWroteThemGo) {
  TempSite site;
  write_list(site, "work", {"W1", "W2", "W3", "W4"});
  ASSERT_EQ(build(site, "work", "gas").exit_status, 0);
  site.write("../HTML Files/data_molecules/notes.html", "my own notes\n");
  site.write("../HTML Files/data_molecules/W9_jmol.html", "a page of my own\n");
  site.write("../HTML Files/data_molecules/W2_jmol.html", "edited by hand\n");
  // W3's page is a link to a copy of itself outside the site.
  fs::copy_file(site.pages() / "W3_jmol.html", site.root() / "outside.html");
  fs::remove(site.pages() / "W3_jmol.html");
  fs::create_symlink(site.root() / "outside.html", site.pages() / "W3_jmol.html");

  write_list(site, "work", {"W1"});
  RunResult r = build(site, "work", "gas", {"--quiet"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err,
            "molsite: kept '../HTML Files/data_molecules/W2_jmol.html', which this list no longer writes: it "
            "was changed since molsite wrote it\n"
            "molsite: kept '../HTML Files/data_molecules/W3_jmol.html', which this list no longer writes: it "
            "was changed since molsite wrote it\n");
  EXPECT_EQ(file_names(site.pages()),
            sorted_files({files_of("W1")}, {"W2_jmol.html", "W3_jmol.html", "W9_jmol.html", "notes.html"}));
  EXPECT_TRUE(fs::is_symlink(site.pages() / "W3_jmol.html"));
  EXPECT_TRUE(fs::is_regular_file(site.root() / "outside.html"));
  // Kept once, they are the user's: the next run says nothing of them.
  RunResult again = build(site, "work", "gas", {"--quiet"});
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(file_names(site.pages()).size(), 7u);
}

// A run that ends early removes nothing; what it wrote is recorded, and goes with the files of
// the last build once a run completes without them.
TEST(StaleFiles, ARunThatEndsEarlyRemovesNothingButRecordsWhatItWrote) {
  TempSite site;
  write_list(site, "work", {"W1", "W2"});
  ASSERT_EQ(build(site, "work", "gas").exit_status, 0);

  // W3 is new, and W4 ends the run with a fatal fault of its geometry.
  write_list(site, "work", {"W1", "W3", "W4"});
  site.write("sets/W4.kvi", "PM7\nill-defined\n\nO\nH 0.96 1 0.0 0 0.0 0 1 0 0\nH 1.0 1 120 1 0.0 0 2\n");
  ASSERT_EQ(build(site, "work", "gas", {"--quiet"}).exit_status, 1);
  EXPECT_EQ(file_names(site.pages()),
            sorted_files({files_of("W1"), files_of("W2"), files_of("W3")}, {"W4.xyz", "W4_jmol.html"}));

  write_list(site, "work", {"W1"});
  RunResult r = build(site, "work", "gas");
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.err.find(", 8 removed)"), std::string::npos) << r.err;
  EXPECT_EQ(file_names(site.pages()), files_of("W1"));
}

// A record that cannot be trusted removes nothing, says so once, and is written afresh.
TEST(StaleFiles, ADamagedRecordRemovesNothing) {
  TempSite site;
  write_list(site, "work", {"W1", "W2"});
  ASSERT_EQ(build(site, "work", "gas").exit_status, 0);
  const fs::path record = site.html() / ".gas.molsite-files";
  std::string text = read_file(record);
  text.replace(text.find("W2_jmol"), 2, "W9");
  site.write("../HTML Files/.gas.molsite-files", text);

  write_list(site, "work", {"W1"});
  RunResult r = build(site, "work", "gas", {"--quiet"});
  ASSERT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err,
            "molsite: the record of this list's files '../HTML Files/.gas.molsite-files' cannot be read "
            "(damaged); no file that this list no longer writes was removed\n");
  EXPECT_EQ(file_names(site.pages()), sorted_files({files_of("W1"), files_of("W2")}));
  EXPECT_EQ(read_file(record).find("W2"), std::string::npos);
  EXPECT_EQ(build(site, "work", "gas", {"--quiet"}).err, "");
}

}  // namespace
}  // namespace molsite
