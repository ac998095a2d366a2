// Reading the command line: list name, data-set folder and the two list modes.
#include "site/command_line.hpp"

#include "common/text.hpp"

namespace molsite {

namespace {

// Both arguments are held as 240-character texts.
constexpr std::size_t argument_width = 240;

}  // namespace

std::string_view without_extension(std::string_view name) {
  if (name.size() >= 4 && name[name.size() - 4] == '.') return name.substr(0, name.size() - 4);
  return name;
}

CommandLine read_command_line(const std::vector<std::string>& args) {
  CommandLine command;
  if (args.empty()) return command;
  const std::string& first = args[0];
  if (first == "--help" || first == "-h") {
    command.request = Request::help;
    return command;
  }
  if (first == "--version") {
    command.request = Request::version;
    return command;
  }
  command.has_list_name = true;
  std::string_view written = trimmed(cut(first, argument_width));
  // "Interm" is looked for in the name as the user typed it, case and extension included.
  command.interaction_list = contains(written, "Interm");
  command.list_name = without_extension(written);
  if (args.size() >= 2) command.dataset_folder = trimmed(cut(args[1], argument_width));

  std::string upper = command.list_name;
  upper_case_line(upper, static_cast<int>(upper.size()));
  command.transition_list = contains(upper, "TRANSITION");
  return command;
}

std::string_view usage_text() {
  return "Usage: molsite LIST_NAME [DATASET_FOLDER]\n"
         "\n"
         "Run in the folder that holds files.txt. Writes the index page\n"
         "\"../HTML Files/LIST_NAME.html\" and, for every molecule of files.txt, a viewer page and\n"
         "a coordinate file in \"../HTML Files/data_molecules/\". The data sets (NAME.kvi) are read\n"
         "from DATASET_FOLDER. A three-letter extension of LIST_NAME is dropped.\n"
         "\n"
         "  -h, --help   print this text\n"
         "  --version    print the version\n";
}

}  // namespace molsite
