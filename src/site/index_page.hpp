// The index page of a list: a date line and the control file's head lines, then one linked
// entry per molecule that leads to its viewer page and that the viewer page's Back link returns
// to, then the closing lines.
#pragma once

#include <ctime>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "site/molecule_table.hpp"

namespace molsite {

/// A date and time in the index page's 24-character form, "Tue Dec  1 21:10:49 2026".
std::string date_text(const std::tm& when);

/// The current local date and time in the index page's form.
std::string current_date_text();

/// The three opening lines, ending with the date line.
void write_index_opening(std::ostream& index, std::string_view date);

/// The head lines of the control file, one line each.
void write_index_head(std::ostream& index, const std::vector<std::string>& head_lines);

/// The five lines of molecule i (1-based): its number, the link to its viewer page, its
/// species and the anchor that the viewer page links back to.
void write_index_row(std::ostream& index, const Molecule& molecule, int i);

/// The two closing lines.
void write_index_closing(std::ostream& index);

}  // namespace molsite
