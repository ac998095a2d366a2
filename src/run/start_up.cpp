#include "run/start_up.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "common/memory_streams.hpp"
#include "common/run_ended.hpp"
#include "common/web_text.hpp"
#include "run/rebuild.hpp"
#include "site/collection.hpp"
#include "site/control_file.hpp"
#include "site/message_line.hpp"

namespace molsite {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view control_file_name = "files.txt";

// Reads files.txt into the site's lists, and gives the lines of its records that are likely
// mistakes. Every fault of the control file ends the run here, before anything is written.
std::vector<RecordWarning> read_site(Console& console, SiteList& site, std::string& text) {
  Input input = read_regular_file(std::string(control_file_name), text);
  if (input.status == InputStatus::missing) end_run(console, " File 'files.txt' does not exist");
  if (input.status != InputStatus::read)
    fail(console, "cannot read 'files.txt': " + input_failure_reason(input));
  MemoryInput control(text);
  std::vector<RecordWarning> warnings;
  ControlFileStatus status = read_control_file(control, site, &warnings);
  if (status != ControlFileStatus::ok) end_run(console, fault_text(status));
  return warnings;
}

// Reads collection.toml, when the working folder has one, into the site's collection, and gives
// its warnings. A fault of the file ends the run here, before anything is written.
std::vector<std::string> read_collection_file(Console& console, SiteList& site,
                                              std::optional<std::string>& text) {
  const std::string path(collection_file_name);
  std::string read;
  const Input input = read_regular_file(path, read);
  if (input.status == InputStatus::missing) return {};
  if (input.status != InputStatus::read)
    fail(console, "cannot read '" + path + "': " + input_failure_reason(input));
  CollectionReading reading = read_collection(read);
  if (reading.fault) fail(console, *reading.fault);
  // The citations need a title: the list's name stands in for one that the file does not give.
  if (!reading.collection.title) reading.collection.title = site.list_name;
  site.collection = std::move(reading.collection);
  text = std::move(read);
  return std::move(reading.warnings);
}

void warn_of_records(std::ostream& err, const std::vector<RecordWarning>& warnings) {
  for (const RecordWarning& warning : warnings)
    write_message_line(err, warning_text(warning));
}

void check_dataset_folder(Console& console, const std::string& folder) {
  std::error_code error;
  fs::file_status status = fs::status(folder, error);
  if (status.type() == fs::file_type::not_found)
    fail(console, "data-set folder '" + shown(folder) + "' not found");
  if (error) fail(console, "cannot read the data-set folder '" + shown(folder) + "': " + error.message());
  if (!fs::is_directory(status)) fail(console, "data-set folder '" + shown(folder) + "' is not a folder");
}

// A page's file is named by the bytes of its data-set name, and a browser asks for the name it
// reads in the link, as UTF-8: a name in another encoding (a Latin-1 "\xC4thanol") names a file
// that no link finds. One line for the list, naming the first such molecule.
void warn_of_names_not_utf8(std::ostream& err, const MoleculeTable& table) {
  int first = 0;
  int others = 0;
  for (int i = 1; i <= table.count(); ++i) {
    const std::string& name = table.slot(i).dataset_name;
    if (valid_utf8(name) == name) continue;
    if (first == 0)
      first = i;
    else
      ++others;
  }
  if (first == 0) return;
  const std::string named =
      "molecule " + std::to_string(first) + " ('" + shown(valid_utf8(table.slot(first).dataset_name)) + "')";
  if (others == 0)
    write_message_line(
        err, "the data-set name of ", named,
        " is not UTF-8: a browser cannot follow the links to its page; write 'files.txt' in UTF-8");
  else
    write_message_line(err, "the data-set names of ", named, " and ", others, " more",
                       " are not UTF-8: a browser cannot follow the links to their pages; write 'files.txt' "
                       "in UTF-8");
}

// Warns of names cut to their field and of molecules whose files would overwrite each other's.
// Tells which molecules share a file with another one.
std::vector<bool> check_names(std::ostream& err, const MoleculeTable& table) {
  std::vector<bool> shares_files(static_cast<std::size_t>(table.count()), false);
  std::map<std::string, int> page_owner;
  std::map<std::string, int> coordinate_owner;
  for (int i = 1; i <= table.count(); ++i) {
    const Molecule& molecule = table.slot(i);
    if (molecule.name_cut)
      write_message_line(err, "the data-set name of molecule ", i, " is longer than 120 characters; cut to '",
                         shown(molecule.dataset_name), "'");
    if (molecule.page_stem_cut)
      write_message_line(err, "the page name of molecule ", i, " is longer than 240 characters; cut to '",
                         shown(molecule.page_stem), "'");

    // The same data set listed twice writes the same files on purpose; different names that
    // end up with one page or one coordinate file are a mistake that shows one molecule twice.
    auto clash = [&](std::map<std::string, int>& owner, const std::string& file) {
      auto [at, first] = owner.try_emplace(file, i);
      if (first) return false;
      shares_files[static_cast<std::size_t>(at->second - 1)] = true;
      shares_files[static_cast<std::size_t>(i - 1)] = true;
      const Molecule& earlier = table.slot(at->second);
      if (earlier.dataset_name == molecule.dataset_name) return false;
      write_message_line(err, "molecules ", at->second, " ('", shown(earlier.dataset_name), "') and ", i,
                         " ('", shown(molecule.dataset_name), "') share the file '", shown(file),
                         "'; the later one replaces the earlier");
      return true;
    };
    std::string coordinates = molecule_file_name(molecule, MoleculeFile::coordinates);
    if (!clash(page_owner, molecule_file_name(molecule, MoleculeFile::page)))
      clash(coordinate_owner, coordinates);
    else
      coordinate_owner.try_emplace(std::move(coordinates), i);
  }
  warn_of_names_not_utf8(err, table);
  return shares_files;
}

// Creates the output folders; tells whether the page folder is new (no page can be in place).
bool create_page_folder(Console& console) {
  std::error_code error;
  bool created = fs::create_directories(fs::path(page_folder), error);
  if (!error) return created;
  const std::string line = "             Folder \"" + std::string(page_folder) + "\" does not exist";
  console.out << "\n\n\n" << line << "\n\n\n\n";
  console.out.flush();
  throw RunEnded(1, line);
}

// A list none of whose data sets is in the folder given was run with the wrong folder: building
// it would list every molecule as empty and replace every coordinate file by an empty one. The
// run ends before anything is written. A list where only some are missing is built.
void check_datasets_found(Console& console, const SiteList& site) {
  std::set<std::string> looked_for;
  for (int i = 1; i <= site.table.count(); ++i) {
    std::string path = dataset_path(site, site.table.slot(i));
    const int fd = open_to_read(path);
    if (fd >= 0) {
      struct stat status {};
      const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
      ::close(fd);
      if (regular) return;
    } else if (const int error = errno; input_status_of(error) == InputStatus::failed) {
      // The system could not open it (too many files open, say): that tells nothing of the folder.
      fail(console, "cannot read '" + shown(path) + "': " + std::strerror(error));
    }
    looked_for.insert(std::move(path));
  }
  if (looked_for.empty()) return;
  fail(console, "no data set of the list can be read in the data-set folder '" + shown(site.dataset_folder) +
                    "' (" + std::to_string(looked_for.size()) + " looked for); nothing was written");
}

// Takes the lock on the site, so that two runs never write it at the same time: a second run
// waits for the first to end (or, without waiting, ends at once). Where the site cannot be
// locked, the run goes on and says so.
FolderLock lock_site(Console& console, bool wait) {
  const std::string folder(site_folder);
  FolderLock lock;
  FolderLock::Result result = lock.take(folder, false);
  if (result == FolderLock::Result::busy) {
    if (!wait)
      fail(console, "another run is writing the site '" + folder + "'; not waiting for it (--no-wait)");
    write_message_line(console.err, "another run is writing the site '", folder, "'; waiting for it to end");
    console.err.flush();
    result = lock.take(folder, true);
  }
  if (result == FolderLock::Result::failed)
    write_message_line(console.err, "cannot lock the site '", folder, "': ", std::strerror(lock.error()),
                       "; a run at the same time could mix its files with this one's");
  return lock;
}

}  // namespace

void check_report_path(Console& console, const std::string& path, const std::string& list_name) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return;
  if (!S_ISREG(status.st_mode))
    fail(console, "cannot write the report '" + shown(path) + "': not a regular file");
  // A slip of the command line ("--report files.txt") must not replace what the run reads.
  std::error_code error;
  for (const std::string& input :
       {std::string(control_file_name), std::string(collection_file_name), build_record_path(list_name)})
    if (fs::equivalent(path, input, error))
      fail(console, "cannot write the report '" + shown(path) + "': it is the run's own '" + input + "'");
  if (path.ends_with(".kvi"))
    fail(console, "cannot write the report '" + shown(path) + "': it is a data set");
}

StartedSite start_up(CommandLine& command, Console& console) {
  StartedSite started;
  SiteList& site = started.list;
  site.list_name = std::move(command.list_name);
  site.dataset_folder = std::move(command.dataset_folder);
  site.interaction_list = command.interaction_list;
  site.transition_list = command.transition_list;
  site.with_archive = command.options.archive;
  const std::vector<RecordWarning> warnings = read_site(console, site, started.control_text);
  if (!site.with_archive) std::string().swap(started.control_text);  // only the archive holds it
  const std::vector<std::string> collection_warnings =
      read_collection_file(console, site, started.collection_text);
  check_dataset_folder(console, site.dataset_folder);
  check_datasets_found(console, site);
  warn_of_records(console.err, warnings);
  for (const std::string& warning : collection_warnings)
    write_message_line(console.err, warning);
  started.shares_files = check_names(console.err, site.table);
  started.first_build = create_page_folder(console);
  started.lock = lock_site(console, command.options.wait);
  return started;
}

}  // namespace molsite
