// The command line: the extension rule of the list name, the two list modes, help and version.
#include "site/command_line.hpp"

#include <gtest/gtest.h>

namespace molsite {
namespace {

TEST(CommandLine, ListNameAndModes) {
  struct Case {
    std::vector<std::string> args;
    std::string list_name, dataset_folder;
    bool interaction, transition;
  } cases[] = {
      {{"gas.txt", "sets"}, "gas", "sets", false, false},
      {{"gas"}, "gas", "", false, false},
      {{"abc"}, "abc", "", false, false},
      {{"a.b.txt"}, "a.b", "", false, false},
      {{"gas.txt  ", "sets  "}, "gas", "sets", false, false},
      {{"x.ab"}, "x.ab", "", false, false},
      {{"Interm.txt"}, "Interm", "", true, false},
      {{"interm"}, "interm", "", false, false},
      {{"TransitionStates.lst"}, "TransitionStates", "", false, true},
      {{"my_tRaNsItIoN"}, "my_tRaNsItIoN", "", false, true},
      {{"Interm_TRANSITION", "a", "ignored"}, "Interm_TRANSITION", "a", true, true},
      {{std::string(300, 'n')}, std::string(240, 'n'), "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    CommandLine command = read_command_line(c.args);
    EXPECT_EQ(command.request, Request::make_site);
    EXPECT_TRUE(command.has_list_name);
    EXPECT_EQ(command.list_name, c.list_name);
    EXPECT_EQ(command.dataset_folder, c.dataset_folder);
    EXPECT_EQ(command.interaction_list, c.interaction);
    EXPECT_EQ(command.transition_list, c.transition);
  }
}

TEST(CommandLine, RequestsOtherThanASite) {
  EXPECT_FALSE(read_command_line({}).has_list_name);
  EXPECT_EQ(read_command_line({"--help"}).request, Request::help);
  EXPECT_EQ(read_command_line({"-h", "x"}).request, Request::help);
  EXPECT_EQ(read_command_line({"--version"}).request, Request::version);
  EXPECT_EQ(read_command_line({"-v"}).request, Request::make_site);
}

}  // namespace
}  // namespace molsite
