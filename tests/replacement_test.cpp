// A good site is never replaced by a worse one: after a start-up fault it is untouched, after a
// fatal fault or an interrupt every file is either its old version or a complete new one and the
// old index page stays, a rebuild leaves unchanged files alone, and a symbolic link in the site
// is replaced rather than written through.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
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

struct FileState {
  std::string content;
  fs::file_time_type written;
  bool operator==(const FileState&) const = default;
};

// Every file below `folder` (relative path -> content and time stamp).
std::map<std::string, FileState> snapshot(const fs::path& folder) {
  std::map<std::string, FileState> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files[fs::relative(entry.path(), folder).string()] = {read_file(entry.path()), entry.last_write_time()};
  }
  return files;
}

void expect_no_temporary_files(const fs::path& folder) {
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
}

// A site of three molecules built once, whose files and time stamps the test then compares.
class BuiltSite : public ::testing::Test {
 protected:
  void SetUp() override {
    site_.write("files.txt", "h\n++++\n++++\nH2O\nOne\nS1\nH2O\nTwo\nS2\nH2O\nThree\nS3\n");
    for (const char* name : {"One", "Two", "Three"})
      site_.write(std::string("sets/") + name + ".kvi", water(std::string("first ") + name));
    ASSERT_EQ(run_molsite(site_.work(), {"--quiet", "list", "sets"}).exit_status, 0);
    before_ = snapshot(site_.html());
    // The index page, the catalogue page and file, the quality report, the record of the list's
    // files, and each molecule's page, coordinate file and thumbnail.
    ASSERT_EQ(before_.size(), 14u);
    // Time stamps of a second run must differ from the first's if the files are rewritten.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  TempSite site_;
  std::map<std::string, FileState> before_;
};

TEST_F(BuiltSite, StartUpFaultsLeaveItExactlyAsItWas) {
  struct Case {
    const char* name;
    std::function<void(const TempSite&)> prepare;
    std::vector<std::string> args;
  } cases[] = {
      {"unknown option", {}, {"--verbose", "list", "sets"}},
      {"missing data-set folder", {}, {"list"}},
      {"misspelt data-set folder", {}, {"list", "stes"}},
      {"list name outside the site", {}, {"../list", "sets"}},
      {"empty files.txt", [](const TempSite& s) { s.write("files.txt", ""); }, {"list", "sets"}},
      {"files.txt cut short", [](const TempSite& s) { s.write("files.txt", "++++\n"); }, {"list", "sets"}},
      {"files.txt a pipe",
       [](const TempSite& s) {
         fs::rename(s.work() / "files.txt", s.work() / "saved.txt");
         ASSERT_EQ(::mkfifo((s.work() / "files.txt").c_str(), 0600), 0);
       },
       {"list", "sets"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.prepare) c.prepare(site_);
    RunResult r = run_molsite(site_.work(), c.args);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(snapshot(site_.html()), before_);
    if (fs::exists(site_.work() / "saved.txt")) {
      fs::remove(site_.work() / "files.txt");
      fs::rename(site_.work() / "saved.txt", site_.work() / "files.txt");
    }
    site_.write("files.txt", "h\n++++\n++++\nH2O\nOne\nS1\nH2O\nTwo\nS2\nH2O\nThree\nS3\n");
  }
  std::string control = "h\n++++\n++++\n";
  for (int k = 1; k <= 9990; ++k)
    control += "H2O\nOne\nS\n";
  site_.write("files.txt", control);
  EXPECT_EQ(run_molsite(site_.work(), {"list", "sets"}).exit_status, 1);
  EXPECT_EQ(snapshot(site_.html()), before_);
}

TEST_F(BuiltSite, AFatalFaultKeepsTheFinishedPagesAndTheOldIndex) {
  site_.write("sets/One.kvi", water("second One"));
  site_.write("sets/Two.kvi", "PM7\nill-defined\n\nO\nH 0.96 1 0.0 0 0.0 0 1 0 0\nH 1.0 1 120 1 0.0 0 2\n");
  site_.write("sets/Three.kvi", water("second Three"));
  RunResult r = run_molsite(site_.work(), {"list", "sets"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(r.err.ends_with(
      "molsite: molecule 2 (S2, data set 'sets/Two.kvi'): an atom that its connectivity cannot place (the "
      "run "
      "ends)\n"
      "molsite: the run ended at molecule 2; the index page '../HTML Files/list.html' of the run before is "
      "left as it was\n"))
      << r.err;

  std::map<std::string, FileState> after = snapshot(site_.html());
  EXPECT_EQ(after["list.html"], before_["list.html"]);
  EXPECT_NE(after["data_molecules/One_jmol.html"].content.find("second One"), std::string::npos);
  EXPECT_EQ(after["data_molecules/One.xyz"], before_["data_molecules/One.xyz"]);  // same geometry
  // The faulty molecule's page ends with its report; its coordinate file is empty.
  EXPECT_NE(after["data_molecules/Two_jmol.html"].content.find("IS ILL-DEFINED"), std::string::npos);
  EXPECT_EQ(after["data_molecules/Two.xyz"].content, "");
  EXPECT_EQ(after["data_molecules/Three_jmol.html"], before_["data_molecules/Three_jmol.html"]);
  EXPECT_EQ(after["data_molecules/Three.xyz"], before_["data_molecules/Three.xyz"]);
  expect_no_temporary_files(site_.html());
}

TEST_F(BuiltSite, ARebuildTouchesOnlyWhatChanged) {
  RunResult same = run_molsite(site_.work(), {"list", "sets"});
  EXPECT_EQ(same.exit_status, 0);
  // Every page, coordinate file and thumbnail is unchanged, and so are the catalogue files; the
  // index page too unless its date line moved on by a second.
  EXPECT_TRUE(same.err ==
                  "molsite: 3 molecules, 3 pages written (12 files unchanged), 0 with geometry faults, 0 "
                  "data sets missing\n" ||
              same.err ==
                  "molsite: 3 molecules, 3 pages written (13 files unchanged), 0 with geometry faults, 0 "
                  "data sets missing\n")
      << same.err;
  std::map<std::string, FileState> after = snapshot(site_.html());
  for (const auto& [name, state] : before_) {
    SCOPED_TRACE(name);
    if (name == "list.html") continue;  // its date line is new
    EXPECT_EQ(after[name], state);
  }

  // One data set changed: its page, coordinate file and thumbnail are replaced, the record of the
  // list's files that holds their fingerprints, and the catalogue page and file, which show its
  // new rotational constants; nothing else (the index page is, when its date line has moved on;
  // the quality report has nothing new to say).
  site_.write("sets/Two.kvi", "PM7\nsecond Two\n\nO 0.0 0.0 0.0\nH 0.97 0.0 0.0\nH -0.24 0.93 0.0\n\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::map<std::string, FileState> previous = snapshot(site_.html());
  RunResult one = run_molsite(site_.work(), {"--quiet", "list", "sets"});
  EXPECT_EQ(one.exit_status, 0);
  after = snapshot(site_.html());
  std::vector<std::string> changed;
  for (const auto& [name, state] : after)
    if (!(previous[name] == state) && name != "list.html") changed.push_back(name);
  EXPECT_EQ(changed, (std::vector<std::string>{".list.molsite-files", "data_molecules/Two.svg",
                                               "data_molecules/Two.xyz", "data_molecules/Two_jmol.html",
                                               "list.json", "list_catalogue.html"}));
}

TEST_F(BuiltSite, ASymbolicLinkInTheSiteIsReplacedNotWrittenThrough) {
  site_.write("../outside.xyz", "precious\n");
  fs::path link = site_.pages() / "Two.xyz";
  fs::remove(link);
  fs::create_symlink(site_.root() / "outside.xyz", link);
  EXPECT_EQ(run_molsite(site_.work(), {"--quiet", "list", "sets"}).exit_status, 0);
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(read_file(link), before_["data_molecules/Two.xyz"].content);
  EXPECT_EQ(read_file(site_.root() / "outside.xyz"), "precious\n");
}

// An interrupt in the middle of a long list: every page is its old version or its complete new
// one, the index page of the run before stays, no temporary file is left, and the exit status
// tells the signal. 2,000 molecules keep the run long enough to be caught mid-way.
TEST(Interrupt, EveryFileIsOldOrCompleteNewAndTheIndexStays) {
  TempSite site;
  const int count = 2000;
  std::string control = "<TABLE>\n++++\n++++\n";
  for (int k = 1; k <= count; ++k)
    control += "H2O\nM" + std::to_string(k) + "\nWater " + std::to_string(k) + "\n";
  site.write("files.txt", control);
  // The versions differ only in a title of the same length, so a new page is the old one with
  // that title replaced.
  const std::vector<std::string> titles = {"version A title", "version B title", "version C title"};
  auto write_datasets = [&](const std::string& title) {
    for (int k = 1; k <= count; ++k)
      site.write("sets/M" + std::to_string(k) + ".kvi", water(title));
  };
  write_datasets(titles[0]);
  ASSERT_EQ(run_molsite(site.work(), {"--quiet", "list", "sets"}).exit_status, 0);

  struct Case {
    int signal, exit_status;
    std::string title;
  } cases[] = {{SIGINT, 130, titles[1]}, {SIGTERM, 143, titles[2]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exit_status);
    std::map<std::string, FileState> before = snapshot(site.html());
    write_datasets(c.title);
    testing::Child child(testing::molsite_exe(), site.work(), {"--quiet", "list", "sets"});
    // Wait until the run has replaced a few pages, then interrupt it.
    fs::path watched = site.pages() / "M50_jmol.html";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (read_file(watched).find(c.title) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    child.signal(c.signal);
    RunResult r = child.wait();
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_NE(r.err.find("molsite: interrupted after "), std::string::npos) << r.err;
    EXPECT_TRUE(
        r.err.ends_with("; the index page '../HTML Files/list.html' of the run before is left as it was\n"))
        << r.err;

    std::map<std::string, FileState> after = snapshot(site.html());
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(after["list.html"], before["list.html"]);
    int replaced = 0;
    for (const auto& [name, state] : after) {
      // The record of the list's files takes in what the run put in place before the signal.
      if (state == before[name] || name == ".list.molsite-files") continue;
      std::string expected = before[name].content;
      for (const std::string& title : titles)
        for (std::size_t at = expected.find(title); at != std::string::npos;
             at = expected.find(title, at + c.title.size()))
          expected.replace(at, title.size(), c.title);
      EXPECT_EQ(state.content, expected) << name;
      ++replaced;
    }
    EXPECT_GT(replaced, 0);
    EXPECT_LT(replaced, count);  // interrupted before the end
    // The run stopped between molecules, once every molecule handed over was in place: the
    // pages replaced are those of the first molecules of the list, with no gap.
    int pages_replaced = 0;
    while (pages_replaced < count &&
           !(after["data_molecules/M" + std::to_string(pages_replaced + 1) + "_jmol.html"] ==
             before["data_molecules/M" + std::to_string(pages_replaced + 1) + "_jmol.html"]))
      ++pages_replaced;
    for (int k = pages_replaced + 1; k <= count; ++k) {
      const std::string page = "data_molecules/M" + std::to_string(k) + "_jmol.html";
      EXPECT_EQ(after[page], before[page]) << "replaced after molecule " << pages_replaced + 1 << " was not";
    }
    expect_no_temporary_files(site.html());
  }
}

}  // namespace
}  // namespace molsite
