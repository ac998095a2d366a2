// The run driver: the start-up checks and the site's lock, the molecule loop that builds each
// molecule's files in memory (viewer page with its data-set listing, coordinate file, and the
// coordinate script and thumbnail when asked for), the hand-over of every finished file to the
// writer thread, which puts it in place, and, once the site is complete, the catalogue, the index
// page and the viewer kit.
#include "run/run.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <system_error>
#include <thread>

#include "common/files.hpp"
#include "common/interrupts.hpp"
#include "common/manual_address.hpp"
#include "common/memory_streams.hpp"
#include "common/run_ended.hpp"
#include "common/text.hpp"
#include "dataset/reader.hpp"
#include "geometry/formula.hpp"
#include "geometry/geometry.hpp"
#include "geometry/workspace.hpp"
#include "install_paths.hpp"
#include "run/build_record.hpp"
#include "run/command_line.hpp"
#include "run/datasets_ahead.hpp"
#include "run/molecule_builders.hpp"
#include "run/rebuild.hpp"
#include "run/site_writer.hpp"
#include "run/viewer_kit_placement.hpp"
#include "site/catalogue.hpp"
#include "site/catalogue_json.hpp"
#include "site/catalogue_page.hpp"
#include "site/control_file.hpp"
#include "site/coordinate_script.hpp"
#include "site/dataset_listing.hpp"
#include "site/index_page.hpp"
#include "site/message_line.hpp"
#include "site/thumbnail.hpp"
#include "site/viewer_page.hpp"

namespace molsite {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view control_file_name = "files.txt";

// Writes a console message (one blank, then the text) and ends the run.
[[noreturn]] void end_run(Console& console, std::string_view text) {
  console.out << ' ' << text << '\n';
  console.out.flush();
  throw RunEnded(1);
}

// Writes one line of molsite's own on standard error and ends the run.
[[noreturn]] void fail(Console& console, std::string_view text) {
  console.out.flush();
  write_message_line(console.err, text);
  console.err.flush();
  throw RunEnded(1);
}

// Reads files.txt into the site's lists, and gives the lines of its records that are likely
// mistakes. Every fault of the control file ends the run here, before anything is written.
std::vector<RecordWarning> read_site(Console& console, SiteList& site) {
  std::string text;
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
  return shares_files;
}

// Creates the output folders; tells whether the page folder is new (no page can be in place).
bool create_page_folder(Console& console) {
  std::error_code error;
  bool created = fs::create_directories(fs::path(page_folder), error);
  if (!error) return created;
  console.out << "\n\n\n"
              << "             Folder \"" << page_folder << "\" does not exist\n"
              << "\n\n\n";
  console.out.flush();
  throw RunEnded(1);
}

// A site whose start-up checks passed and whose folders are there.
struct StartedSite {
  SiteList list;
  std::vector<bool> shares_files;  // molecule i at i - 1: its page or coordinate file is another's too
  bool first_build;                // the page folder was created by this run
  FolderLock lock;                 // held on the site folder until the run ends
};

// Where each of a molecule's files is in its step, which puts them in place in this order: the
// coordinate file first, then the files made from it, the viewer page last.
struct MoleculeFiles {
  static constexpr std::size_t absent = static_cast<std::size_t>(-1);
  std::size_t coordinates = 0;
  std::size_t coordinate_script = absent;  // with --offline
  std::size_t page = 1;
  std::size_t count = 2;

  static MoleculeFiles of(const RunOptions& options) {
    MoleculeFiles files;
    std::size_t next = 0;
    files.coordinates = next++;
    if (options.offline) files.coordinate_script = next++;
    files.page = next++;
    files.count = next;
    return files;
  }
};

// What every molecule's pages are built from, besides its own files, and the records of the
// last build and of this one.
struct SitePages {
  const SiteList& site;
  const RunOptions& options;
  std::string manual_address;
  const std::vector<bool>& shares_files;
  std::uint64_t site_inputs;  // fingerprint of all the above and the program; 0: no record kept
  MoleculeFiles files;
  const BuildRecord& last_build;
  BuildRecord& this_build;        // each builder keeps the records of its own molecules
  DatasetsAhead& datasets_ahead;  // each builder takes its molecule's data set
};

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

// Removes the temporary files that runs killed while writing left in the folders a run writes:
// the site's two folders, the working folder, where the build record is kept, and the viewer kit.
void clear_away_litter(const RunOptions& options) {
  for (std::string_view folder : {site_folder, page_folder, std::string_view(".")})
    remove_stale_temporaries(std::string(folder));
  if (options.viewer) remove_stale_temporaries(viewer_kit_folder);
}

std::string_view plural(int n, std::string_view one, std::string_view more) {
  return n == 1 ? one : more;
}

// The line that names a molecule's geometry faults, and the formula check of a geometry read
// without fault.
void report_geometry(const SitePages& pages, Tally& tally, std::ostream& messages, int i,
                     const std::string& dataset_path, const Workspace& ws, const ListedGeometry& listed) {
  const Molecule& molecule = pages.site.table.slot(i);
  std::span<const GeometryFault> faults = ws.faults.faults();
  if (faults.empty() && listed.outcome == ReadOutcome::geometry) {
    std::span<const int> elements(ws.geometry.atomic_numbers.begin(),
                                  static_cast<std::size_t>(listed.atoms_read));
    if (std::optional<std::string> mismatch = formula_mismatch(molecule.formula, elements))
      write_message_line(messages, "molecule ", i, " (", shown(trimmed(molecule.species)), "): ", *mismatch);
    return;
  }
  ++tally.with_faults;
  if (pages.options.quiet) return;
  std::string described;
  std::string_view separator;
  if (listed.outcome != ReadOutcome::geometry) {
    described = describe(listed.outcome);
    separator = "; ";
  }
  for (GeometryFault fault : faults) {
    described.append(separator).append(describe(fault));
    separator = "; ";
  }
  write_message_line(messages, "molecule ", i, " (", shown(trimmed(molecule.species)), ", data set '",
                     shown(dataset_path), "'): ", described);
}

// Lays out molecule i's files in the order they are put in place: the files the page loads
// first (the coordinate file, its coordinate script with --offline, then its thumbnail when there
// is one), the page last.
void lay_out_files(const SitePages& pages, const Molecule& molecule, Step& step, bool thumbnail) {
  step.files.resize(pages.files.count + (thumbnail ? 1 : 0));
  OutputFile& coordinates = step.files[pages.files.coordinates];
  OutputFile& page = step.files.back();
  coordinates.path = molecule_file_path(molecule, MoleculeFile::coordinates);
  page.path = molecule_file_path(molecule, MoleculeFile::page);
  if (pages.files.coordinate_script != MoleculeFiles::absent)
    step.files[pages.files.coordinate_script].path =
        molecule_file_path(molecule, MoleculeFile::coordinate_script);
  if (thumbnail)
    step.files[step.files.size() - 2].path = molecule_file_path(molecule, MoleculeFile::thumbnail);
  for (OutputFile& file : step.files)
    file.in_place = false;
}

// Draws the thumbnail of the geometry just listed into the step's thumbnail file, or drops
// that file from the step when there is nothing to draw. Tells whether it was drawn.
bool draw_thumbnail(const SitePages& pages, const Molecule& molecule, const Workspace& ws,
                    const ListedGeometry& listed, Step& step) {
  if (step.files.size() <= pages.files.count) return false;
  OutputFile& thumbnail = step.files[step.files.size() - 2];
  const std::vector<DrawnAtom> atoms =
      atoms_to_draw(ws.geometry, listed.atoms_read, ws.faults.contains(GeometryFault::coincident_atoms));
  if (listed.outcome != ReadOutcome::geometry || atoms.empty()) {
    step.files.erase(step.files.end() - 2);
    return false;
  }
  StringOutput picture(thumbnail.content);
  write_thumbnail(picture, atoms, trimmed(molecule.species));
  return true;
}

// Builds the viewer page, the coordinate file and the thumbnail of molecule i into the step,
// with the messages that go with them and the molecule's summary. Throws RunEnded when a fault
// in the geometry ends the run: the page then holds what was written up to the fault's report,
// the coordinate file is empty, and there is no thumbnail.
void write_molecule(const SitePages& pages, MoleculeWork& work, int i, Step& step, Tally& tally) {
  const SiteList& site = pages.site;
  const Molecule& molecule = site.table.slot(i);
  step.molecule = i;

  // Notes and data set are read only when they are regular files; anything else is reported
  // and the page goes on as for a missing file.
  const std::string notes_file = notes_path(molecule);
  Input notes = read_regular_file(notes_file, work.notes_text);
  const std::string dataset_file = dataset_path(site, molecule);
  Input dataset = read_regular_file(dataset_file, work.dataset_text, pages.datasets_ahead.take(i));

  // Unchanged since the last build: nothing to convert or write. The last build tells whether
  // the molecule has a thumbnail; a new one has one unless its geometry turns out to give none.
  const std::uint64_t inputs =
      recorded_inputs(site, pages.site_inputs, pages.shares_files[static_cast<std::size_t>(i - 1)], i,
                      {notes, work.notes_text, dataset, work.dataset_text});
  const MoleculeRecord* recorded = pages.last_build.find(i, inputs);
  lay_out_files(
      pages, molecule, step,
      pages.options.catalogue && (recorded == nullptr || recorded->files.size() > pages.files.count));
  if (const MoleculeRecord* last =
          take_from_record(pages.last_build, pages.this_build, i, inputs, step, work.file_text)) {
    ++tally.molecules;
    tally.with_faults += last->with_faults ? 1 : 0;
    tally.datasets_not_read += last->dataset_missing ? 1 : 0;
    step.summary = last->summary;
    return;
  }

  // The thumbnail, if any, comes after these and is dropped from the step only once the page is
  // done, so that they stay where they are.
  OutputFile& coordinates = step.files[pages.files.coordinates];
  OutputFile* script = pages.files.coordinate_script == MoleculeFiles::absent
                           ? nullptr
                           : &step.files[pages.files.coordinate_script];
  StringOutput messages(step.messages);
  StringOutput page_text(step.files.back().content);
  StringOutput coordinate_text(coordinates.content);
  if (notes.status != InputStatus::read && notes.status != InputStatus::missing)
    write_message_line(messages, "notes file '", shown(notes_file),
                       "' left out: ", input_failure_reason(notes));
  std::optional<MemoryInput> notes_stream;
  if (notes.status == InputStatus::read) notes_stream.emplace(work.notes_text);
  write_viewer_opening(page_text, site, i, notes_stream ? &*notes_stream : nullptr);

  if (dataset.status != InputStatus::read) {
    ++tally.datasets_not_read;
    write_message_line(messages, "data set '", shown(dataset_file), "' ",
                       dataset.status == InputStatus::missing
                           ? "not found"
                           : "cannot be read: " + input_failure_reason(dataset),
                       "; listed as empty");
  }
  MemoryInput dataset_stream(work.dataset_text);
  write_viewer_neighbours(page_text, site, i);

  // A fresh workspace for every molecule: its keywords, work text and fault record start empty,
  // so nothing of an earlier molecule's files or faults reaches this one.
  Workspace ws{.geometry = work.geometry,
               .dataset = dataset_stream,
               .listing = page_text,
               .errors = messages,
               .scratch_text = {},
               .manual_address = pages.manual_address};
  // The coordinate script hands the viewer the coordinate file as the page loads it.
  auto write_script = [&] {
    if (script == nullptr) return;
    StringOutput script_text(script->content);
    write_coordinate_script(script_text, molecule_file_name(molecule, MoleculeFile::coordinates),
                            coordinates.content);
  };
  const ListedGeometry listed = write_dataset_listing(ws, coordinate_text);
  if (listed.ends_run) {
    // The geometry block held a geometry, whose fault ends the run.
    write_script();
    if (step.files.size() > pages.files.count) step.files.erase(step.files.end() - 2);
    report_geometry(pages, tally, messages, i, dataset_file, ws, listed);
    throw RunEnded(1);
  }
  write_script();
  write_viewer_closing(page_text);
  const bool dataset_read = dataset.status == InputStatus::read;
  if (dataset_read) report_geometry(pages, tally, messages, i, dataset_file, ws, listed);
  const bool drawn = draw_thumbnail(pages, molecule, ws, listed, step);
  const std::span<const int> elements(ws.geometry.atomic_numbers.begin(),
                                      static_cast<std::size_t>(listed.atoms_read));
  step.summary = summarize(dataset_read, listed.outcome, ws.faults.faults(), elements, drawn).text();
  ++tally.molecules;
  if (inputs != 0)
    pages.this_build.keep(
        i, record_of(inputs, step, step.summary, tally.with_faults > 0, tally.datasets_not_read > 0));
}

// Threads that build molecules: one per processor (the writer thread mostly waits for the file
// system), at most four.
std::size_t builder_threads() {
  unsigned processors = std::thread::hardware_concurrency();
  return processors < 1 ? 1 : processors > 4 ? 4 : processors;
}

// Molecules built ahead of the one handed over to the writer.
constexpr std::size_t molecules_ahead = 32;

// Interrupts are looked for before every so many molecules: often enough that the run stops
// at once to a person, seldom enough that asking costs nothing.
constexpr int interrupt_check_interval = 16;

// The line that says why the index page was not replaced.
void report_index_kept(std::ostream& err, std::string_view why, const std::string& index_path) {
  std::error_code error;
  if (fs::exists(index_path, error))
    write_message_line(err, why, "; the index page '", shown(index_path),
                       "' of the run before is left as it was");
  else
    write_message_line(err, why, "; no index page was written");
  err.flush();
}

// Checks everything a run needs before anything is written: the control file, the data-set
// folder and that it holds the list's data sets; warns of likely mistakes in the records and of
// names; then creates the output folders and takes the lock on the site, waiting for another
// run to end. Ends the run on a fault.
StartedSite start_up(CommandLine& command, Console& console) {
  StartedSite started;
  SiteList& site = started.list;
  site.list_name = std::move(command.list_name);
  site.dataset_folder = std::move(command.dataset_folder);
  site.interaction_list = command.interaction_list;
  site.transition_list = command.transition_list;
  const std::vector<RecordWarning> warnings = read_site(console, site);
  check_dataset_folder(console, site.dataset_folder);
  check_datasets_found(console, site);
  warn_of_records(console.err, warnings);
  started.shares_files = check_names(console.err, site.table);
  started.first_build = create_page_folder(console);
  started.lock = lock_site(console, command.options.wait);
  return started;
}

// The catalogue page and the JSON catalogue of the site, as one step.
Step catalogue_step(const SiteList& site, std::span<const MoleculeSummary> summaries) {
  Step step;
  step.files.resize(2);
  step.files[0].path.assign(site_folder).append(catalogue_page_name(site.list_name));
  step.files[1].path.assign(site_folder).append(catalogue_data_name(site.list_name));
  StringOutput page(step.files[0].content);
  write_catalogue_page(page, site, summaries);
  StringOutput data(step.files[1].content);
  write_catalogue_json(data, site, summaries, molsite_version);
  return step;
}

void write_summary(std::ostream& err, int count, const Tally& tally, int unchanged_files) {
  const std::string unchanged =
      unchanged_files > 0 ? " (" + std::to_string(unchanged_files) +
                                std::string(plural(unchanged_files, " file", " files")) + " unchanged)"
                          : std::string();
  write_message_line(err, count, plural(count, " molecule, ", " molecules, "), tally.molecules,
                     plural(tally.molecules, " page written", " pages written"), unchanged, ", ",
                     tally.with_faults, " with geometry faults, ", tally.datasets_not_read,
                     plural(tally.datasets_not_read, " data set missing", " data sets missing"));
}

// Builds the pages of every molecule and the index page, and puts them in place. Molecules are
// built on worker threads and their files put in place by the writer thread, in list order;
// this thread hands the one to the other, writes the index page and watches for interrupts.
void build_site(const StartedSite& started, const RunOptions& options, Console& console) {
  const SiteList& site = started.list;
  const int count = site.table.count();
  const std::uint64_t program = program_identity();
  const std::string record_path = build_record_path(site.list_name);
  const BuildRecord last_build = load_build_record(record_path, program, count, started.first_build);
  BuildRecord this_build(program, count);
  std::string manual_address = installed_manual_address_here();
  const std::uint64_t inputs = site_inputs(site, options, manual_address, program);
  DatasetsAhead datasets_ahead(count, static_cast<int>(molecules_ahead),
                               [&site](int i) { return dataset_path(site, site.table.slot(i)); });
  const SitePages pages{.site = site,
                        .options = options,
                        .manual_address = std::move(manual_address),
                        .shares_files = started.shares_files,
                        .site_inputs = inputs,
                        .files = MoleculeFiles::of(options),
                        .last_build = last_build,
                        .this_build = this_build,
                        .datasets_ahead = datasets_ahead};

  // From here on an interrupt waits for the next molecule, and the run then ends cleanly. The
  // writer thread starts after the watch, and the builders' threads start with interrupts held
  // back, so that none of them takes an interrupt itself.
  InterruptWatch interrupts;
  // The stamps of a molecule's files go into this build's record once the files are in place.
  SiteWriter writer(console.err, SiteWriter::default_queue_length, [&this_build](const Step& step) {
    if (step.molecule > 0)
      for (std::size_t k = 0; k < step.files.size(); ++k)
        this_build.stamp(step.molecule, k, step.files[k].stamp);
  });
  // Made after the writer and the pages they use, the builders stop before either goes,
  // however the build ends.
  MoleculeBuilders builders(builder_threads(), count, molecules_ahead, writer,
                            [&pages](MoleculeWork& work, int i, Step& step, Tally& tally) {
                              write_molecule(pages, work, i, step, tally);
                            });
  Tally tally;

  const std::string index_path = index_page_path(site.list_name);
  Step index_step;
  index_step.files.emplace_back().path = index_path;
  StringOutput index(index_step.files[0].content);
  write_index_opening(index, current_date_text());
  write_index_head(index, site.index_head_lines);

  auto stop_if_interrupted = [&](int done) {
    if (int signal = interrupts.pending()) {
      writer.finish();
      report_index_kept(
          console.err,
          "interrupted after " + std::to_string(done) + " of " + std::to_string(count) + " molecules",
          index_path);
      throw RunEnded(interrupted_exit_status(signal));
    }
  };
  std::vector<MoleculeSummary> summaries;
  if (options.catalogue) summaries.resize(static_cast<std::size_t>(count));
  try {
    for (int i = 1; i <= count; ++i) {
      if (i % interrupt_check_interval == 1) stop_if_interrupted(i - 1);
      write_index_row(index, site.table.slot(i), i);
      BuiltMolecule built = builders.take(i);
      tally += built.tally;
      if (options.catalogue) {
        // A summary that cannot be read shows the molecule without what it would say.
        const std::optional<MoleculeSummary> summary = MoleculeSummary::from_text(built.step.summary);
        summaries[static_cast<std::size_t>(i - 1)] = summary.value_or(MoleculeSummary{});
        // A molecule that lost its geometry since an earlier run loses that run's thumbnail too,
        // which would otherwise show a molecule the site no longer has. Not where another
        // molecule's files have the same name: the writer may be putting that one's in place.
        if (summary && !summary->thumbnail && !built.failure &&
            !started.shares_files[static_cast<std::size_t>(i - 1)]) {
          std::error_code ignored;
          fs::remove(molecule_file_path(site.table.slot(i), MoleculeFile::thumbnail), ignored);
        }
      }
      if (built.failure) {
        // A fault that ends the run: the page with its report goes in place, then the run ends.
        try {
          std::rethrow_exception(built.failure);
        } catch (const RunEnded&) {
          writer.submit(std::move(built.step));
          writer.finish();
          report_index_kept(console.err, "the run ended at molecule " + std::to_string(i), index_path);
          throw;
        }
      }
      writer.submit(std::move(built.step));
    }
    write_index_closing(index);
    stop_if_interrupted(count);
    // The catalogue goes in place just before the index page that links it.
    if (options.catalogue) writer.submit(catalogue_step(site, summaries));
    writer.submit(std::move(index_step));
    writer.finish();
    // Every molecule's files were in place by now: a file whose stamp is older than the folder's
    // was not touched since, unless it changes stamp.
    this_build.set_folder(stamp_of(std::string(page_folder)));
    if (program != 0) save_build_record(record_path, this_build);
  } catch (const FileError& failure) {
    write_message_line(console.err, failure.what());
    if (failure.path() != index_path) report_index_kept(console.err, "the run ended early", index_path);
    throw RunEnded(1);
  }
  // The viewer kit goes beside a site that is complete.
  try {
    if (options.viewer) place_viewer_kit(viewer_kit_folder, console.err);
  } catch (const FileError& failure) {
    fail(console, failure.what());
  }
  clear_away_litter(options);
  if (!options.quiet) write_summary(console.err, count, tally, writer.files_unchanged());
}

}  // namespace

int run(const std::vector<std::string>& args, Console& console) {
  CommandLine command = read_command_line(args);
  switch (command.request) {
    case Request::help:
      console.out << usage_text();
      return 0;
    case Request::version:
      console.out << "molsite " << molsite_version << '\n';
      return 0;
    case Request::fault:
      if (command.fault_shows_usage) {
        write_message_line(console.err, command.fault);
        console.err << usage_line();
        throw RunEnded(1);
      }
      fail(console, command.fault);
    case Request::make_site:
      break;
  }
  if (!command.has_list_name) end_run(console, "Needs argument = name of list of molecules");
  const StartedSite site = start_up(command, console);
  build_site(site, command.options, console);
  return 0;
}

}  // namespace molsite
