// The report of a run as JSON (--report FILE), for scripts and continuous integration: how the
// run ended, the summary's counts, each molecule with its messages and the faults of its
// geometry, the run's warnings, and the files written, found unchanged and removed. Every text
// is a JSON string, escaped, whatever bytes it holds.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace molsite {

/// What the summary line of a run counts.
struct RunCounts {
  int molecules = 0;             ///< molecules in the list
  int pages_written = 0;         ///< molecules whose page was finished
  int files_unchanged = 0;       ///< files that already held their content
  int with_geometry_faults = 0;  ///< molecules whose geometry has a fault
  int datasets_missing = 0;      ///< data sets missing or not readable
};

struct MoleculeReport {
  int number = 0;                       ///< its number in the list, 1-based
  std::string name{};                   ///< its name, the species text of the list
  std::string dataset{};                ///< the data-set name of the list
  bool dataset_missing = false;         ///< its data set was missing or could not be read
  std::vector<std::string> faults{};    ///< fault codes of its geometry (see fault_code), in order
  std::vector<std::string> messages{};  ///< the lines the run wrote for it, as written
};

struct RunReport {
  std::string molsite_version{};
  std::string list{};                  ///< the list's name
  int exit_status = 0;                 ///< the run's exit status
  bool completed = false;              ///< the run built the whole site
  std::optional<std::string> ended{};  ///< why it ended early, the line it wrote, if it did
  RunCounts counts{};
  std::vector<std::string> warnings{};      ///< the run's lines that belong to no molecule, as written
  std::vector<MoleculeReport> molecules{};  ///< in list order (those the run came to)
  /// Paths as the run names them, in list order: each molecule's files, then the site's own.
  std::vector<std::string> files_written{};
  std::vector<std::string> files_unchanged{};
  std::vector<std::string> files_removed{};
};

/// The lines of a run's messages (as a molecule's step holds them), without their line ends.
std::vector<std::string> message_lines(std::string_view messages);

/// Writes the report:
///   {"molsite_version": "1.0.0", "list": "LIST", "exit_status": 0, "completed": true,
///    "ended": null,
///    "summary": {"molecules": 3, "pages_written": 3, "files_unchanged": 0,
///                "with_geometry_faults": 1, "datasets_missing": 0},
///    "warnings": ["..."],
///    "molecules": [
///    {"number": 1, "name": "Water", "dataset": "water", "dataset_missing": false,
///     "faults": [{"code": "...", "words": "..."}], "messages": ["..."]},
///    ...],
///    "files": {"written": [...], "unchanged": [...], "removed": [...]}}
/// one molecule a line.
void write_run_report(std::ostream& out, const RunReport& report);

}  // namespace molsite
