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

/// How an import ended.
struct ImportEnd {
  int exit_status = 0;
  /// An interrupt came while Open Babel was reading a file: that reading goes on in a thread of
  /// its own, so the process must end at once (std::_Exit), without destroying the data that
  /// thread may still use.
  bool reading_left_running = false;
};

/// Imports every structure of every file: one data set each (an existing one is kept unless
/// options.force), a record in options.list for each data set written or kept that the list
/// does not hold yet, one line per data set written on `out`, warnings and faults one line each on
/// `err` (control characters of names escaped). Every data set and the list are put in place
/// complete (written under a temporary name and renamed); the list is written once, at the end,
/// also when the import ends early. SIGINT and SIGTERM are held back meanwhile: one that comes
/// while a file is read ends the import at once, one that comes while data sets are written ends
/// it after the data set being written. The exit status is 0 when every file was read; 1 when a
/// file could not be read, a structure has more atoms than molsite reads or an element molsite
/// does not know, a file could not be written, or the list cannot take records (then nothing is
/// imported); 130 or 143 after SIGINT or SIGTERM.
ImportEnd run_import(const ImportOptions& options, std::ostream& out, std::ostream& err);

}  // namespace molsite
