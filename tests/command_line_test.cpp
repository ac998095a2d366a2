// The command line: options, the extension rule of the list name, the two list modes, and every
// fault of the command line with its one-line text.
#include "run/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace molsite {
namespace {

// A point followed by three characters at the end is cut off, so "a.b.txt" gives "a.b" but "x.ab"
// keeps its two-letter ending. Trailing blanks go first, otherwise "gas.txt  " would keep its
// extension. "Interm" is matched with its capital, while "transition" counts in mixed case and
// inside a longer name. A list name of 300 characters is cut to 240.
TEST(CommandLine, ListNameAndModes) {
  struct Case {
    std::vector<std::string> args;
    std::string list_name, dataset_folder;
    bool interaction, transition, quiet;
  } cases[] = {
      {{"gas.txt", "sets"}, "gas", "sets", false, false, false},
      {{"abc", "sets"}, "abc", "sets", false, false, false},
      {{"a.b.txt", "sets"}, "a.b", "sets", false, false, false},
      {{"gas.txt  ", "sets  "}, "gas", "sets", false, false, false},
      {{"x.ab", "."}, "x.ab", ".", false, false, false},
      {{"Interm.txt", "sets"}, "Interm", "sets", true, false, false},
      {{"interm", "sets"}, "interm", "sets", false, false, false},
      {{"TransitionStates.lst", "sets"}, "TransitionStates", "sets", false, true, false},
      {{"my_tRaNsItIoN", "sets"}, "my_tRaNsItIoN", "sets", false, true, false},
      {{std::string(300, 'n'), "sets"}, std::string(240, 'n'), "sets", false, false, false},
      {{"--quiet", "gas", "sets"}, "gas", "sets", false, false, true},
      {{"--", "-gas", "-sets"}, "-gas", "-sets", false, false, false},  // "--" ends the options
      {{"gas", "-sets"}, "gas", "-sets", false, false, false},          // options come first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    CommandLine command = read_command_line(c.args);
    // A command line refused by mistake prints its own fault text with the failure.
    EXPECT_EQ(command.request, Request::make_site) << command.fault;
    EXPECT_TRUE(command.has_list_name);
    EXPECT_EQ(command.list_name, c.list_name);
    EXPECT_EQ(command.dataset_folder, c.dataset_folder);
    EXPECT_EQ(command.interaction_list, c.interaction);
    EXPECT_EQ(command.transition_list, c.transition);
    EXPECT_EQ(command.options.quiet, c.quiet);
  }
}

TEST(CommandLine, OptionsTurnTheSitesExtrasOnAndOff) {
  const RunOptions defaults = read_command_line({"gas", "sets"}).options;
  EXPECT_FALSE(defaults.offline);
  EXPECT_TRUE(defaults.viewer);
  EXPECT_TRUE(defaults.catalogue);
  EXPECT_TRUE(defaults.wait);
  const RunOptions all =
      read_command_line({"--no-wait", "--offline", "--no-catalogue", "--no-viewer", "gas", "sets"}).options;
  EXPECT_TRUE(all.offline);
  EXPECT_FALSE(all.viewer);
  EXPECT_FALSE(all.catalogue);
  EXPECT_FALSE(all.wait);
  EXPECT_EQ(read_command_line({"--no-quiet", "gas", "sets"}).request, Request::fault);

  EXPECT_FALSE(defaults.archive);
  EXPECT_FALSE(defaults.report);
  const CommandLine reported = read_command_line({"--report", "--x.json", "--archive", "gas", "sets"});
  EXPECT_TRUE(reported.options.archive);
  EXPECT_EQ(reported.options.report, "--x.json");  // the option's file, whatever its name
  EXPECT_EQ(reported.list_name, "gas");
  EXPECT_EQ(read_command_line({"--report=out/r.json", "gas", "sets"}).options.report, "out/r.json");
}

TEST(CommandLine, SymmetryToleranceIsADistanceWithinItsBounds) {
  EXPECT_EQ(read_command_line({"gas", "sets"}).options.symmetry_tolerance, 0.01);
  for (const auto& [args, tolerance] : std::vector<std::pair<std::vector<std::string>, double>>{
           {{"--symmetry-tolerance", "0.05", "gas", "sets"}, 0.05},
           {{"--symmetry-tolerance=0.001", "gas", "sets"}, 0.001},
           {{"--symmetry-tolerance", "5e-2", "--quiet", "gas", "sets"}, 0.05},
           {{"--symmetry-tolerance", "0.3", "gas", "sets"}, 0.3},
       }) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const CommandLine command = read_command_line(args);
    EXPECT_EQ(command.request, Request::make_site) << command.fault;
    EXPECT_EQ(command.options.symmetry_tolerance, tolerance);
    EXPECT_EQ(command.list_name, "gas");
  }
  for (const std::string value :
       {"0", "-0.01", "0.31", "1e9", "inf", "nan", "abc", "0.01A", "", " 0.01", "+0.01"}) {
    SCOPED_TRACE(value);
    const CommandLine command = read_command_line({"--symmetry-tolerance", value, "gas", "sets"});
    EXPECT_EQ(command.request, Request::fault);
    EXPECT_EQ(command.fault, "--symmetry-tolerance '" + value +
                                 "' is not a distance in angstroms above 0 and at most 0.3 (such as 0.01)");
    EXPECT_EQ(read_command_line({"--symmetry-tolerance=" + value, "gas", "sets"}).fault, command.fault);
  }
  EXPECT_EQ(read_command_line({"--symmetry-tolerance"}).fault,
            "--symmetry-tolerance needs a value: a distance in angstroms above 0 and at most 0.3");
}

// A command line without names is not a fault: the request stays make_site and has_list_name is
// false, so a caller must look at that flag before using the list name. Help and version are
// answered without both names being present, and version also after another option.
TEST(CommandLine, RequestsOtherThanASite) {
  EXPECT_FALSE(read_command_line({}).has_list_name);
  EXPECT_FALSE(read_command_line({"--quiet"}).has_list_name);
  EXPECT_EQ(read_command_line({}).request, Request::make_site);
  EXPECT_EQ(read_command_line({"--help"}).request, Request::help);
  EXPECT_EQ(read_command_line({"-h", "x"}).request, Request::help);
  EXPECT_EQ(read_command_line({"--quiet", "--version"}).request, Request::version);
}

TEST(CommandLine, FaultsSayWhatIsWrongInOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string fault;
    bool usage;
  } cases[] = {
      {{"--verbose", "gas", "sets"}, "unknown option '--verbose' (see molsite --help)", false},
      {{"-v"}, "unknown option '-v' (see molsite --help)", false},
      {{"gas"}, "the data-set folder is missing", true},
      {{"gas", "  "}, "the data-set folder is missing", true},
      {{"gas", "sets", "more"}, "too many arguments: 'more' follows LIST_NAME and DATASET_FOLDER", false},
      {{"", "sets"}, "the list name is empty", false},
      {{".txt", "sets"}, "the list name is empty", false},
      {{"../../x", "sets"}, "the list name '../../x' must not contain '/' or '\\'", false},
      {{"a\\b", "sets"}, "the list name 'a\\b' must not contain '/' or '\\'", false},
      {{"a\"b", "sets"}, "the list name 'a\"b' must not contain '\"', '<' or '>'", false},
      {{"<b>gas.txt", "sets"}, "the list name '<b>gas.txt' must not contain '\"', '<' or '>'", false},
      {{"gas>", "sets"}, "the list name 'gas>' must not contain '\"', '<' or '>'", false},
      {{"--report"}, "the option '--report' needs the name of a file: --report FILE", true},
      {{"--report=", "gas", "sets"}, "the option '--report' needs the name of a file: --report FILE", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    CommandLine command = read_command_line(c.args);
    EXPECT_EQ(command.request, Request::fault);
    EXPECT_EQ(command.fault, c.fault);
    EXPECT_EQ(command.fault_shows_usage, c.usage);
  }
}

}  // namespace
}  // namespace molsite
