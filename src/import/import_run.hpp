// The import run: the command line of molsite-import, and turning every structure of the given
// structure files into a data set, with a record in the molecule list when one is named.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace molsite {

struct ImportOptions {
  std::filesystem::path dataset_folder = "data_sets";
  std::optional<std::filesystem::path> list;  ///< the files.txt to append records to
  std::string keywords;                       ///< the keyword line of every data set
  bool force = false;                         ///< replace existing data sets
  std::vector<std::filesystem::path> files;
};

/// What the command line asks for.
struct ImportCommand {
  enum class Action { import, help, version, usage_error };
  Action action = Action::import;
  ImportOptions options;
  std::string error;  ///< for usage_error: what is wrong
};

/// Reads the arguments (without the program name):
///   [--into DATASET_FOLDER] [--list FILES_TXT] [--keywords TEXT] [--force] [--] FILE...
/// Options also take the form --into=DATASET_FOLDER; "--" ends the options.
ImportCommand read_import_command_line(const std::vector<std::string>& args);

/// The usage text.
std::string import_usage();

/// Imports every structure of every file: one data set each (an existing one is kept unless
/// options.force), a record in options.list for each data set written or kept that the list
/// does not hold yet, one line per data set written on `out`, warnings and faults one line each on
/// `err`. Every data set and the list are put in place complete (written under a temporary name
/// and renamed); the list is written once, at the end, also when the import ends early. SIGINT
/// and SIGTERM are held back meanwhile and end the import between two data sets. Returns the exit
/// status: 0 when every file was read; 1 when a file could not be read, a structure holds an
/// element molsite does not know, a file could not be written, or the list cannot take records
/// (then nothing is imported); 130 or 143 after SIGINT or SIGTERM.
int run_import(const ImportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace molsite
