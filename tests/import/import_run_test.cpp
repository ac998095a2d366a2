/*
 * Checks how read_import_command_line turns a list of arguments into an ImportCommand, comparing
 * the returned fields with literal values. One test covers argument lists that lead to an import,
 * the other a table of lists that end in help, version or a usage error. The argument lists hold
 * no program name, so the first element is already an option or file.
 */
#include "import/import_run.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace molsite {
namespace {

using Action = ImportCommand::Action;

TEST(ImportCommandLine, ReadsOptionsAndFiles) {
  ImportCommand all = read_import_command_line(
      {"--into", "sets", "--list", "f.txt", "--keywords", "PM7 SYM", "--force", "a.xyz", "b.sdf"});
  EXPECT_EQ(all.action, Action::import);
  EXPECT_EQ(all.options.dataset_folder, "sets");
  EXPECT_EQ(all.options.list, "f.txt");
  EXPECT_EQ(all.options.keywords, "PM7 SYM");
  EXPECT_TRUE(all.options.force);
  EXPECT_EQ(all.options.files, (std::vector<std::filesystem::path>{"a.xyz", "b.sdf"}));

  // A lone file name shows the defaults that apply when no option is given.
  ImportCommand plain = read_import_command_line({"a.xyz"});
  EXPECT_EQ(plain.options.dataset_folder, "data_sets");
  EXPECT_FALSE(plain.options.list);
  EXPECT_EQ(plain.options.keywords, "");
  EXPECT_FALSE(plain.options.force);

  // After "--" even "--force" counts as a file, so force stays false. An empty "--keywords=" still
  // gives an import, whereas an empty "--into=" is a usage error.
  ImportCommand joined =
      read_import_command_line({"--into=sets", "--keywords=", "--", "-odd.xyz", "--force"});
  EXPECT_EQ(joined.action, Action::import);
  EXPECT_EQ(joined.options.dataset_folder, "sets");
  EXPECT_FALSE(joined.options.force);
  EXPECT_EQ(joined.options.files, (std::vector<std::filesystem::path>{"-odd.xyz", "--force"}));
}

TEST(ImportCommandLine, HelpVersionAndUsageErrors) {
  // Error text is compared exactly, so rewording a message means changing its row.
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string error;
  } cases[] = {
      {{"--help"}, Action::help, ""},
      {{"a.xyz", "-h"}, Action::help, ""},
      {{"--version"}, Action::version, ""},
      {{}, Action::usage_error, "no structure file given"},
      {{"--force"}, Action::usage_error, "no structure file given"},
      {{"a.xyz", "--into"}, Action::usage_error, "--into needs a value"},
      {{"--into=", "a.xyz"}, Action::usage_error, "--into needs a file or folder name"},
      {{"--list", "", "a.xyz"}, Action::usage_error, "--list needs a file or folder name"},
      {{"--bogus", "a.xyz"}, Action::usage_error, "unknown option --bogus"},
      {{"-f", "a.xyz"}, Action::usage_error, "unknown option -f"},
  };
  for (const Case& c : cases) {
    // Adds the row's arguments to failure output, as the expectations below are shared by all
    // rows.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    ImportCommand command = read_import_command_line(c.args);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.error, c.error);
  }
}

}  // namespace
}  // namespace molsite
