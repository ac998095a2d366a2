// The viewer kit that a completed run puts beside the site, in "../jsmol/": written when the
// folder is not there or is molsite's own kit, left untouched when it holds the kit already,
// never written over a folder of anything else, and absent with --no-viewer or after a run that
// ended early.
#include "site/viewer_kit.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "common/files.hpp"
#include "install_paths.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::file_names;
using testing::read_file;
using testing::run_molsite;
using testing::RunResult;
using testing::TempSite;

constexpr const char* left_alone_line =
    "molsite: '../jsmol/' is not molsite's viewer kit (no molsite-viewer-kit.txt in it); left as it is\n";

// Two waters; the second one's data set is chosen by the test.
void write_site(const TempSite& site, const std::string& second_dataset) {
  site.write("files.txt", "<TABLE>\n++++\n++++\nH2O\nW1\nWater 1\nH2O\nW2\nWater 2\n");
  site.write("sets/W1.kvi", "PM7\nwater\n\nO 0.0 0.0 0.0\nH 0.96 0.0 0.0\nH -0.24 0.93 0.0\n\n");
  site.write("sets/W2.kvi", second_dataset);
}

const std::string good_water = "PM7\nwater\n\nO 0.0 0.0 0.0\nH 0.96 0.0 0.0\nH -0.24 0.93 0.0\n\n";
// A Z-matrix whose third atom is ill-defined: a fault that ends the run.
const std::string fatal_water = "PM7\nill-defined\n\nO\nH 0.96 1 0.0 0 0.0 0 1 0 0\nH 1.0 1 120 1 0.0 0 2\n";

// The kit as it must be: the viewer script the build put together and 3Dmol.js's files, byte for
// byte, and the note.
std::map<std::string, std::string> expected_kit() {
  const fs::path source = testing::source_dir();
  return {
      {"JSmol.min.js", read_file(fs::path(MOLSITE_GENERATED_DIR) / "JSmol.min.js")},
      {"3Dmol-min.js", read_file(source / "node_modules" / "3dmol" / "build" / "3Dmol-min.js")},
      {"3Dmol-min.js.LICENSE.txt",
       read_file(source / "node_modules" / "3dmol" / "build" / "3Dmol-min.js.LICENSE.txt")},
      {"LICENSE-3Dmol.txt", read_file(source / "node_modules" / "3dmol" / "LICENSE")},
      {"molsite-viewer-kit.txt", viewer_kit_note(molsite_version)},
  };
}

// Every file below `folder` (relative path -> content).
std::map<std::string, std::string> files_below(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = read_file(entry.path());
  return files;
}

// The stamp of every entry below `folder` and of the folder itself.
std::map<std::string, FileStamp> stamps_below(const fs::path& folder) {
  std::map<std::string, FileStamp> stamps{{".", stamp_of(folder.string() + "/")}};
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
    stamps[fs::relative(entry.path(), folder).string()] = stamp_of(entry.path().string());
  return stamps;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class ViewerKit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!viewer_kit_built()) GTEST_SKIP() << "this build has no viewer kit";
    write_site(site_, good_water);
  }
  fs::path kit() const { return site_.root() / "jsmol"; }

  TempSite site_;
};

TEST_F(ViewerKit, IsWrittenBesideTheSiteAndLeftUntouchedWhenUnchanged) {
  RunResult first = run_molsite(site_.work(), {"list", "sets"});
  ASSERT_EQ(first.exit_status, 0) << first.err;
  EXPECT_EQ(first.err,
            "molsite: 2 molecules, 2 pages written, 0 with geometry faults, 0 data sets missing\n");
  EXPECT_EQ(files_below(kit()), expected_kit());
  EXPECT_NE(read_file(kit() / "molsite-viewer-kit.txt").find(std::string("molsite ") + molsite_version),
            std::string::npos);

  const std::map<std::string, FileStamp> before = stamps_below(kit());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a rewrite would show in the stamps
  RunResult again = run_molsite(site_.work(), {"list", "sets"});
  ASSERT_EQ(again.exit_status, 0) << again.err;
  EXPECT_EQ(stamps_below(kit()), before);
}

// Whatever state molsite's own kit is in, a run leaves the whole kit in place; files that are
// not the kit's are left as they are.
TEST_F(ViewerKit, AnEarlierOrPartKitIsBroughtUpToDate) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;  // the folder before the run
  } cases[] = {
      {"an empty folder", {}},
      {"the note alone (a kit written in part)", {{"molsite-viewer-kit.txt", "kit of molsite 0.9\n"}}},
      {"an older kit with a file of its own",
       {{"molsite-viewer-kit.txt", "kit of molsite 0.9\n"},
        {"JSmol.min.js", "// older viewer\n"},
        {"3Dmol-min.js", "older 3Dmol.js"},
        {"older-extra.js", "kept\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(kit());
    fs::create_directory(kit());
    for (const auto& [name, content] : c.files)
      site_.write("../jsmol/" + name, content);

    RunResult r = run_molsite(site_.work(), {"list", "sets"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    EXPECT_EQ(occurrences(r.err, "jsmol"), 0u) << r.err;
    std::map<std::string, std::string> want = expected_kit();
    if (c.files.contains("older-extra.js")) want["older-extra.js"] = "kept\n";
    EXPECT_EQ(files_below(kit()), want);
  }
}

TEST_F(ViewerKit, IsNeverWrittenOverAnotherFolder) {
  struct Case {
    const char* name;
    void (*make)(const TempSite&);
  } cases[] = {
      {"JSmol's own folder",
       [](const TempSite& s) {
         s.write("../jsmol/JSmol.min.js", "// the real thing\n");
         s.write("../jsmol/j2s/core/package.js", "// more of it\n");
       }},
      {"a link to JSmol's own folder",
       [](const TempSite& s) {
         s.write("../JSmol-14/JSmol.min.js", "// the real thing\n");
         fs::create_directory_symlink("JSmol-14", s.root() / "jsmol");
       }},
      {"a file of that name", [](const TempSite& s) { s.write("../jsmol", "not a folder\n"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempSite site;
    write_site(site, good_water);
    c.make(site);
    const std::map<std::string, FileStamp> stamps = stamps_below(site.root());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    for (int run = 0; run < 2; ++run) {
      RunResult r = run_molsite(site.work(), {"list", "sets"});
      ASSERT_EQ(r.exit_status, 0) << r.err;
      EXPECT_EQ(occurrences(r.err, left_alone_line), 1u) << r.err;
      EXPECT_EQ(occurrences(r.err, "jsmol"), 1u) << r.err;
    }
    std::map<std::string, FileStamp> after = stamps_below(site.root());
    for (const auto& [name, stamp] : stamps) {
      if (name.starts_with("HTML Files") || name == "." || name.starts_with("work")) continue;
      EXPECT_EQ(after[name], stamp) << name << " was touched";
    }
    EXPECT_FALSE(fs::exists(site.root() / "jsmol" / "molsite-viewer-kit.txt"));
    EXPECT_FALSE(fs::exists(site.root() / "jsmol" / "3Dmol-min.js"));
  }
}

TEST_F(ViewerKit, IsNotWrittenWithNoViewerNorByARunThatEndsEarly) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const std::string& second_dataset;
    int exit_status;
  } cases[] = {
      {"--no-viewer", {"--no-viewer", "list", "sets"}, good_water, 0},
      {"--no-viewer --offline --quiet",
       {"--no-viewer", "--offline", "--quiet", "list", "sets"},
       good_water,
       0},
      {"a fault that ends the run", {"list", "sets"}, fatal_water, 1},
      {"a data-set folder that is not there", {"list", "no such folder"}, good_water, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempSite site;
    write_site(site, c.second_dataset);
    RunResult r = run_molsite(site.work(), c.args);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
    EXPECT_FALSE(fs::exists(site.root() / "jsmol"));
    EXPECT_EQ(occurrences(r.err, "jsmol"), 0u) << r.err;
    EXPECT_EQ(occurrences(r.err, "viewer"), 0u) << r.err;
  }

  // An earlier kit stays as it is with --no-viewer.
  site_.write("../jsmol/molsite-viewer-kit.txt", "kit of molsite 0.9\n");
  const FileStamp note = stamp_of((kit() / "molsite-viewer-kit.txt").string());
  RunResult r = run_molsite(site_.work(), {"--no-viewer", "list", "sets"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(file_names(kit()), std::vector<std::string>{"molsite-viewer-kit.txt"});
  EXPECT_EQ(stamp_of((kit() / "molsite-viewer-kit.txt").string()), note);
}

// A kit file that cannot be written is a failure of the run, not a success with a broken viewer.
TEST_F(ViewerKit, AFileThatCannotBeWrittenEndsTheRun) {
  site_.write("../jsmol/molsite-viewer-kit.txt", "kit of molsite 0.9\n");
  site_.write("../jsmol/3Dmol-min.js/in the way", "");
  RunResult r = run_molsite(site_.work(), {"list", "sets"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(r.err.starts_with("molsite: cannot write '../jsmol/3Dmol-min.js': ")) << r.err;
  EXPECT_EQ(testing::split_lines(r.err).size(), 1u) << r.err;
}

// A build without the kit writes none and says so once per completed run.
TEST(ViewerKitLeftOut, EveryRunSaysThatNoViewerWasWritten) {
  if (viewer_kit_built()) GTEST_SKIP() << "this build has the viewer kit";
  TempSite site;
  write_site(site, good_water);
  RunResult r = testing::run_program(testing::molsite_exe(), site.work(), {"list", "sets"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err,
            "molsite: no viewer written to '../jsmol/': this molsite was built without its viewer kit\n"
            "molsite: 2 molecules, 2 pages written, 0 with geometry faults, 0 data sets missing\n");
  EXPECT_FALSE(fs::exists(site.root() / "jsmol"));
  r = testing::run_program(testing::molsite_exe(), site.work(), {"--no-viewer", "--quiet", "list", "sets"});
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace molsite
