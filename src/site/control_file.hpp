// The control file "files.txt": the lines that open the index page, the lines that open every
// viewer page, and one record per molecule (formula, data-set name, references, species).
#pragma once

#include <istream>
#include <string_view>

#include "site/molecule_table.hpp"

namespace molsite {

enum class ControlFileStatus {
  ok,
  no_lines,            ///< the file is empty or its first line holds "++++"
  no_separator,        ///< none of the first 1000 lines holds "++++"
  too_many_molecules,  ///< more molecules than the table can hold
};

/// Reads the control file into `site`: the index head lines and the page head lines (trimmed)
/// and the molecules (skipping transition states unless site.transition_list is set). Stops at
/// the first fault and returns it; nothing is written anywhere, so a faulty control file leaves
/// the site as it was.
ControlFileStatus read_control_file(std::istream& control, SiteList& site);

/// The console text of a fault (without the console's leading blank); empty for `ok`.
std::string_view fault_text(ControlFileStatus status);

}  // namespace molsite
