// The reports the geometry reader writes when a geometry block cannot be read as it stands: each
// records its fault in ws.faults, writes its exact lines on ws.listing and, where the report asks
// for it, lists the atoms read so far. The state the reader leaves afterwards (atom_count) is the
// reader's business.
#pragma once

#include <string_view>

#include "geometry/workspace.hpp"

namespace molsite {

/// Marks the geometry as faulty for the listings that follow: atom_masses entry 1 becomes -1 and
/// keeps that value (a geometry without atoms that are not dummy atoms has no mass to mark).
void set_mass_switch(Geometry& geometry);

/// Too many atoms: the block has more atom lines than the store has room for.
void report_too_many_atoms(Workspace& ws);

/// An atom line with "(" but no ")" after it; `line` is the line with commas and tabs blanked.
/// Lists the atoms read so far (mass switch set).
void report_unclosed_parenthesis(Workspace& ws, std::string_view line);

/// A label longer than 38 characters; `open_position` is the 1-based position of its "(" in
/// `line`, which places the two rulers above the label. Lists the atoms read so far (mass switch
/// set).
void report_label_too_long(Workspace& ws, int open_position, std::string_view line);

/// A label of `length` characters after labels of exactly 27 characters: a fault that ends the
/// run, once the page with this report is in place. Nothing is listed after it.
void report_label_length_not_27(Workspace& ws, int length, std::string_view line);

/// An element field that reads as an atomic number below 0 or above 107, followed by the atoms
/// read so far.
void report_illegal_atomic_number(Workspace& ws);

/// An element symbol that matches no element; `code` is its two characters, `line` the line as
/// upper-cased and without its label. Followed by the atoms read so far.
void report_unrecognized_element(Workspace& ws, std::string_view code, std::string_view line);

/// The data set could not be read further: the atoms read so far.
void report_read_fault(Workspace& ws);

/// Flag fields that begin with letters in a geometry whose values are not whole numbers. Lists
/// the atoms read, the current line's included (mass switch set).
void report_flag_letters(Workspace& ws);

/// The atoms as read, one line each: symbol, the three values (angles in degrees
/// for atoms with NA > 0) with their flags, then NA, NB, NC.
void write_data_read_so_far(Workspace& ws);

}  // namespace molsite
