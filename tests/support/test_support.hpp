// Helpers shared by the tests: temporary working folders, running the built program, and
// reading what it wrote.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace molsite::testing {

/// Path of the built molsite program.
std::filesystem::path molsite_exe();
/// The source tree (for fixtures under tests/fixtures and examples/).
std::filesystem::path source_dir();

/// A fresh temporary folder holding a working folder "work/"; the site is written beside it to
/// "HTML Files/". Removed when the object goes.
class TempSite {
 public:
  TempSite();
  ~TempSite();
  TempSite(const TempSite&) = delete;
  TempSite& operator=(const TempSite&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path work() const { return root_ / "work"; }
  std::filesystem::path html() const { return root_ / "HTML Files"; }
  std::filesystem::path pages() const { return root_ / "HTML Files" / "data_molecules"; }

  /// Writes a file below the working folder (folders created as needed).
  void write(const std::filesystem::path& relative, const std::string& text) const;

 private:
  std::filesystem::path root_;
};

struct RunResult {
  int exit_status = -1;    ///< -1 when the program did not exit by itself
  int killed_by = 0;       ///< the signal that ended it, if one did
  bool timed_out = false;  ///< it ran past its time limit and was killed
  std::string out;         ///< standard output
  std::string err;         ///< standard error
};

/// A program started in a folder (standard input from /dev/null, its output kept in temporary
/// files, no other descriptor open), for tests that act on it while it runs. Killed when it
/// goes, if still running.
/// Where a started program's standard error goes.
enum class ErrorStream {
  file,         ///< a file that the test reads
  reader_gone,  ///< a pipe whose reading end is closed before the program starts
  closed,       ///< no descriptor at all
};

struct ChildOptions {
  ErrorStream err = ErrorStream::file;
  rlim_t address_space = 0;  ///< the limit of the program's address space; 0: none
  rlim_t open_files = 0;     ///< the limit of the program's open files (ulimit -n); 0: none
};

class Child {
 public:
  Child(const std::filesystem::path& program, const std::filesystem::path& folder,
        const std::vector<std::string>& args, ChildOptions options = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  /// Sends a signal to the running program.
  void signal(int number);
  /// What the running program has written on standard error so far.
  std::string err_so_far() const;
  /// Waits for its end; after `limit` it is killed, so a program that hangs fails its test.
  RunResult wait(std::chrono::seconds limit = std::chrono::seconds(300));

 private:
  pid_t pid_ = -1;
  std::filesystem::path out_file_;
  std::filesystem::path err_file_;
};

/// Runs `program` with `args` in `folder` to its end.
RunResult run_program(const std::filesystem::path& program, const std::filesystem::path& folder,
                      const std::vector<std::string>& args);

/// Runs molsite with `args` in `folder` to its end. In a build without the viewer kit, the line
/// that says no viewer was written is taken out of standard error.
RunResult run_molsite(const std::filesystem::path& folder, const std::vector<std::string>& args);

/// The data set of a water molecule (formula H2O) with `title` on its title line; `oh` is the
/// length of its first O-H bond in Å, for a data set changed without changing its formula.
std::string water(std::string_view title = "Water", std::string_view oh = "0.96");

/// The whole content of a file, bytes as they are; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);
/// The lines of a text file (without line ends); empty when it cannot be read.
std::vector<std::string> read_lines(const std::filesystem::path& file);
/// The lines of a text.
std::vector<std::string> split_lines(const std::string& text);

/// The names of the entries of a folder, sorted; empty when the folder does not exist.
std::vector<std::string> file_names(const std::filesystem::path& folder);

/// A file as it stands: its bytes, which file it is, and when its content and its status last
/// changed, so that a file replaced by the same bytes, or touched, differs.
struct FileState {
  std::string content;
  ino_t inode = 0;
  long long modified_ns = 0;
  long long changed_ns = 0;
  bool operator==(const FileState&) const = default;
};

/// Every regular file below `folder` (its path relative to `folder` -> its state); symbolic links
/// are not followed. Empty when the folder does not exist.
std::map<std::string, FileState> files_below(const std::filesystem::path& folder);

/// True for the index page's date line: " Date:" and the local time in its 24-character form,
/// "Tue Dec 15 21:20:00 2026" (day of the month right-aligned).
bool is_date_line(const std::string& line);

}  // namespace molsite::testing
