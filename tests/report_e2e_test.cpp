// The report of a run (--report FILE) as the built program writes it: its counts are the summary
// line's, every line on standard error is in it once (a warning, a molecule's or the summary), and
// its files are those written and found unchanged; a run that fails at start-up, at a fatal fault
// or by an interrupt writes its report too; a place the report cannot go ends the run before
// anything is written, or, found at the end, makes a completed run fail.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::read_file;
using testing::run_molsite;
using testing::RunResult;
using testing::split_lines;
using testing::TempSite;
using testing::water;

// The counts of a summary line, as the report names them.
json counts_of(const std::string& summary) {
  static const std::regex line(
      R"(molsite: (\d+) molecules?, (\d+) pages? written(?: \((\d+) files? unchanged\))?, )"
      R"((\d+) with geometry faults, (\d+) data sets? missing)");
  std::smatch match;
  if (!std::regex_match(summary, match, line)) return nullptr;
  const auto number = [&match](int k) { return match[k].matched ? std::stoi(match[k].str()) : 0; };
  return {{"molecules", number(1)},
          {"pages_written", number(2)},
          {"files_unchanged", number(3)},
          {"with_geometry_faults", number(4)},
          {"datasets_missing", number(5)}};
}

// A list with a warning before the molecules, a notes file that is a folder, a formula that does
// not match, a geometry fault and a missing data set.
void write_mixed_site(const TempSite& site) {
  site.write("files.txt",
             "h\n++++\n++++\nH2O\nW1\nREF: fine\nWater\nH2O2\nPeroxide\nRef: the species\n"
             "XH\nOdd\nAn element of no name\nXe\nGone\nMissing\n");
  site.write("sets/W1.kvi", water("W1"));
  site.write("sets/Peroxide.kvi", water("Peroxide"));
  site.write("sets/Odd.kvi", "PM7\nodd\n\nC 0.0 1 0.0 1 0.0 1\nQq 1.2 1 0.0 1 0.0 1\n");
  fs::create_directory(site.work() / "W1.txt");
}

TEST(RunReportSite, ItsCountsAreTheSummaryLinesAndEveryLineIsInItOnce) {
  TempSite site;
  write_mixed_site(site);
  for (const bool rebuild : {false, true}) {
    SCOPED_TRACE(rebuild ? "rebuild" : "first build");
    const RunResult run = run_molsite(site.work(), {"--report", "report.json", "list", "sets"});
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const json report = json::parse(read_file(site.work() / "report.json"));
    EXPECT_EQ(report["exit_status"], 0);
    EXPECT_EQ(report["completed"], true);
    EXPECT_EQ(report["ended"], nullptr);
    EXPECT_EQ(report["list"], "list");

    const std::vector<std::string> lines = split_lines(run.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(report["summary"], counts_of(lines.back())) << lines.back();
    // Warnings, each molecule's lines in list order and the summary: standard error, line by line.
    std::vector<std::string> reported = report["warnings"];
    for (const json& molecule : report["molecules"])
      for (const std::string line : molecule["messages"])
        reported.push_back(line);
    reported.push_back(lines.back());
    EXPECT_EQ(reported, lines);
    EXPECT_EQ(report["warnings"].size(), 1u);
    ASSERT_EQ(report["molecules"].size(), 4u);
    EXPECT_EQ(report["molecules"][3]["dataset_missing"], true);
    EXPECT_EQ(report["molecules"][2]["faults"], json::parse(R"([{"code": "unrecognized_element",
        "words": "an element symbol that names no element; no geometry"}])"));

    // The site's files, each either written or found unchanged, as many unchanged as the summary says.
    const json& files = report["files"];
    std::vector<std::string> named = files["written"];
    for (const std::string name : files["unchanged"])
      named.push_back(name);
    std::sort(named.begin(), named.end());
    std::vector<std::string> on_disk;
    // The record of the files the list wrote is the run's bookkeeping, not a file of the site.
    for (const auto& [name, file] : testing::files_below(site.html()))
      if (name != ".list.molsite-files") on_disk.push_back("../HTML Files/" + name);
    EXPECT_EQ(named, on_disk);
    EXPECT_EQ(files["unchanged"].size(), report["summary"]["files_unchanged"]);
    EXPECT_EQ(files["removed"], json::array());
    EXPECT_EQ(files["unchanged"].empty(), !rebuild);
    // Whichever writer put a file in place, the report lists them in list order: each molecule's
    // files (W1, Peroxide, Odd, Gone), then the site's own, by name.
    if (!rebuild) {
      std::vector<std::string> written = files["written"];
      std::vector<std::string> stems;
      const std::string molecules = "../HTML Files/data_molecules/";
      auto first_own = written.begin();
      for (; first_own != written.end() && first_own->starts_with(molecules); ++first_own) {
        const std::string stem = first_own->substr(
            molecules.size(), first_own->find_first_of("_.", molecules.size()) - molecules.size());
        if (stems.empty() || stems.back() != stem) stems.push_back(stem);
      }
      EXPECT_EQ(stems, (std::vector<std::string>{"W1", "Peroxide", "Odd", "Gone"}));
      EXPECT_TRUE(std::is_sorted(first_own, written.end()));
      EXPECT_EQ(std::count_if(first_own, written.end(),
                              [&](const std::string& name) { return name.starts_with(molecules); }),
                0);
    }
  }
}

TEST(RunReportSite, ARunThatFailsWritesItsReportToo) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    bool control_file;
    std::string ended;
    std::size_t molecules;
  } cases[] = {
      {"no control file", {"list", "sets"}, false, "File 'files.txt' does not exist", 0},
      {"no data-set folder", {"list", "nowhere"}, true, "molsite: data-set folder 'nowhere' not found", 0},
      {"a fatal fault of molecule 2",
       {"list", "sets"},
       true,
       "molsite: the run ended at molecule 2; no index page was written",
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempSite site;
    if (c.control_file)
      site.write("files.txt", "h\n++++\n++++\nH2O\nW1\nWater\nH2O\nBad\nBad\nH2O\nW3\nWater 3\n");
    site.write("sets/W1.kvi", water("W1"));
    site.write("sets/Bad.kvi", "PM7\nill-defined\n\nO\nH 0.96 1 0.0 0 0.0 0 1 0 0\nH 1.0 1 120 1 0.0 0 2\n");
    site.write("sets/W3.kvi", water("W3"));
    std::vector<std::string> args{"--report", "report.json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult run = run_molsite(site.work(), args);
    EXPECT_EQ(run.exit_status, 1);
    const json report = json::parse(read_file(site.work() / "report.json"));
    EXPECT_EQ(report["exit_status"], 1);
    EXPECT_EQ(report["completed"], false);
    EXPECT_EQ(report["ended"], c.ended);
    EXPECT_EQ(report["molecules"].size(), c.molecules);
    EXPECT_EQ(report["warnings"], json::array());
  }
}

TEST(RunReportSite, AnInterruptedRunWritesItsReport) {
  TempSite site;
  const int count = 2000;
  std::string control = "h\n++++\n++++\n";
  for (int k = 1; k <= count; ++k)
    control += "H2O\nM" + std::to_string(k) + "\nWater " + std::to_string(k) + "\n";
  site.write("files.txt", control);
  for (int k = 1; k <= count; ++k)
    site.write("sets/M" + std::to_string(k) + ".kvi", water("M"));
  testing::Child child(testing::molsite_exe(), site.work(), {"--report", "report.json", "list", "sets"});
  const fs::path watched = site.pages() / "M50_jmol.html";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!fs::exists(watched) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  child.signal(SIGTERM);
  const RunResult run = child.wait();
  ASSERT_EQ(run.exit_status, 143) << run.err;
  const json report = json::parse(read_file(site.work() / "report.json"));
  EXPECT_EQ(report["exit_status"], 143);
  EXPECT_EQ(report["completed"], false);
  EXPECT_EQ(report["ended"], split_lines(run.err).back());
  EXPECT_TRUE(report["ended"].get<std::string>().starts_with("molsite: interrupted after "));
  EXPECT_GT(report["molecules"].size(), 0u);
  EXPECT_LT(report["molecules"].size(), static_cast<std::size_t>(count));
}

TEST(RunReportSite, APlaceTheReportCannotGo) {
  TempSite site;
  site.write("files.txt", "h\n++++\n++++\nH2O\nW1\nWater\n");
  site.write("sets/W1.kvi", water("W1"));
  // Found at start-up: a folder (or a device, or a symbolic link) where the report would go.
  fs::create_directory(site.work() / "folder");
  const RunResult refused = run_molsite(site.work(), {"--report", "folder", "list", "sets"});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.err, "molsite: cannot write the report 'folder': not a regular file\n");
  EXPECT_FALSE(fs::exists(site.html()));
  // Nor over a file the run reads, named by a slip of the command line.
  const struct {
    const char* path;
    const char* line;
  } inputs[] = {
      {"files.txt", "molsite: cannot write the report 'files.txt': it is the run's own 'files.txt'\n"},
      {"./files.txt", "molsite: cannot write the report './files.txt': it is the run's own 'files.txt'\n"},
      {"sets/W1.kvi", "molsite: cannot write the report 'sets/W1.kvi': it is a data set\n"},
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.path);
    const std::string before = read_file(site.work() / input.path);
    const RunResult slip = run_molsite(site.work(), {"--report", input.path, "list", "sets"});
    EXPECT_EQ(slip.exit_status, 1);
    EXPECT_EQ(slip.err, input.line);
    EXPECT_EQ(read_file(site.work() / input.path), before);
    EXPECT_FALSE(fs::exists(site.html()));
  }

  // Found at the end: the site is complete, and the run fails for its report.
  const RunResult lost = run_molsite(site.work(), {"--report", "missing/report.json", "list", "sets"});
  EXPECT_EQ(lost.exit_status, 1);
  EXPECT_TRUE(
      lost.err.ends_with("'missing/report.json': No such file or directory (the report of the run)\n"))
      << lost.err;
  EXPECT_TRUE(fs::exists(site.html() / "list.html"));
}

}  // namespace
}  // namespace molsite
