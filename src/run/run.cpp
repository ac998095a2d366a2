// The run driver, which holds the order of a run: the command line, the start-up checks, then
// the molecules in list order (built on worker threads, their files put in place by the writer
// thread), and, once every molecule's files are in place, the catalogue (with the quality report),
// the index page, the record of the build and the viewer kit.
#include "run/run.hpp"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/files.hpp"
#include "common/interrupts.hpp"
#include "common/manual_address.hpp"
#include "common/memory_streams.hpp"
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
#include "site/quality_report.hpp"

namespace molsite {

namespace fs = std::filesystem;

namespace {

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

// The catalogue page, the JSON catalogue and the quality report of the site, as one step.
Step catalogue_step(const SiteList& site, std::span<const MoleculeSummary> summaries) {
  const QualityFindings findings = find_quality(site, summaries);
  Step step;
  OutputFile& page = step.files.emplace_back();
  page.path = std::string(site_folder) + catalogue_page_name(site.list_name);
  StringOutput page_text(page.content);
  write_catalogue_page(page_text, site, summaries);
  OutputFile& data = step.files.emplace_back();
  data.path = std::string(site_folder) + catalogue_data_name(site.list_name);
  // About 1.2 kB a molecule: room taken at once, as growing it by halves would hold both the last
  // room and the next, twice as large, for a moment.
  data.content.reserve(1400 * summaries.size());
  StringOutput data_text(data.content);
  write_catalogue_json(data_text, site, summaries, findings, molsite_version);
  OutputFile& report = step.files.emplace_back();
  report.path = std::string(site_folder) + quality_report_name(site.list_name);
  StringOutput report_text(report.content);
  write_quality_report(report_text, site, summaries, findings);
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
  const std::string manual_address = installed_manual_address_here();
  DatasetsAhead datasets_ahead(count, static_cast<int>(molecules_ahead),
                               [&site](int i) { return dataset_path(site, site.table.slot(i)); });
  const MoleculeSteps steps{.build = {.site = site,
                                      .manual_address = manual_address,
                                      .quiet = options.quiet,
                                      .offline = options.offline,
                                      .catalogue = options.catalogue,
                                      .properties = {.symmetry_tolerance = options.symmetry_tolerance}},
                            .shares_files = started.shares_files,
                            .site_inputs = site_inputs(site, options, manual_address, program),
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
      for (const OutputFile& file : step.files)
        this_build.stamp(step.molecule, file.name, file.stamp);
  });
  // Made after the writer and the steps' settings they use, the builders stop before either
  // goes, however the build ends.
  MoleculeBuilders builders(builder_threads(), count, molecules_ahead, writer,
                            [&steps](MoleculeWork& work, int i, BuiltMolecule& built) {
                              make_molecule_step(steps, work, i, built);
                            });
  Tally tally;

  const std::string index_path = index_page_path(site.list_name);
  Step index_step;
  OutputFile& index_file = index_step.files.emplace_back();
  index_file.path = index_path;
  StringOutput index(index_file.content);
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
