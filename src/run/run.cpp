// The run driver, which holds the order of a run: the command line, the start-up checks, then
// the molecules in list order (built on worker threads, their files put in place by writer
// threads), and, once every molecule's files are in place, the archive, the catalogue (with the
// quality report), the sitemap, the index page, the record of the build and the viewer kit; and
// the report of the run, however it ends.
#include "run/run.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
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
#include "run/descriptor_budget.hpp"
#include "run/molecule_builders.hpp"
#include "run/molecule_step.hpp"
#include "run/rebuild.hpp"
#include "run/run_reporter.hpp"
#include "run/site_archive.hpp"
#include "run/site_steps.hpp"
#include "run/site_writer.hpp"
#include "run/stale_files.hpp"
#include "run/start_up.hpp"
#include "run/viewer_kit_placement.hpp"
#include "site/catalogue.hpp"
#include "site/collection_archive.hpp"
#include "site/index_page.hpp"
#include "site/message_line.hpp"
#include "site/molecule_build.hpp"
#include "site/molecule_table.hpp"
#include "site/quality_report.hpp"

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

// Molecules built ahead of the one handed over to the writers, and data sets opened ahead of the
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

// Writes the line that says why the index page was not replaced, and gives it.
std::string report_index_kept(std::ostream& err, std::string_view why, const std::string& index_path) {
  std::error_code error;
  const std::string line = fs::exists(index_path, error)
                               ? message_line(why, "; the index page '", shown(index_path),
                                              "' of the run before is left as it was")
                               : message_line(why, "; no index page was written");
  err << line << '\n';
  err.flush();
  return line;
}

// The summary line; the files left alone and those removed follow the pages, in brackets:
// "(6 files unchanged, 3 removed)", "(1 file removed)".
void write_summary(std::ostream& err, int count, const Tally& tally, int unchanged_files,
                   std::size_t removed_files) {
  std::string files;
  if (unchanged_files > 0)
    files = std::to_string(unchanged_files) + std::string(plural(unchanged_files, " file", " files")) +
            " unchanged";
  if (removed_files > 0) {
    const int removed = static_cast<int>(removed_files);
    files += files.empty() ? std::to_string(removed) + std::string(plural(removed, " file", " files"))
                           : ", " + std::to_string(removed);
    files += " removed";
  }
  if (!files.empty()) files = " (" + files + ")";
  write_message_line(err, count, plural(count, " molecule, ", " molecules, "), tally.molecules,
                     plural(tally.molecules, " page written", " pages written"), files, ", ",
                     tally.with_faults, " with geometry faults, ", tally.datasets_not_read,
                     plural(tally.datasets_not_read, " data set missing", " data sets missing"));
}

// Builds the pages of every molecule and the index page, and puts them in place. Molecules are
// built on worker threads and their files put in place by writer threads, their messages printed
// in list order; this thread hands the one to the other and watches for interrupts.
// Once every molecule's files are in place come the archive, the catalogue, the sitemap and
// the index page, in this order, so that no page in place links a file that is not. `reporter`,
// when given, gathers the report of the run.
void build_site(const StartedSite& started, const RunOptions& options, Console& console,
                RunReporter* reporter) {
  const SiteList& site = started.list;
  const int count = site.table.count();
  const std::uint64_t program = program_identity();
  const std::string record_path = build_record_path(site.list_name);
  // The record of the last build; let go once the molecules and the archive have taken from it.
  std::optional<BuildRecord> last_build(load_build_record(record_path, program, count, started.first_build));
  BuildRecord this_build(program, count);
  const std::string manual_address = installed_manual_address_here();
  // Under a low limit of open files, fewer threads and fewer data sets opened ahead.
  const std::size_t processors = usable_processors();
  const DescriptorShares descriptors = share_descriptors(descriptors_free(), builder_threads(processors),
                                                         writer_threads(processors), datasets_ahead);
  DatasetsAhead datasets_opened(count, descriptors.datasets_ahead,
                                [&site](int i) { return dataset_path(site, site.table.slot(i)); });
  std::vector<MoleculeForArchive> archive_files(options.archive ? static_cast<std::size_t>(count) : 0);
  const MoleculeSteps steps{.build = {.site = site,
                                      .manual_address = manual_address,
                                      .quiet = options.quiet,
                                      .offline = options.offline,
                                      .catalogue = options.catalogue,
                                      .properties = {.symmetry_tolerance = options.symmetry_tolerance}},
                            .shares_files = started.shares_files,
                            .site_inputs = site_inputs(site, options, manual_address, program),
                            .last_build = *last_build,
                            .this_build = this_build,
                            .datasets_ahead = datasets_opened,
                            .archive = archive_files};
  if (reporter != nullptr) reporter->start(count);
  // Each molecule's lines and the summary are in the report on their own.
  std::ostream& unreported = reporter != nullptr ? reporter->unreported() : console.err;

  // From here on an interrupt waits for the next molecule, and the run then ends cleanly. The
  // writer thread starts after the watch, and the builders' threads start with interrupts held
  // back, so that none of them takes an interrupt itself.
  InterruptWatch interrupts;
  // The files the run puts in place for the list; made before the writer, which reports them.
  ListFiles list_files(site.list_name, count, started.lock.held());
  // The stamps of a molecule's files, and of the archive, go into this build's record once the
  // files are in place.
  const std::string archive_file = archive_path(site.list_name);
  SiteWriter::Settings writing;
  writing.writers = descriptors.writers;
  // Called on the writers' threads, for several steps at a time: the list's files and the report
  // take steps from several threads, and each molecule has its own part of the record; only the
  // archive's step sets the record's archive.
  writing.placed = [&](const Step& step) {
    list_files.placed(step);
    for (const OutputFile& file : step.files) {
      if (step.molecule > 0) {
        this_build.stamp(step.molecule, file.name, file.stamp);
      } else if (options.archive && file.path == archive_file) {
        ArchiveRecord archive = this_build.archive();
        archive.file.stamp = file.stamp;
        this_build.set_archive(archive);
      }
    }
    if (reporter != nullptr) reporter->take_files(step);
  };
  SiteWriter writer(unreported, std::move(writing));
  // Made after the writer and the steps' settings they use, the builders stop before either
  // goes, however the build ends.
  MoleculeBuilders builders(descriptors.builders, count, molecules_ahead,
                            [&steps](MoleculeWork& work, int i, BuiltMolecule& built) {
                              make_molecule_step(steps, work, i, built);
                            });
  Tally tally;

  const std::string index_path = index_page_path(site.list_name);
  const std::string date = current_date_text();

  auto stop_if_interrupted = [&](int done) {
    if (int signal = interrupts.pending()) {
      writer.finish();
      throw RunEnded(interrupted_exit_status(signal),
                     report_index_kept(console.err,
                                       "interrupted after " + std::to_string(done) + " of " +
                                           std::to_string(count) + " molecules",
                                       index_path));
    }
  };
  // What the catalogue says of each molecule: the catalogue shows it, the archive's LIST.json
  // and LIST.xyz hold it, and the record of the build keeps it (the record holds no copy of its
  // own while the molecules are built: it takes the summaries as it is saved).
  std::vector<MoleculeSummary> summaries;
  const bool keep_summaries = options.catalogue || options.archive || program != 0;
  if (keep_summaries) summaries.resize(static_cast<std::size_t>(count));
  try {
    for (int i = 1; i <= count; ++i) {
      if (i % interrupt_check_interval == 1) stop_if_interrupted(i - 1);
      BuiltMolecule built = builders.take(i);
      if (built.failure) std::rethrow_exception(built.failure);
      tally += built.tally;
      if (reporter != nullptr)
        reporter->take_molecule(i, site.table.slot(i), built.summary, built.step.messages, built.tally);
      if (keep_summaries) summaries[static_cast<std::size_t>(i - 1)] = std::move(built.summary);
      writer.submit(std::move(built.step));
      if (built.ends_run) {
        // A fault that ends the run: the page with its report is in place, and the run ends.
        writer.finish();
        throw RunEnded(
            1, report_index_kept(console.err, "the run ended at molecule " + std::to_string(i), index_path));
      }
    }
    stop_if_interrupted(count);
    const QualityFindings findings = keep_summaries ? find_quality(site, summaries) : QualityFindings{};
    // The archive holds the JSON catalogue too: it is then made once, for both.
    std::optional<std::string> data;
    if (options.archive) {
      data = catalogue_data(site, summaries, findings);
      // The archive reads the coordinate files back from the site, all in place by now.
      writer.finish();
      const SiteArchive archive{.started = started,
                                .summaries = summaries,
                                .molecules = archive_files,
                                .catalogue_data = *data,
                                .program = program,
                                .version = molsite_version};
      try {
        writer.submit(archive_step(archive, *last_build, this_build, [&] { stop_if_interrupted(count); }));
      } catch (const ArchiveError& failure) {
        write_message_line(console.err, "cannot make the archive '", shown(archive_file),
                           "': ", failure.what());
        throw RunEnded(1, report_index_kept(console.err, "the run ended early", index_path));
      }
    }
    // Every molecule is taken, so no builder reads the last record any more.
    last_build.reset();
    // The catalogue and the sitemap, written at the same time, go in place just before the index
    // page that links them.
    if (options.catalogue)
      for (Step& step : catalogue_steps(site, summaries, findings, std::move(data)))
        writer.submit(std::move(step));
    if (site.collection && site.collection->url)
      writer.submit(sitemap_step(site, *site.collection->url, options.catalogue));
    writer.finish();
    writer.submit(index_step(site, index_path, date));
    writer.finish();
    // Every molecule's files were in place by now: a file whose stamp is older than the folder's
    // was not touched since, unless it changes stamp. The same holds of the archive and the
    // site's folder, where the index page went last.
    this_build.set_folder(stamp_of(std::string(page_folder)));
    if (options.archive) {
      ArchiveRecord archive = this_build.archive();
      archive.folder = stamp_of(std::string(site_folder));
      this_build.set_archive(archive);
    }
    if (program != 0) save_build_record(record_path, this_build, summaries);
    // What the catalogue said of the molecules is written: its room goes before the record of the
    // list's files is saved.
    std::vector<MoleculeSummary>().swap(summaries);
    // With the index page in place, what the list no longer has goes.
    list_files.finish(console.err);
    if (reporter != nullptr) reporter->take_removed(list_files.removed());
  } catch (const FileError& failure) {
    write_message_line(console.err, failure.what());
    if (failure.path() == index_path) throw RunEnded(1, message_line(failure.what()));
    throw RunEnded(1, report_index_kept(console.err, "the run ended early", index_path));
  }
  // The viewer kit goes beside a site that is complete.
  try {
    if (options.viewer) place_viewer_kit(viewer_kit_folder, console.err);
  } catch (const FileError& failure) {
    fail(console, failure.what());
  }
  clear_away_litter(options);
  if (!options.quiet)
    write_summary(unreported, count, tally, writer.files_unchanged(), list_files.removed().size());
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
  // From here on a run asked for a report writes one, however it ends.
  std::optional<RunReporter> reporter;
  if (command.options.report) {
    check_report_path(console, *command.options.report, command.list_name);
    reporter.emplace(console, *command.options.report, command.list_name);
  }
  Console& talk = reporter ? reporter->console() : console;
  try {
    if (!command.has_list_name) end_run(talk, "Needs argument = name of list of molecules");
    const StartedSite site = start_up(command, talk);
    build_site(site, command.options, talk, reporter ? &*reporter : nullptr);
  } catch (const RunEnded& ended) {
    if (!reporter) throw;
    throw RunEnded(reporter->finish(ended.exit_status(), ended.what()), ended.what());
  } catch (const std::exception& failure) {
    if (!reporter) throw;
    // The unexpected (memory exhausted): said here rather than by main, so that the report has it.
    const std::string line = message_line(failure.what());
    talk.err << line << '\n';
    throw RunEnded(reporter->finish(1, line), line);
  }
  return reporter ? reporter->finish(0) : 0;
}

}  // namespace molsite
