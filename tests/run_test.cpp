// End-to-end runs of the built program on small sites: the whole index page, the files of each
// molecule, every start-up fault with its one line and exit status (nothing written), inputs
// that are not regular files, names that would break a file name, a link or the viewer's
// script, and the lines that tell the user what happened.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "install_paths.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::file_names;
using testing::is_date_line;
using testing::read_file;
using testing::read_lines;
using testing::run_molsite;
using testing::RunResult;
using testing::TempSite;
using testing::water;

// Compares a written page with its expected lines; the date line (third) by its form only.
void expect_index(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  // ASSERT_EQ leaves this helper on a size mismatch, so the loop below cannot index want past its
  // end. The calling test still goes on after that.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    // Counted from 1, so a failure names the line as an editor shows it.
    SCOPED_TRACE("line " + std::to_string(k + 1));
    // Index 2 holds the date of the run, which differs between runs. The "(date)" entry in want
    // merely keeps the two lists aligned and is not compared.
    if (k == 2)
      EXPECT_TRUE(is_date_line(got[k])) << got[k];
    else
      EXPECT_EQ(got[k], want[k]);
  }
}

// Lines before the first "++++" are the page head; the stylesheet line between the two separators
// does not appear in the expected index. After the second separator a molecule takes three lines:
// formula, data-set name and title, with REF: lines skipped. The odd spacing is deliberate input:
// the blanks after </HEAD> and before Water have to disappear.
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

// Of the three molecules in the list, the ethane one is left out of an ordinary list, so the
// copper complex gets number 2 and its row follows that of water directly. The page has 3 opening
// lines, 2 head lines, 2 rows of 5 lines and 2 closing lines, 17 together.
TEST(Run, SmallListGivesTheWholeIndexPageAndTheMoleculesFiles) {
  TempSite site;
  site.write("files.txt", small_list);
  site.write("sets/Water.kvi", water());
  // Three header lines and no atom lines: the data set exists, so it counts as a geometry fault
  // and not as a missing data set.
  site.write("sets/[Cu(NH3)4]2+.kvi", "pm7\ntitle\n\n");
  // The list name is given with an extension, and the index is still expected as gas.html.
  RunResult r = run_molsite(site.work(), {"gas.txt", "sets"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "molsite: molecule 2 (Copper tetrammine, data set 'sets/[Cu(NH3)4]2+.kvi'): no atoms\n"
            "molsite: 2 molecules, 2 pages written, 1 with geometry faults, 0 data sets missing\n");
  // In the title of water the ">" turns into "-" and the first quote into a blank, while the
  // closing quote stays: Water -> "gas" is written as Water --  gas".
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
  // Page and coordinate files follow different naming rules. From [Cu(NH3)4]2+ the page name turns
  // square brackets into round ones, while the coordinate name turns brackets of both kinds into
  // "_"; both write "+" as "plus". The complex has no atoms and so gets no .svg. The comparison
  // depends on order.
  EXPECT_EQ(file_names(site.pages()),
            (std::vector<std::string>{"(Cu(NH3)4)2plus_jmol.html", "Water.svg", "Water.xyz",
                                      "Water_jmol.html", "_Cu_NH3_4_2plus.xyz"}));
}

// Same control file as above, but the list name Gas_Transition_States lets the ethane entry
// through.
TEST(Run, TransitionListKeepsTransitionStates) {
  TempSite site;
  site.write("files.txt", small_list);
  site.write("sets/Water.kvi", water());
  // The copper and ethane data sets do not exist here; missing ones leave the exit status at 0.
  RunResult r = run_molsite(site.work(), {"--quiet", "Gas_Transition_States", "sets"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(fs::exists(site.pages() / "Ethane TS_jmol.html"));
  // 3 opening lines, the 2 head lines, 3 molecules of 5 lines each and 2 closing lines: 22.
  EXPECT_EQ(read_lines(site.html() / "Gas_Transition_States.html").size(), 3u + 2u + 3u * 5u + 2u);
}

// Checks that the row number keeps its column as it grows from one digit to three, and that the
// row arithmetic holds over a long list.
TEST(Run, RowsOfAHundredMolecules) {
  TempSite site;
  // One head line, then two separators with nothing between them.
  std::string control = "<TABLE>\n++++\n++++\n";
  for (int k = 1; k <= 100; ++k) {
    std::string n = std::to_string(k);
    // Molecule 12, for example, becomes the lines F12, M12+ and Species 12.
    control.append("F").append(n).append("\nM").append(n).append("+\nSpecies ").append(n).append("\n");
  }
  site.write("files.txt", control);
  site.write("sets/M1+.kvi", "PM7\nno atoms\n\n");  // a folder without any of them is refused
  RunResult r = run_molsite(site.work(), {"hundred", "sets"});
  EXPECT_EQ(r.exit_status, 0);
  std::vector<std::string> index = read_lines(site.html() / "hundred.html");
  // The fixed indices and the iterator ranges below rely on this size, hence ASSERT: 3 + 1 + 500 +
  // 2 = 506 lines.
  ASSERT_EQ(index.size(), 3u + 1u + 100u * 5u + 2u);
  // Rows start after the 3 opening lines and the single head line, and k counts from 1. Row 12
  // therefore covers indices 59 to 63, and row 100 ends at 503, just before the closing lines at
  // 504 and 505.
  auto row = [&](int k) {
    return std::vector<std::string>(index.begin() + 4 + 5 * (k - 1), index.begin() + 4 + 5 * k);
  };
  EXPECT_EQ(row(1), (std::vector<std::string>{
                        "&nbsp; &nbsp;&nbsp;&nbsp;&nbsp;&nbsp;    1  &nbsp; &nbsp;",
                        R"(<a href="./data_molecules/M1plus_jmol.html"> (JSmol)</a> &nbsp; &nbsp;)",
                        "Species 1", R"(<a name="M1plus"></a><BR>)", ""}));
  // The number is right-aligned in five places, and each further digit takes away one &nbsp; in
  // front: six for 1, five for 12, four for 100.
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
  // One page and one coordinate file for each molecule. There is no drawing, not even for molecule
  // 1, whose data set has no atoms.
  EXPECT_EQ(file_names(site.pages()).size(), 200u);
  // The last line: every molecule has a page; one has a data set.
  EXPECT_TRUE(
      r.err.ends_with("molsite: 100 molecules, 100 pages written, 1 with geometry faults, "
                      "99 data sets missing\n"))
      << r.err;
}

// A list that ends without "++++" is taken as all head. The outcome is different once 1000 lines
// have gone by without a separator; that case is among the start-up faults.
TEST(Run, ShortControlFileWithoutSeparatorGivesAnIndexWithoutRows) {
  TempSite site;
  site.write("files.txt", "line 1\nline 2\n");
  // An empty data-set folder is accepted here, since the list asks for no molecule.
  fs::create_directory(site.work() / "sets");
  RunResult r = run_molsite(site.work(), {"list", "sets"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "");
  std::vector<std::string> index = read_lines(site.html() / "list.html");
  // 3 opening lines, both input lines as head, no rows and 2 closing lines.
  ASSERT_EQ(index.size(), 3u + 2u + 2u);
  EXPECT_EQ(index[3], "line 1");
  EXPECT_EQ(index.back(), "  <HTML><BODY>");
}

// Gives text without a separator; 1005 lines take the start-up test past the limit of 1000.
std::string numbered_lines(int count) {
  std::string text;
  for (int k = 1; k <= count; ++k)
    text += "line " + std::to_string(k) + "\n";
  return text;
}

// Builds a well-formed list with distinct data-set names, so that the count alone is at fault:
// 9990 is one more than the 9989 allowed.
std::string many_molecules(int count) {
  std::string text = "h\n++++\n++++\n";
  for (int k = 1; k <= count; ++k)
    text += "F\nM" + std::to_string(k) + "\nS\n";
  return text;
}

// Every start-up fault: one clear line, exit status 1, and not a folder or file created. (That
// a previous site also stays as it was is tested with the replacement of files.)
TEST(Run, StartUpFaultsWriteOneLineAndNothingElse) {
  const std::string usage = "Usage: molsite [OPTIONS] LIST_NAME DATASET_FOLDER\n";
  const std::vector<std::string> good = {"list", "sets"};
  struct Case {
    const char* name;
    std::function<void(const TempSite&)> prepare;  // on top of a good files.txt and data sets
    std::vector<std::string> args;
    std::string out, err;
  } cases[] = {
      {"no argument", {}, {}, " Needs argument = name of list of molecules\n", ""},
      {"no data-set folder", {}, {"list"}, "", "molsite: the data-set folder is missing\n" + usage},
      {"three operands",
       {},
       {"list", "sets", "more"},
       "",
       "molsite: too many arguments: 'more' follows LIST_NAME and DATASET_FOLDER\n"},
      {"unknown option",
       {},
       {"--verbose", "sets"},
       "",
       "molsite: unknown option '--verbose' (see molsite --help)\n"},
      {"empty list name", {}, {"", "sets"}, "", "molsite: the list name is empty\n"},
      {"list name outside the site",
       {},
       {"../../x", "sets"},
       "",
       "molsite: the list name '../../x' must not contain '/' or '\\'\n"},
      {"list name that would end the pages' link back to the index",
       {},
       {"gas\" onmouseover=\"alert(1)", "sets"},
       "",
       "molsite: the list name 'gas\" onmouseover=\"alert(1)' must not contain '\"', '<' or '>'\n"},
      {"no files.txt", [](const TempSite& s) { fs::remove(s.work() / "files.txt"); }, good,
       "  File 'files.txt' does not exist\n", ""},
      {"files.txt is a folder",
       [](const TempSite& s) {
         fs::remove(s.work() / "files.txt");
         fs::create_directory(s.work() / "files.txt");
       },
       good, "", "molsite: cannot read 'files.txt': not a regular file\n"},
      {"files.txt is a link to an endless device",
       [](const TempSite& s) {
         fs::remove(s.work() / "files.txt");
         fs::create_symlink("/dev/zero", s.work() / "files.txt");
       },
       good, "", "molsite: cannot read 'files.txt': not a regular file\n"},
      {"files.txt is a pipe without a writer",
       [](const TempSite& s) {
         fs::remove(s.work() / "files.txt");
         ASSERT_EQ(::mkfifo((s.work() / "files.txt").c_str(), 0600), 0);
       },
       good, "", "molsite: cannot read 'files.txt': not a regular file\n"},
      {"empty files.txt", [](const TempSite& s) { s.write("files.txt", ""); }, good,
       "  File contains no lines!\n", ""},
      {"separator first", [](const TempSite& s) { s.write("files.txt", "++++\nhead\n++++\n"); }, good,
       "  File contains no lines!\n", ""},
      {"no separator in 1000 lines", [](const TempSite& s) { s.write("files.txt", numbered_lines(1005)); },
       good, "  No lines containing '++++' found\n", ""},
      {"too many molecules", [](const TempSite& s) { s.write("files.txt", many_molecules(9990)); }, good,
       "  Too many molecules: at most 9989 are allowed\n", ""},
      {"data-set folder missing", {}, {"list", "stes"}, "", "molsite: data-set folder 'stes' not found\n"},
      {"data-set folder is a file",
       {},
       {"list", "files.txt"},
       "",
       "molsite: data-set folder 'files.txt' is not a folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempSite site;
    site.write("files.txt", "h\n++++\n++++\nH2O\nWater\nWater\n");
    site.write("sets/Water.kvi", water());
    if (c.prepare) c.prepare(site);
    RunResult r = run_molsite(site.work(), c.args);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(fs::exists(site.html()));
  }
}

// A regular file takes the name of the site folder, so no folder can be made below it. The inputs
// are good, which leaves the output side as the cause.
TEST(Run, FolderThatCannotBeCreated) {
  TempSite site;
  site.write("files.txt", small_list);
  site.write("sets/Water.kvi", water());
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // program starts.
  std::ofstream(site.html()) << "a file where the site folder should be\n";
  RunResult r = run_molsite(site.work(), {"list", "sets"});
  // The message goes to standard output with its blank lines and indentation, and standard error
  // stays empty.
  EXPECT_EQ(r.out,
            "\n\n\n          "
            R"(   Folder "../HTML Files/data_molecules/" does not exist)"
            "\n\n\n\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_status, 1);
}

// The site has neither files.txt nor a data-set folder, so exit status 0 shows that these options
// are answered before any input is looked for.
TEST(Run, HelpAndVersionTouchNoFile) {
  TempSite site;
  RunResult help = run_molsite(site.work(), {"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: molsite [OPTIONS] LIST_NAME DATASET_FOLDER\n")) << help.out;
  EXPECT_EQ(run_molsite(site.work(), {"-h"}).out, help.out);
  RunResult version = run_molsite(site.work(), {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  // Built from molsite_version, so a new version number needs no change here.
  EXPECT_EQ(version.out, std::string("molsite ") + molsite_version + "\n");
  EXPECT_FALSE(fs::exists(site.html()));
}

// Data sets and notes files that are missing, or that are not regular files, are reported on
// standard error and the page is written as for a missing file; nothing waits on a pipe.
TEST(Run, MissingAndIrregularInputsAreReportedAndTheRunGoesOn) {
  TempSite site;
  // Four molecules with one formula: the first has a good data set, the second a pipe, the third a
  // folder, and the fourth nothing at all.
  site.write("files.txt",
             "h\n++++\n++++\nH2O\nWater\nS\nH2O\nPiped water\nS\nH2O\nFolder water\nS\nH2O\nLost water\nS\n");
  site.write("sets/Water.kvi", water());
  ASSERT_EQ(::mkfifo((site.work() / "sets" / "Piped water.kvi").c_str(), 0600), 0);
  fs::create_directories(site.work() / "sets" / "Folder water.kvi");
  ASSERT_EQ(::mkfifo((site.work() / "Water.txt").c_str(), 0600), 0);  // notes of the first
  // Notes files are looked for in the working folder under the data-set name with blanks as "_",
  // so "Piped water" leads to Piped_water.txt.
  fs::create_directories(site.work() / "Piped_water.txt");
  RunResult r = run_molsite(site.work(), {"list", "sets"});
  // Without a writer on either pipe, a blocking open would show up here as a timeout.
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "");
  // The notes lines come before the data-set lines, which follow the order of the list. An
  // irregular data set counts as missing and not as a geometry fault: pipe, folder and absent file
  // make the 3.
  EXPECT_EQ(r.err,
            "molsite: notes file 'Water.txt' left out: not a regular file\n"
            "molsite: notes file 'Piped_water.txt' left out: not a regular file\n"
            "molsite: data set 'sets/Piped water.kvi' cannot be read: not a regular file; listed as empty\n"
            "molsite: data set 'sets/Folder water.kvi' cannot be read: not a regular file; listed as empty\n"
            "molsite: data set 'sets/Lost water.kvi' not found; listed as empty\n"
            "molsite: 4 molecules, 4 pages written, 0 with geometry faults, 3 data sets missing\n");
  // Looking for a data set must not create it, as opening it for writing would.
  EXPECT_FALSE(fs::exists(site.work() / "sets" / "Lost water.kvi"));
  // A missing data set gives the page its opening and closing of the listing and no geometry.
  std::vector<std::string> page = read_lines(site.pages() / "Lost water_jmol.html");
  // Guards the step back of three lines from the end, which would be undefined on a shorter page.
  ASSERT_GE(page.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(page.end() - 3, page.end()),
            (std::vector<std::string>{"<PRE>  ", "</PRE>", "<BR></HTML>"}));
  // The coordinate file exists for a missing data set too, but is empty. Its name has "_" for the
  // blank, which the page name keeps.
  EXPECT_EQ(read_file(site.pages() / "Lost_water.xyz"), "");
}

// With "." as data-set folder, notes and data set lie side by side, though their names differ: the
// notes name has "_" where the data-set name keeps its blank.
TEST(Run, NotesFileIsUsedWhenItIsARegularFile) {
  TempSite site;
  site.write("files.txt", "h\n++++\n++++\nC4H8O2\nethyl acetate\nS\n");
  site.write("ethyl_acetate.txt", "A note on ethyl acetate\n");
  site.write("ethyl acetate.kvi", "PM7\nno atoms\n\n");
  RunResult r = run_molsite(site.work(), {"--quiet", "list", "."});
  EXPECT_EQ(r.exit_status, 0);
  std::vector<std::string> page = read_lines(site.pages() / "ethyl acetate_jmol.html");
  // The note has to stand on a line of its own with <BR> added.
  EXPECT_NE(std::find(page.begin(), page.end(), "A note on ethyl acetate<BR>"), page.end());
}

// A name with characters that would break a file name, a link or the viewer's script: every
// such character becomes "_" in the page and coordinate file names, the links and the script.
// A NUL names no data set at all.
TEST(Run, NamesAreSafeAsFileNamesLinksAndScriptText) {
  TempSite site;
  // An array and not a pointer, because the text has a NUL inside and its full length is needed.
  // The escape \0 ends before the "c", which is no octal digit.
  constexpr char list[] = "h\n++++\n++++\nH2O\n../up\\\"q'#?%<x>\nS\nH2O\nA\0ce\nS2\n";
  // Passing the length keeps the text after the inner NUL; the 1 taken off is the literal's own
  // terminator.
  site.write("files.txt", std::string(list, sizeof list - 1));
  // As the name starts with "../", the path leads out of sets to a file in the working folder.
  site.write("sets/../up\\\"q'#?%<x>.kvi", water());  // the data set keeps the name as written
  RunResult r = run_molsite(site.work(), {"list", "sets"});
  EXPECT_EQ(r.exit_status, 0);
  // The NUL is shown as "?" in the message but becomes "_" in file names. With a count of one the
  // summary says "data set", not "data sets".
  EXPECT_EQ(r.err,
            "molsite: data set 'sets/A?ce.kvi' not found; listed as empty\n"
            "molsite: 2 molecules, 2 pages written, 0 with geometry faults, 1 data set missing\n");
  // One "_" for each character replaced: "/" gives one, the backslash and the double quote two,
  // the five from the single quote to "<" five, and ">" one. The dots stay, but without the slash
  // they no longer lead to another folder.
  EXPECT_EQ(file_names(site.pages()),
            (std::vector<std::string>{".._up__q_____x_.svg", ".._up__q_____x_.xyz",
                                      ".._up__q_____x__jmol.html", "A_ce.xyz", "A_ce_jmol.html"}));
  std::vector<std::string> index = read_lines(site.html() / "list.html");
  // After 3 opening lines and 1 head line the first row starts at index 4, so its link is at 5 and
  // its anchor at 7.
  EXPECT_EQ(index[5], R"(<a href="./data_molecules/.._up__q_____x__jmol.html"> (JSmol)</a> &nbsp; &nbsp;)");
  EXPECT_EQ(index[7], R"(<a name=".._up__q_____x_"></a><BR>)");
  std::vector<std::string> page = read_lines(site.pages() / ".._up__q_____x__jmol.html");
  auto load = std::find(page.begin(), page.end(), "\"load \t\\");
  // The next check looks at the line after this one, so the search must have found something.
  ASSERT_NE(load, page.end());
  EXPECT_EQ(*(load + 1), ".._up__q_____x_.xyz; \\");
  // The coordinate file opens with the atom count in five places; 3 shows that the geometry of
  // water was read from the oddly named data set.
  EXPECT_EQ(read_lines(site.pages() / ".._up__q_____x_.xyz").front(), "    3");
}

// Names cut to their field and different names that end up with one file are warned about,
// before the first molecule; --quiet keeps the warnings.
TEST(Run, CutNamesAndSharedFilesAreWarnedAbout) {
  TempSite site;
  // Ten characters over the limit of 120 for a data-set name.
  std::string long_name(130, 'n');
  // Molecules 1 and 2 differ in name but share a coordinate file, and 4 and 5 meet because "+" is
  // written as "plus". Molecule 3 repeats the name of molecule 1 exactly, which brings no warning.
  site.write("files.txt",
             "h\n++++\n++++\nF\nMol A\nS1\nF\nMol,A\nS2\nF\nMol A\nS3\nF\nA+\nS4\nF\nAplus\nS5\nF\n" +
                 long_name + "\nS6\n");
  site.write("sets/A+.kvi", "PM7\nno atoms\n\n");  // a folder without any of them is refused
  RunResult r = run_molsite(site.work(), {"--quiet", "list", "sets"});
  EXPECT_EQ(r.exit_status, 0);
  // Sharing is reported before cutting, and both before the first data set is looked for. Mol A is
  // reported missing twice, once for each molecule that asks for it. The data set of A+ has no
  // atoms, but --quiet drops that line.
  EXPECT_EQ(
      r.err,
      "molsite: molecules 1 ('Mol A') and 2 ('Mol,A') share the file 'Mol_A.xyz'; the later one replaces "
      "the earlier\n"
      "molsite: molecules 4 ('A+') and 5 ('Aplus') share the file 'Aplus_jmol.html'; the later one "
      "replaces the earlier\n"
      "molsite: the data-set name of molecule 6 is longer than 120 characters; cut to '" +
          std::string(120, 'n') + "'\n" +
          "molsite: data set 'sets/Mol A.kvi' not found; listed as empty\n"
          "molsite: data set 'sets/Mol,A.kvi' not found; listed as empty\n"
          "molsite: data set 'sets/Mol A.kvi' not found; listed as empty\n"
          "molsite: data set 'sets/Aplus.kvi' not found; listed as empty\n"
          "molsite: data set 'sets/" +
          std::string(120, 'n') + ".kvi' not found; listed as empty\n");
}

// A data-set name in Latin-1 names a page that no link finds in a browser: one line for the list,
// before the first molecule, naming the first such molecule; a name in UTF-8 is no fault.
TEST(Run, DataSetNamesThatAreNotUtf8AreWarnedAboutOnce) {
  struct Case {
    const char* name;
    std::string records;
    std::string warning;
  } cases[] = {
      {"one", "C2H6O\n\xC4thanol\nEthanol\nH2O\n\xC3\x84thanol\nS\n",
       "molsite: the data-set name of molecule 1 ('\xEF\xBF\xBDthanol') is not UTF-8: a browser cannot "
       "follow "
       "the links to its page; write 'files.txt' in UTF-8\n"},
      {"three", "H2O\nWater\nS\nC2H6O\n\xC4thanol\nS\nC2H6O\nM\xE9thanol\nS\nC2H6O\n\xC4thanol\nS\n",
       "molsite: the data-set names of molecule 2 ('\xEF\xBF\xBDthanol') and 2 more are not UTF-8: a browser "
       "cannot follow the links to their pages; write 'files.txt' in UTF-8\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempSite site;
    site.write("files.txt", "h\n++++\n++++\n" + c.records);
    site.write("sets/\xC3\x84thanol.kvi", water());
    site.write("sets/Water.kvi", water());
    RunResult r = run_molsite(site.work(), {"--quiet", "list", "sets"});
    EXPECT_EQ(r.exit_status, 0);
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.warning);
    EXPECT_EQ(r.err.find(c.warning, 1), std::string::npos);
  }
}

// One line per molecule whose geometry has a fault, a warning for a formula that does not match
// its geometry, and the summary; --quiet keeps only the warnings.
TEST(Run, FaultLinesFormulaWarningsAndTheSummary) {
  TempSite site;
  site.write("files.txt",
             "h\n++++\n++++\nH2O\nWater\nWater\nH2O2\nPeroxide\nHydrogen peroxide\nXx\nUnknown\nUnknown "
             "element\nC\nEmpty\nNo geometry\nH2O\nLost\nLost water\nCO\nLabels\nFlag letters\n");
  site.write("sets/Water.kvi", water());
  // Holds the geometry of water under the formula H2O2, so the formula warning has one O too few
  // to report.
  site.write("sets/Peroxide.kvi", water());
  // The first atom is valid and the second is not; the one unknown symbol costs the whole
  // geometry.
  site.write("sets/Unknown.kvi", "PM7\nt\nt\nO 0 0 0\nQq 1 0 0\n\n");
  site.write("sets/Empty.kvi", "PM7\nt\nt\n\n");
  // The first atom has its flags as numbers and the second as the letter T, next to values with
  // decimal points.
  site.write("sets/Labels.kvi", "PM7\nt\nt\nC 0.0 1 0.0 1 0.0 1\nO 1.2 T 0.0 T 0.0 T\n\n");
  const std::string faults =
      "molsite: molecule 3 (Unknown element, data set 'sets/Unknown.kvi'): an element symbol that names no "
      "element; no geometry\n"
      "molsite: molecule 4 (No geometry, data set 'sets/Empty.kvi'): no atoms\n";
  const std::string formula =
      "molsite: molecule 2 (Hydrogen peroxide): formula \"H2O2\" does not match the geometry's H2O (the "
      "geometry has 1 O fewer)\n";
  const std::string lost = "molsite: data set 'sets/Lost.kvi' not found; listed as empty\n";
  const std::string letters =
      "molsite: molecule 6 (Flag letters, data set 'sets/Labels.kvi'): optimisation flags written as letters "
      "in a geometry of fractional values\n";

  RunResult r = run_molsite(site.work(), {"list", "sets"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.out, "");
  // Messages follow the order of the list: molecule 2, then 3 and 4, then the lost data set of 5,
  // then 6. The 3 geometry faults are molecules 3, 4 and 6; the formula mismatch of 2 is not
  // counted among them.
  EXPECT_EQ(r.err, formula + faults + lost + letters +
                       "molsite: 6 molecules, 6 pages written, 3 with geometry faults, 1 data set missing\n");

  // Run again over the finished site, so existing files must not hinder it. The fault lines and
  // the summary go, while the formula warning and the missing data set stay.
  RunResult quiet = run_molsite(site.work(), {"--quiet", "list", "sets"});
  EXPECT_EQ(quiet.exit_status, 0);
  EXPECT_EQ(quiet.err, formula + lost);
}

// The lines of a long list come in list order although several threads write its files, with
// the summary last.
TEST(Run, TheLinesOfALongListComeInListOrder) {
  TempSite site;
  constexpr int count = 400;
  std::string control = "h\n++++\n++++\n";
  std::string want;
  for (int k = 1; k <= count; ++k) {
    std::string name = "M";  // appended: g++ 12 warns of a memcpy overlap in "M" + ... (-Wrestrict)
    name += std::to_string(k);
    control += "H2O\n" + name + "\n" + name + "\n";
    // Every third molecule has no data set, every seventh one without atoms.
    if (k % 3 == 0) {
      want += "molsite: data set 'sets/" + name + ".kvi' not found; listed as empty\n";
    } else if (k % 7 == 0) {
      site.write("sets/" + name + ".kvi", "PM7\nt\nt\n\n");
      want += "molsite: molecule " + std::to_string(k) + " (" + name + ", data set 'sets/" + name +
              ".kvi'): no atoms\n";
    } else {
      site.write("sets/" + name + ".kvi", water());
    }
  }
  site.write("files.txt", control);
  RunResult r = run_molsite(site.work(), {"list", "sets"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.err, want +
                       "molsite: 400 molecules, 400 pages written, 38 with geometry faults, 133 data "
                       "sets missing\n");
}

// Files in the way of the second molecule's files: the first molecule's files are in place, the
// run ends with exit status 1, one line names the file and the reason, one says what became of
// the index page, and no temporary file is left.
TEST(Run, FilesThatCannotBeWrittenEndTheRun) {
  struct Case {
    const char* name;
    // Relative to the site folder, so one field serves for the index page and for the files in
    // data_molecules.
    fs::path obstacle;  // a folder below "HTML Files" where a file should go
    // The line about the early end is expected when a molecule's file fails, but not when the
    // index page itself does: there the first line already says it.
    std::string err;
  } cases[] = {
      {"index page", "list.html", "molsite: cannot write '../HTML Files/list.html': Is a directory\n"},
      {"viewer page", "data_molecules/Second_jmol.html",
       "molsite: cannot write '../HTML Files/data_molecules/Second_jmol.html': Is a directory\n"
       "molsite: the run ended early; no index page was written\n"},
      {"coordinate file", "data_molecules/Second.xyz",
       "molsite: cannot write '../HTML Files/data_molecules/Second.xyz': Is a directory\n"
       "molsite: the run ended early; no index page was written\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempSite site;
    site.write("files.txt", "h\n++++\n++++\nH2O\nFirst\nS1\nH2O\nSecond\nS2\n");
    site.write("First.kvi", water());
    site.write("Second.kvi", water());
    // The inner folder keeps the obstacle from being empty, so it cannot be cleared away by a
    // simple remove. The call also creates the site folder, which the run then finds in place.
    fs::create_directories(site.html() / c.obstacle / "inside");
    RunResult r = run_molsite(site.work(), {"--quiet", "list", "."});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    std::vector<std::string> first_page = read_lines(site.pages() / "First_jmol.html");
    ASSERT_FALSE(first_page.empty());
    // The closing line shows that the first page was written to its end and not cut short by the
    // later failure.
    EXPECT_EQ(first_page.back(), "<BR></HTML>");
    // The run must leave the obstacle and what is in it untouched.
    EXPECT_TRUE(fs::is_directory(site.html() / c.obstacle / "inside"));
    // A file that cannot be put in place must not leave its temporary file behind.
    for (const std::string& name : file_names(site.pages()))
      EXPECT_FALSE(name.ends_with(".tmp")) << name;
  }
}

// Installed under another prefix than the one it was configured for, molsite points its fault
// reports to the manual installed beside it.
TEST(Run, FaultReportsLinkToTheManualBesideTheInstalledProgram) {
  TempSite site;
  fs::path prefix = site.root() / "installed here";
  // The bin and doc folders keep the relative places of a real installation, from which the
  // program is expected to find its manual. They must exist before the copy, as copy_file creates
  // no parent folders.
  fs::create_directories(prefix / installed_bin_folder);
  fs::create_directories(prefix / installed_doc_folder);
  fs::copy_file(testing::molsite_exe(), prefix / installed_bin_folder / "molsite");
  // As the target folder already exists, the contents of docs go straight into it and not into a
  // further docs folder.
  fs::copy(testing::source_dir() / "docs", prefix / installed_doc_folder, fs::copy_options::recursive);
  site.write("files.txt", "h\n++++\n++++\nH2O\nWater\nS\n");
  // The last atom line ends after a single trailing number, 2, where the line above it has three.
  site.write("Water.kvi", "PM7\nWater\n\nO\nH 0.96 1 0.0 0 0.0 0 1 0 0\nH 1.0 1 120 1 0.0 0 2\n");
  // Starts the copy and not the built program, since the place of the running program is what the
  // link depends on.
  RunResult r = testing::run_program(prefix / installed_bin_folder / "molsite", site.work(), {"list", "."});
  // Unlike the geometry faults in the tests above, this one ends with status 1, yet the page is
  // still written and carries the report.
  EXPECT_EQ(r.exit_status, 1);
  std::string page = read_file(site.pages() / "Water_jmol.html");
  // Just the last folder is encoded by hand, so the expectation holds as long as the path of the
  // temporary root itself needs no encoding.
  EXPECT_NE(page.find("For more information, see: file://" + (site.root() / "installed%20here").string() +
                      "/" + installed_doc_folder + "/geometry_specification.html\n"),
            std::string::npos)
      << page;
}

}  // namespace
}  // namespace molsite
