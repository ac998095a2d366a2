// The run driver: start-up checks, the control file, the index page and the molecule loop that
// writes each molecule's viewer page, data-set listing and coordinate file.
#include "site/run.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "common/run_ended.hpp"
#include "geometry/geometry.hpp"
#include "geometry/workspace.hpp"
#include "install_paths.hpp"
#include "site/command_line.hpp"
#include "site/control_file.hpp"
#include "site/dataset_listing.hpp"
#include "site/index_page.hpp"
#include "site/viewer_page.hpp"

namespace molsite {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view site_folder = "../HTML Files/";
constexpr std::string_view page_folder = "../HTML Files/data_molecules/";
constexpr std::string_view control_file_name = "files.txt";
constexpr int folder_pause_seconds = 60;
constexpr int argument_pause_seconds = 1000;

// Writes a console message (one blank, then the text), waits when asked, and ends the run.
[[noreturn]] void end_run(Console& console, std::string_view text, int pause_seconds = 0) {
  console.out << ' ' << text << '\n';
  console.out.flush();
  if (pause_seconds > 0 && console.pause) console.pause(pause_seconds);
  throw RunEnded(1);
}

// Reports a file that cannot be opened, read or written, and ends the run.
[[noreturn]] void file_failure(Console& console, std::string_view action, const std::string& path,
                               int error) {
  console.err << "molsite: cannot " << action << " '" << path
              << "': " << (error != 0 ? std::strerror(error) : "input/output error") << '\n';
  console.err.flush();
  throw RunEnded(1);
}

void open_for_writing(std::ofstream& file, const std::string& path, Console& console) {
  errno = 0;
  file.open(path, std::ios::out | std::ios::trunc);
  if (!file.is_open()) file_failure(console, "create", path, errno);
}

// Called after each stage of writing, so that errno still tells why a buffered write failed.
void check_written(const std::ofstream& file, const std::string& path, Console& console) {
  if (!file) file_failure(console, "write", path, errno);
}

void close_written(std::ofstream& file, const std::string& path, Console& console) {
  errno = 0;
  file.close();
  check_written(file, path, console);
}

void create_page_folder(Console& console) {
  std::error_code error;
  fs::create_directories(fs::path(page_folder), error);
  if (!error) return;
  console.out << "\n\n\n"
              << "             Folder \"" << page_folder << "\" does not exist\n"
              << "\n\n\n";
  console.out.flush();
  if (console.pause) console.pause(folder_pause_seconds);
  throw RunEnded(1);
}

// The files of one molecule and their names, reused from molecule to molecule.
struct MoleculeFiles {
  std::string page_path;
  std::string notes_path;
  std::string dataset_path;
  std::string coordinate_path;
};

// Opens the notes file of a molecule when there is one; null otherwise.
std::istream* open_notes(std::ifstream& notes, const std::string& path, Console& console) {
  std::error_code error;
  if (!fs::is_regular_file(fs::status(path, error))) return nullptr;
  errno = 0;
  notes.open(path);
  if (!notes.is_open()) file_failure(console, "read", path, errno);
  return &notes;
}

// Opens the data set of a molecule. A missing data set is not created: it reads as empty.
std::istream& open_dataset(std::ifstream& dataset, std::istringstream& empty, const std::string& path,
                           Console& console) {
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) {
    console.err << "molsite: data set '" << path << "' not found; listed as empty\n";
    return empty;
  }
  if (fs::is_directory(status)) file_failure(console, "read", path, EISDIR);
  errno = 0;
  dataset.open(path);
  if (!dataset.is_open()) file_failure(console, "read", path, errno);
  return dataset;
}

// Writes the viewer page of molecule i, with its data-set listing, and its coordinate file.
void write_molecule(const SiteList& site, int i, Geometry& geometry, MoleculeFiles& files, Console& console) {
  const Molecule& molecule = site.table.slot(i);
  files.page_path.assign(page_folder).append(molecule.page_stem).append("_jmol.html");
  files.notes_path.assign(notes_stem(molecule.dataset_name)).append(".txt");
  files.dataset_path.assign(site.dataset_folder).append("/").append(molecule.dataset_name).append(".kvi");
  files.coordinate_path.assign(page_folder).append(coordinate_stem(molecule.page_stem)).append(".xyz");

  std::ofstream page;
  open_for_writing(page, files.page_path, console);
  std::ifstream notes_file;
  std::istream* notes = open_notes(notes_file, files.notes_path, console);
  write_viewer_opening(page, site, i, notes);
  check_written(page, files.page_path, console);

  std::ifstream dataset_file;
  std::istringstream empty_dataset;
  std::istream& dataset = open_dataset(dataset_file, empty_dataset, files.dataset_path, console);
  write_viewer_neighbours(page, site, i);
  check_written(page, files.page_path, console);

  std::ofstream coordinates;
  open_for_writing(coordinates, files.coordinate_path, console);
  // A fresh workspace for every molecule: its keywords, work text and fault record start empty,
  // so nothing of an earlier molecule's files or faults reaches this one.
  Workspace ws{
      .geometry = geometry, .dataset = dataset, .listing = page, .errors = console.err, .scratch_text = {}};
  write_dataset_listing(ws, coordinates);
  check_written(page, files.page_path, console);
  close_written(coordinates, files.coordinate_path, console);
  write_viewer_closing(page);
  close_written(page, files.page_path, console);
}

}  // namespace

void pause_if_interactive(int seconds) {
  if (::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1) {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
  }
}

int run(const std::vector<std::string>& args, Console& console) {
  CommandLine command = read_command_line(args);
  if (command.request == Request::help) {
    console.out << usage_text();
    return 0;
  }
  if (command.request == Request::version) {
    console.out << "molsite " << molsite_version << '\n';
    return 0;
  }

  create_page_folder(console);
  if (!command.has_list_name)
    end_run(console, "Needs argument = name of list of molecules", argument_pause_seconds);
  std::error_code error;
  if (!fs::exists(fs::path(control_file_name), error)) end_run(console, " File 'files.txt' does not exist");

  SiteList site;
  site.list_name = std::move(command.list_name);
  site.dataset_folder = std::move(command.dataset_folder);
  site.interaction_list = command.interaction_list;
  site.transition_list = command.transition_list;

  std::ifstream control;
  errno = 0;
  control.open(std::string(control_file_name));
  if (!control.is_open()) file_failure(console, "read", std::string(control_file_name), errno);
  std::string index_path = std::string(site_folder) + site.list_name + ".html";
  std::ofstream index;
  open_for_writing(index, index_path, console);
  write_index_opening(index, current_date_text());

  ControlFileStatus status = read_control_file(control, index, site);
  check_written(index, index_path, console);
  if (status != ControlFileStatus::ok) end_run(console, fault_text(status));

  Geometry geometry(default_atom_capacity);
  MoleculeFiles files;
  for (int i = 1; i <= site.table.count(); ++i) {
    write_index_row(index, site.table.slot(i), i);
    check_written(index, index_path, console);
    write_molecule(site, i, geometry, files, console);
  }
  write_index_closing(index);
  close_written(index, index_path, console);
  return 0;
}

}  // namespace molsite
