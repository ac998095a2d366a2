// End-to-end runs of the built program on small sites: the whole index page, the files of each
// molecule, every start-up and control-file fault with its console text and exit status, the
// missing data set, and files that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_ended.hpp"
#include "install_paths.hpp"
#include "site/run.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::file_names;
using testing::is_date_line;
using testing::read_lines;
using testing::run_molsite;
using testing::RunResult;
using testing::TempSite;

// Compares a written page with its expected lines; the date line (third) by its form only.
void expect_index(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    SCOPED_TRACE("line " + std::to_string(k + 1));
    if (k == 2)
      EXPECT_TRUE(is_date_line(got[k])) << got[k];
    else
      EXPECT_EQ(got[k], want[k]);
  }
}

constexpr const char* small_list = R"(<HTML><HEAD><TITLE>Gas phase</TITLE></HEAD>   
<TABLE>
++++
<link rel="stylesheet" href="site.css">
++++
H2O
  Water
REF:J. Chem. Phys. 1, 1 (2000)
Water -> "gas"
C2H6
Ethane TS
REF:dropped
ethane ts
CuN4H12
[Cu(NH3)4]2+
Copper tetrammine
)";

TEST(Run, SmallListGivesTheWholeIndexPageAndTheMoleculesFiles) {
  TempSite site;
  site.write("files.txt", small_list);
  site.write("sets/Water.kvi", "pm7\ntitle\n\n");
  site.write("sets/[Cu(NH3)4]2+.kvi", "pm7\ntitle\n\n");
  RunResult r = run_molsite(site.work(), {"gas.txt", "sets"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  expect_index(read_lines(site.html() / "gas.html"),
               {
                   "  <HTML>",
                   "  <BODY>",
                   "(date)",
                   "<HTML><HEAD><TITLE>Gas phase</TITLE></HEAD>",
                   "<TABLE>",
                   "&nbsp; &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;    1  &nbsp; &nbsp;",
                   R"(<a href="./data_molecules/Water_jmol.html"> (JSmol)</a> &nbsp; &nbsp;)",
                   R"(Water --  gas")",
                   R"(<a name="Water"></a><BR>)",
                   "",
                   "&nbsp; &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;    2  &nbsp; &nbsp;",
                   R"(<a href="./data_molecules/(Cu(NH3)4)2plus_jmol.html"> (JSmol)</a> &nbsp; &nbsp;)",
                   "Copper tetrammine",
                   R"(<a name="(Cu(NH3)4)2plus"></a><BR>)",
                   "",
                   "</TABLE></LEFT>",
                   "  <HTML><BODY>",
               });
  EXPECT_EQ(file_names(site.pages()), (std::vector<std::string>{"(Cu(NH3)4)2plus_jmol.html", "Water.xyz",
                                                                "Water_jmol.html", "_Cu_NH3_4_2plus.xyz"}));
}

TEST(Run, TransitionListKeepsTransitionStates) {
  TempSite site;
  site.write("files.txt", small_list);
  RunResult r = run_molsite(site.work(), {"Gas_Transition_States", "sets"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(fs::exists(site.pages() / "Ethane TS_jmol.html"));
  EXPECT_EQ(read_lines(site.html() / "Gas_Transition_States.html").size(), 3u + 2u + 3u * 5u + 2u);
}

TEST(Run, RowsOfAHundredMolecules) {
  TempSite site;
  std::string control = "<TABLE>\n++++\n++++\n";
  for (int k = 1; k <= 100; ++k) {
    std::string n = std::to_string(k);
    control.append("F").append(n).append("\nM").append(n).append("+\nSpecies ").append(n).append("\n");
  }
  site.write("files.txt", control);
  RunResult r = run_molsite(site.work(), {"hundred", "sets"});
  EXPECT_EQ(r.exit_status, 0);
  std::vector<std::string> index = read_lines(site.html() / "hundred.html");
  ASSERT_EQ(index.size(), 3u + 1u + 100u * 5u + 2u);
  auto row = [&](int k) {
    return std::vector<std::string>(index.begin() + 4 + 5 * (k - 1), index.begin() + 4 + 5 * k);
  };
  EXPECT_EQ(row(1), (std::vector<std::string>{
                        "&nbsp; &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;    1  &nbsp; &nbsp;",
                        R"(<a href="./data_molecules/M1plus_jmol.html"> (JSmol)</a> &nbsp; &nbsp;)",
                        "Species 1", R"(<a name="M1plus"></a><BR>)", ""}));
  EXPECT_EQ(row(12), (std::vector<std::string>{
                         "&nbsp; &nbsp;&nbsp;&nbsp;&nbsp;   12  &nbsp; &nbsp;",
                         R"(<a href="./data_molecules/M12plus_jmol.html"> (JSmol)</a> &nbsp; &nbsp;)",
                         "Species 12", R"(<a name="M12plus"></a><BR>)", ""}));
  EXPECT_EQ(row(100), (std::vector<std::string>{
                          "&nbsp; &nbsp;&nbsp;&nbsp;  100  &nbsp; &nbsp;",
                          R"(<a href="./data_molecules/M100plus_jmol.html"> (JSmol)</a> &nbsp; &nbsp;)",
                          "Species 100", R"(<a name="M100plus"></a><BR>)", ""}));
  EXPECT_EQ(index[504], "</TABLE></LEFT>");
  EXPECT_EQ(index[505], "  <HTML><BODY>");
  EXPECT_EQ(file_names(site.pages()).size(), 200u);
}

std::string numbered_lines(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k)
    text += "line " + std::to_string(k) + "\n";
  return text;
}

std::string many_molecules(int count) {
  std::string text = "h\n++++\n++++\n";
  for (int k = 1; k <= count; ++k)
    text += "F\nM" + std::to_string(k) + "\nS\n";
  return text;
}

TEST(Run, StartUpAndControlFileFaults) {
  struct Case {
    const char* name;
    const char* control;  // null: no files.txt
    std::string control_text;
    std::vector<std::string> args;
    std::string out;
    int exit_status;
    int index_lines;  // -1: no index page
    bool closed;      // the index page ends with its closing lines
  } cases[] = {
      {"no argument", "x\n++++\n", "", {}, " Needs argument = name of list of molecules\n", 1, -1, false},
      {"no files.txt", nullptr, "", {"list"}, "  File 'files.txt' does not exist\n", 1, -1, false},
      {"empty files.txt", "", "", {"list"}, "  File contains no lines!\n", 1, 3, false},
      {"separator first", "++++\nhead\n++++\n", "", {"list"}, "  File contains no lines!\n", 1, 3, false},
      {"no separator in 1000 lines",
       nullptr,
       numbered_lines(1005),
       {"list"},
       "  No lines containing '++++' found\n",
       1,
       1003,
       false},
      {"short file without separator", nullptr, numbered_lines(7), {"list"}, "", 0, 3 + 7 + 2, true},
      {"too many molecules",
       nullptr,
       many_molecules(9990),
       {"list"},
       "  Too many molecules: at most 9989 are allowed\n",
       1,
       4,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempSite site;
    if (c.control != nullptr) site.write("files.txt", c.control);
    if (!c.control_text.empty()) site.write("files.txt", c.control_text);
    RunResult r = run_molsite(site.work(), c.args);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_TRUE(fs::is_directory(site.pages()));
    EXPECT_TRUE(file_names(site.pages()).empty());
    fs::path index = site.html() / "list.html";
    if (c.index_lines < 0) {
      EXPECT_FALSE(fs::exists(index));
      continue;
    }
    std::vector<std::string> lines = read_lines(index);
    ASSERT_EQ(static_cast<int>(lines.size()), c.index_lines);
    EXPECT_TRUE(is_date_line(lines[2])) << lines[2];
    EXPECT_EQ(lines.back() == "  <HTML><BODY>", c.closed);
  }
}

TEST(Run, FolderThatCannotBeCreated) {
  TempSite site;
  site.write("files.txt", small_list);
  std::ofstream(site.html()) << "a file where the site folder should be\n";
  RunResult r = run_molsite(site.work(), {"list"});
  EXPECT_EQ(r.out,
            "\n\n\n          "
            R"(   Folder "../HTML Files/data_molecules/" does not exist)"
            "\n\n\n\n");
  EXPECT_EQ(r.exit_status, 1);
}

TEST(Run, HelpAndVersionTouchNoFile) {
  TempSite site;
  RunResult help = run_molsite(site.work(), {"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: molsite LIST_NAME [DATASET_FOLDER]\n")) << help.out;
  EXPECT_EQ(run_molsite(site.work(), {"-h"}).out, help.out);
  RunResult version = run_molsite(site.work(), {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, std::string("molsite ") + molsite_version + "\n");
  EXPECT_FALSE(fs::exists(site.html()));
}

TEST(Run, MissingDataSetIsReportedAndListedAsEmpty) {
  TempSite site;
  site.write("files.txt", "h\n++++\n++++\nH2O\nWater\nS\nCH4\nMethane\nS\n");
  site.write("sets/Methane.kvi", "pm7\nt\n\n");
  RunResult r = run_molsite(site.work(), {"list", "sets"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "molsite: data set 'sets/Water.kvi' not found; listed as empty\n");
  EXPECT_FALSE(fs::exists(site.work() / "sets" / "Water.kvi"));
  EXPECT_TRUE(fs::exists(site.pages() / "Water_jmol.html"));

  // Without a second argument the data-set path starts at the separator.
  RunResult bare = run_molsite(site.work(), {"list"});
  EXPECT_EQ(bare.exit_status, 0);
  EXPECT_EQ(bare.err,
            "molsite: data set '/Water.kvi' not found; listed as empty\n"
            "molsite: data set '/Methane.kvi' not found; listed as empty\n");
}

TEST(Run, NotesFileIsUsedWhenItIsARegularFile) {
  TempSite site;
  site.write("files.txt", "h\n++++\n++++\nC4H8O2\nethyl acetate\nS\nH2O\nWater\nS\n");
  site.write("ethyl_acetate.txt", "A note on ethyl acetate\n");
  fs::create_directory(site.work() / "Water.txt");
  RunResult r = run_molsite(site.work(), {"list", "."});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err.find("cannot"), std::string::npos) << r.err;
  std::vector<std::string> page = read_lines(site.pages() / "ethyl acetate_jmol.html");
  EXPECT_NE(std::find(page.begin(), page.end(), "A note on ethyl acetate<BR>"), page.end());
}

TEST(Run, SeparatorsInNamesKeepPagesInTheOutputFolder) {
  TempSite site;
  site.write("files.txt", "h\n++++\n++++\nF\n../up\\x\nS\n");
  site.write("sets/../up\\x.kvi", "pm7\nt\n\n");  // the data set keeps the name as written
  RunResult r = run_molsite(site.work(), {"list", "sets"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(file_names(site.pages()), (std::vector<std::string>{".._up_x.xyz", ".._up_x_jmol.html"}));
  EXPECT_EQ(read_lines(site.html() / "list.html")[5],
            R"(<a href="./data_molecules/.._up_x_jmol.html"> (JSmol)</a> &nbsp; &nbsp;)");
}

// Files in the way of the second molecule's files: what was written before stays, the run
// ends with exit status 1 and one line on standard error naming the file and the reason.
TEST(Run, FilesThatCannotBeWrittenEndTheRun) {
  struct Case {
    const char* name;
    fs::path obstacle;  // below "HTML Files"
    bool symlink_to_dev_full;
    std::string err;
  } cases[] = {
      {"index page on a full device", "list.html", true,
       "molsite: cannot write '../HTML Files/list.html': No space left on device\n"},
      {"viewer page on a full device", "data_molecules/Second_jmol.html", true,
       "molsite: cannot write '../HTML Files/data_molecules/Second_jmol.html': No space left on device\n"},
      {"viewer page that cannot be created", "data_molecules/Second_jmol.html", false,
       "molsite: cannot create '../HTML Files/data_molecules/Second_jmol.html': Is a directory\n"},
      {"coordinate file that cannot be created", "data_molecules/Second.xyz", false,
       "molsite: cannot create '../HTML Files/data_molecules/Second.xyz': Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempSite site;
    site.write("files.txt", "h\n++++\n++++\nF1\nFirst\nS1\nF2\nSecond\nS2\n");
    site.write("First.kvi", "pm7\nt\n\n");
    site.write("Second.kvi", "pm7\nt\n\n");
    fs::path obstacle = site.html() / c.obstacle;
    fs::create_directories(obstacle.parent_path());
    if (c.symlink_to_dev_full)
      fs::create_symlink("/dev/full", obstacle);
    else
      fs::create_directory(obstacle);
    RunResult r = run_molsite(site.work(), {"list", "."});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    if (c.obstacle != "list.html") {
      std::vector<std::string> first_page = read_lines(site.pages() / "First_jmol.html");
      ASSERT_FALSE(first_page.empty());
      EXPECT_EQ(first_page.back(), "<BR></HTML>");
      EXPECT_EQ(read_lines(site.html() / "list.html").back(), "");  // second row, no closing
    }
  }
}

// Runs the driver inside this test program, in a site's working folder, to see its pauses.
class InProcessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    fs::current_path(site_.work());
  }
  void TearDown() override { fs::current_path(saved_); }
  int run_here(const std::vector<std::string>& args) {
    Console console{out_, err_, [this](int seconds) { pauses_.push_back(seconds); }};
    try {
      return run(args, console);
    } catch (const RunEnded& ended) {
      return ended.exit_status();
    }
  }
  TempSite site_;
  fs::path saved_;
  std::ostringstream out_, err_;
  std::vector<int> pauses_;
};

TEST_F(InProcessRun, MissingArgumentPausesAThousandSeconds) {
  EXPECT_EQ(run_here({}), 1);
  EXPECT_EQ(pauses_, std::vector<int>{1000});
}

TEST_F(InProcessRun, FolderFaultPausesAMinute) {
  std::ofstream(site_.html()) << "in the way\n";
  EXPECT_EQ(run_here({"list"}), 1);
  EXPECT_EQ(pauses_, std::vector<int>{60});
}

TEST_F(InProcessRun, OtherFaultsDoNotPause) {
  EXPECT_EQ(run_here({"list"}), 1);
  EXPECT_EQ(out_.str(), "  File 'files.txt' does not exist\n");
  EXPECT_TRUE(pauses_.empty());
}

}  // namespace
}  // namespace molsite
