// The control file "files.txt": the lines that open the index page, the lines that open every
// viewer page, and one record per molecule (formula, data-set name, references, species).
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "site/molecule_table.hpp"

namespace molsite {

enum class ControlFileStatus {
  ok,
  no_lines,            ///< the file is empty or its first line holds "++++"
  no_separator,        ///< none of the first 1000 lines holds "++++"
  too_many_molecules,  ///< more molecules than the table can hold
};

/// A line of the molecule records that is most likely a mistake: each record is read line by
/// line in a fixed order, so such a line puts the records after it out of step.
struct RecordWarning {
  enum class Kind {
    blank_line,      ///< a blank line with records after it
    reference_case,  ///< a line that begins with "REF:" in another case ("Ref:", "ref:")
  };
  Kind kind;
  int line;           ///< its line number in the control file, 1-based
  std::string start;  ///< for `reference_case`: the four characters as written
};

/// Reads the control file into `site`: the index head lines and the page head lines (trimmed)
/// and the molecules (skipping transition states unless site.transition_list is set). Stops at
/// the first fault and returns it; nothing is written anywhere, so a faulty control file leaves
/// the site as it was. The likely mistakes met in the records go to `warnings` when it is given;
/// they change nothing in what is read.
ControlFileStatus read_control_file(std::istream& control, SiteList& site,
                                    std::vector<RecordWarning>* warnings = nullptr);

/// The text of a warning, naming the line (without "molsite: ").
std::string warning_text(const RecordWarning& warning);

/// The console text of a fault (without the console's leading blank); empty for `ok`.
std::string_view fault_text(ControlFileStatus status);

}  // namespace molsite
