// The command line of a run: the name of the molecule list (which names the index page and
// switches the interaction-list and transition-list modes) and the folder of the data sets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace molsite {

enum class Request {
  make_site,  ///< build the site of the named list
  help,       ///< print the usage
  version,    ///< print the version
};

struct CommandLine {
  Request request = Request::make_site;
  bool has_list_name = false;     ///< false when no argument was given
  std::string list_name;          ///< trimmed, without a three-letter extension
  std::string dataset_folder;     ///< trimmed; empty when absent
  bool interaction_list = false;  ///< the name as written contains "Interm" (exact case)
  bool transition_list = false;   ///< the upper-cased name contains "TRANSITION"
};

/// Reads the arguments that follow the program name.
CommandLine read_command_line(const std::vector<std::string>& args);

/// The list name without a three-letter extension: a name of four or more characters whose
/// fourth character from the end is "." is cut before that point ("gas.txt" becomes "gas").
std::string_view without_extension(std::string_view name);

/// The text printed for --help.
std::string_view usage_text();

}  // namespace molsite
