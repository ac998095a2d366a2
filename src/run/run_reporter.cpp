#include "run/run_reporter.hpp"

#include <algorithm>
#include <utility>

#include "common/files.hpp"
#include "common/memory_streams.hpp"
#include "common/text.hpp"
#include "install_paths.hpp"
#include "site/message_line.hpp"

namespace molsite {

KeptLines::int_type KeptLines::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char character = traits_type::to_char_type(c);
  target_->sputc(character);
  keep(std::string_view(&character, 1));
  return c;
}

// A write that the target does not take (standard error closed by its reader) is kept all the
// same: the report is the place where the lines still arrive.
std::streamsize KeptLines::xsputn(const char* text, std::streamsize count) {
  target_->sputn(text, count);
  keep(std::string_view(text, static_cast<std::size_t>(count)));
  return count;
}

int KeptLines::sync() {
  return target_->pubsync();
}

void KeptLines::keep(std::string_view text) {
  for (char c : text) {
    if (c == '\n')
      lines_.push_back(std::exchange(line_, {}));
    else
      line_ += c;
  }
}

RunReporter::RunReporter(Console& console, std::string path, std::string list_name)
    : given_err_(console.err),
      kept_(console.err.rdbuf()),
      kept_err_(&kept_),
      console_{console.out, kept_err_},
      path_(std::move(path)) {
  // Each line reaches the console when written, as on standard error itself.
  kept_err_.setf(std::ios::unitbuf);
  report_.molsite_version = molsite_version;
  report_.list = std::move(list_name);
}

void RunReporter::take_molecule(int i, const Molecule& molecule, const MoleculeSummary& summary,
                                std::string_view messages, const Tally& tally) {
  report_.molecules.push_back({.number = i,
                               .name = molecule.species,
                               .dataset = molecule.dataset_name,
                               .dataset_missing = summary.dataset_missing,
                               .faults = summary.faults,
                               .messages = message_lines(messages)});
  RunCounts& counts = report_.counts;
  counts.pages_written += tally.molecules;
  counts.with_geometry_faults += tally.with_faults;
  counts.datasets_missing += tally.datasets_not_read;
}

void RunReporter::take_files(const Step& step) {
  std::lock_guard lock(placed_mutex_);
  for (const OutputFile& file : step.files)
    placed_.push_back({step.molecule, file.path, file.in_place});
}

int RunReporter::finish(int exit_status, std::string_view ended) {
  kept_err_.flush();
  report_.exit_status = exit_status;
  report_.completed = exit_status == 0;
  report_.warnings = kept_.lines();
  if (!ended.empty()) {
    // The line that ended the run is the report's `ended`, not one of its warnings.
    if (!report_.warnings.empty() && report_.warnings.back() == ended) report_.warnings.pop_back();
    // Without the blanks that set a console message off.
    const std::size_t first = ended.find_first_not_of(' ');
    report_.ended =
        std::string(trimmed(ended.substr(first == std::string_view::npos ? ended.size() : first)));
  }
  {
    std::lock_guard lock(placed_mutex_);
    // A stable sort keeps each molecule's files in the order of its step.
    std::stable_sort(placed_.begin(), placed_.end(), [](const PlacedFile& a, const PlacedFile& b) {
      if ((a.molecule == 0) != (b.molecule == 0)) return b.molecule == 0;
      return a.molecule == 0 ? a.path < b.path : a.molecule < b.molecule;
    });
    for (const PlacedFile& file : placed_)
      (file.in_place ? report_.files_unchanged : report_.files_written).push_back(file.path);
  }
  report_.counts.files_unchanged = static_cast<int>(report_.files_unchanged.size());

  std::string text;
  {
    StringOutput out(text);
    write_run_report(out, report_);
  }
  try {
    FileReplacer files;
    files.replace(path_, text);
  } catch (const FileError& failure) {
    write_message_line(given_err_, failure.what(), " (the report of the run)");
    given_err_.flush();
    return exit_status == 0 ? 1 : exit_status;
  }
  return exit_status;
}

}  // namespace molsite
