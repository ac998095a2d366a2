// The run driver, which holds the order of a run: the command line, the start-up checks, then
// the molecules in list order (built on worker threads, their files put in place by writer
// threads), and, once every molecule's files are in place, the catalogue, the index page, the
// record of the build and the viewer kit.
#include "run/run.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "common/files.hpp"
#include "common/interrupts.hpp"
#include "common/manual_address.hpp"
#include "common/processors.hpp"
#include "common/run_ended.hpp"
#include "install_paths.hpp"
#include "run/build_record.hpp"
#include "run/command_line.hpp"
#include "run/datasets_ahead.hpp"
#include "run/molecule_builders.hpp"
#include "run/molecule_step.hpp"
#include "run/rebuild.hpp"
#include "run/site_writer.hpp"
#include "run/start_up.hpp"
#include "run/viewer_kit_placement.hpp"
#include "site/catalogue.hpp"
#include "site/catalogue_json.hpp"
#include "site/catalogue_page.hpp"
#include "site/index_page.hpp"
#include "site/message_line.hpp"
#include "site/molecule_build.hpp"
#include "site/molecule_table.hpp"

namespace molsite {

namespace fs = std::filesystem;

namespace {

// Threads that build molecules: one per processor the run may use (the writer threads mostly
// wait for the file system), at most eight.
std::size_t builder_threads(std::size_t processors) {
  return std::min<std::size_t>(processors, 8);
}

// Threads that put files in place: one per processor the run may use, at most four.
std::size_t writer_threads(std::size_t processors) {
  return std::min<std::size_t>(processors, 4);
}

// Molecules built ahead of the one handed over to the writer, and data sets opened ahead of the
// molecules that read them.
constexpr std::size_t molecules_ahead = 16;
constexpr int datasets_ahead = 32;

// Interrupts are looked for before every so many molecules: often enough that the run stops
// at once to a person, seldom enough that asking costs nothing.
constexpr int interrupt_check_interval = 16;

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

// A file of the site's own (the catalogue page, the JSON catalogue, the index page) as a step
// of its own. Their text runs to megabytes for a long list: it is written straight into the
// file, never held whole; what `write` uses must last until the step is done.
Step site_file_step(std::string path, ContentWriter write) {
  Step step;
  OutputFile& file = step.files.emplace_back();
  file.path = std::move(path);
  file.write = std::move(write);
  return step;
}

// The index page; its rows are the molecule table's.
Step index_step(const SiteList& site, const std::string& path, const std::string& date) {
  return site_file_step(path, [&site, date](std::ostream& index) {
    write_index_opening(index, date);
    write_index_head(index, site.index_head_lines);
    for (int i = 1; i <= site.table.count(); ++i)
      write_index_row(index, site.table.slot(i), i);
    write_index_closing(index);
  });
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
// built on worker threads and their files put in place by writer threads, their messages printed
// in list order; this thread hands the one to the other and watches for interrupts.
void build_site(const StartedSite& started, const RunOptions& options, Console& console) {
  const SiteList& site = started.list;
  const int count = site.table.count();
  const std::uint64_t program = program_identity();
  const std::string record_path = build_record_path(site.list_name);
  const BuildRecord last_build = load_build_record(record_path, program, count, started.first_build);
  BuildRecord this_build(program, count);
  const std::string manual_address = installed_manual_address_here();
  DatasetsAhead datasets_opened(count, datasets_ahead,
                                [&site](int i) { return dataset_path(site, site.table.slot(i)); });
  const MoleculeSteps steps{.build = {.site = site,
                                      .manual_address = manual_address,
                                      .quiet = options.quiet,
                                      .offline = options.offline,
                                      .catalogue = options.catalogue},
                            .shares_files = started.shares_files,
                            .site_inputs = site_inputs(site, options, manual_address, program),
                            .last_build = last_build,
                            .this_build = this_build,
                            .datasets_ahead = datasets_opened};

  // What the catalogue says of each molecule; made before the writer, which writes the catalogue
  // from it.
  std::vector<MoleculeSummary> summaries;
  if (options.catalogue) summaries.resize(static_cast<std::size_t>(count));

  // From here on an interrupt waits for the next molecule, and the run then ends cleanly. The
  // writer thread starts after the watch, and the builders' threads start with interrupts held
  // back, so that none of them takes an interrupt itself.
  InterruptWatch interrupts;
  // The stamps of a molecule's files go into this build's record once the files are in place.
  const std::size_t processors = usable_processors();
  SiteWriter::Settings writing;
  writing.writers = writer_threads(processors);
  writing.placed = [&this_build](const Step& step) {
    if (step.molecule > 0)
      for (const OutputFile& file : step.files)
        this_build.stamp(step.molecule, file.name, file.stamp);
  };
  SiteWriter writer(console.err, std::move(writing));
  // Made after the writer and the steps' settings they use, the builders stop before either
  // goes, however the build ends.
  MoleculeBuilders builders(builder_threads(processors), count, molecules_ahead,
                            [&steps](MoleculeWork& work, int i, BuiltMolecule& built) {
                              make_molecule_step(steps, work, i, built);
                            });
  Tally tally;

  const std::string index_path = index_page_path(site.list_name);
  const std::string date = current_date_text();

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
  try {
    for (int i = 1; i <= count; ++i) {
      if (i % interrupt_check_interval == 1) stop_if_interrupted(i - 1);
      BuiltMolecule built = builders.take(i);
      if (built.failure) std::rethrow_exception(built.failure);
      tally += built.tally;
      if (options.catalogue) summaries[static_cast<std::size_t>(i - 1)] = std::move(built.summary);
      writer.submit(std::move(built.step));
      if (built.ends_run) {
        // A fault that ends the run: the page with its report is in place, and the run ends.
        writer.finish();
        report_index_kept(console.err, "the run ended at molecule " + std::to_string(i), index_path);
        throw RunEnded(1);
      }
    }
    stop_if_interrupted(count);
    // The catalogue page and the JSON catalogue, written at the same time, go in place just
    // before the index page that links them.
    if (options.catalogue) {
      const std::span<const MoleculeSummary> described(summaries);
      writer.submit(site_file_step(
          std::string(site_folder) + catalogue_page_name(site.list_name),
          [&site, described](std::ostream& out) { write_catalogue_page(out, site, described); }));
      writer.submit(site_file_step(std::string(site_folder) + catalogue_data_name(site.list_name),
                                   [&site, described](std::ostream& out) {
                                     write_catalogue_json(out, site, described, molsite_version);
                                   }));
      writer.finish();
    }
    writer.submit(index_step(site, index_path, date));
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
