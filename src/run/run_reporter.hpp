// The report of a run (--report FILE), gathered as the run goes: molsite's lines on standard
// error that belong to no molecule, each molecule the run came to with its lines, faults and
// counts, and the files put in place or found unchanged. It is written at the end of every run
// that got past its command line, however it ended (completed, failed or interrupted): a script
// wants it most when the run failed.
#pragma once

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "run/console.hpp"
#include "run/site_writer.hpp"
#include "site/catalogue.hpp"
#include "site/molecule_build.hpp"
#include "site/molecule_table.hpp"
#include "site/run_report.hpp"

namespace molsite {

/// A stream buffer that writes through to another one and keeps every line written (without
/// its line end).
class KeptLines final : public std::streambuf {
 public:
  explicit KeptLines(std::streambuf* target) : target_(target) {}
  const std::vector<std::string>& lines() const { return lines_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  void keep(std::string_view text);
  std::streambuf* target_;
  std::string line_;
  std::vector<std::string> lines_;
};

class RunReporter {
 public:
  /// The report of the run of list `list_name` (empty when none was given) that talks to
  /// `console`, to be written to `path`.
  RunReporter(Console& console, std::string path, std::string list_name);
  RunReporter(const RunReporter&) = delete;
  RunReporter& operator=(const RunReporter&) = delete;

  /// The console for the run: standard error goes through a stream that keeps its lines for the
  /// report's warnings.
  Console& console() { return console_; }
  /// Standard error as given, for the lines that the report holds elsewhere: each molecule's
  /// lines and the summary.
  std::ostream& unreported() { return given_err_; }

  /// The run's site is started: its list holds `count` molecules.
  void start(int count) { report_.counts.molecules = count; }
  /// Molecule i (`molecule` of the list) as the run took it: what the catalogue says of it, the
  /// lines it printed and what it adds to the summary line.
  void take_molecule(int i, const Molecule& molecule, const MoleculeSummary& summary,
                     std::string_view messages, const Tally& tally);
  /// A step whose files are all in place, each found unchanged (in_place) or written. Called on
  /// the writers' threads, for several steps at a time; the report lists the files in list order
  /// whichever writer put them in place: each molecule's in the order of its step, then the
  /// site's own, by name. It is written only once the writers have ended.
  void take_files(const Step& step);
  /// The files of the site that the run removed, as the list no longer has them.
  void take_removed(const std::vector<std::string>& removed) { report_.files_removed = removed; }

  /// Writes the report of the run that ended with `exit_status`, `ended` the line that ended it
  /// early (as written). Returns the run's exit status: 1 for a run that completed when the
  /// report cannot be written, which one line then says.
  int finish(int exit_status, std::string_view ended = {});

 private:
  std::ostream& given_err_;
  KeptLines kept_;
  std::ostream kept_err_;
  Console console_;
  std::string path_;
  RunReport report_;
  // The files taken from the writers, with the molecule whose they are (0 for the site's own).
  struct PlacedFile {
    int molecule = 0;
    std::string path;
    bool in_place = false;
  };
  std::mutex placed_mutex_;
  std::vector<PlacedFile> placed_;  // guarded by placed_mutex_
};

}  // namespace molsite
