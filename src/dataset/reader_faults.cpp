// The geometry reader's fault reports: the exact lines written for each faulty geometry block,
// and the short listing of the atoms read before the fault.
#include "dataset/reader_faults.hpp"

#include "common/fields.hpp"
#include "common/text.hpp"
#include "geometry/elements.hpp"
#include "geometry/listing.hpp"

namespace molsite {
namespace {

constexpr std::string_view geometry_faulty = " GEOMETRY IS FAULTY.  GEOMETRY READ IN IS";

// The reading-form symbol of an element number, blanks for a number outside the table.
std::string_view input_symbol(int atomic_number) {
  return in_element_table(atomic_number) ? reading_symbol(atomic_number) : "  ";
}

// The geometry as read so far, in data-set layout, after the mass switch marks it faulty.
void list_faulty_geometry(Workspace& ws) {
  set_mass_switch(ws.geometry);
  prepare_listing(ws.geometry, ws.keywords);
  list_geometry(ws.geometry, ws.keywords, ListingForm::dataset, ws.listing);
}

}  // namespace

void set_mass_switch(Geometry& geometry) {
  if (geometry.real_atom_count() >= 1) geometry.atom_masses[1] = -1.0;
}

void report_too_many_atoms(Workspace& ws) {
  ws.faults.add(GeometryFault::too_many_atoms);
  ws.listing << "\n\n" << blanks(10) << " Maximum number of atoms exceeded\n";
  ws.listing << blanks(10) << " Maximum allowed:" << int_field(ws.geometry.atom_capacity(), 6) << '\n';
}

void report_unclosed_parenthesis(Workspace& ws, std::string_view line) {
  ws.faults.add(GeometryFault::unclosed_parenthesis);
  ws.listing << " Atom" << int_field(ws.geometry.atom_count() + 1, 5)
             << " has an opening parenthesis but no closing parenthesis\n";
  ws.listing << " Line :'" << trimmed(line) << "'\n";
  ws.listing << '\n' << geometry_faulty << '\n';
  list_faulty_geometry(ws);
}

void report_label_too_long(Workspace& ws, int open_position, std::string_view line) {
  ws.faults.add(GeometryFault::label_too_long);
  // The rulers start as far right as the "(" stands, so that the ruler's 1 is above the
  // label's first character in the quoted line below them.
  ws.listing << " Atom labels must not exceed 38 characters\n";
  write_blanks(ws.listing, open_position);
  ws.listing << "                1         2         3         4\n";
  write_blanks(ws.listing, open_position);
  ws.listing << "       1234567890123456789012345678901234567890\n";
  ws.listing << "Line :\"" << trimmed(line) << "\"\n";
  ws.listing << '\n' << geometry_faulty << '\n';
  list_faulty_geometry(ws);
}

void report_label_length_not_27(Workspace& ws, int length, std::string_view line) {
  ws.faults.add(GeometryFault::label_length_not_27);
  int atom = ws.geometry.atom_count() + 1;
  ws.listing << "\n\n"
             << blanks(10) << "Atom label length of 27 detected, but atom "
             << int_field(atom, number_width(atom)) << " has a label of" << int_field(length, 3)
             << " characters.\n";
  ws.listing << "\nFaulty line = '" << trimmed(line) << "'\n";
  ws.listing << '\n' << blanks(10) << "If this is intended, add keyword \"GEO-OK\"\n";
}

void report_illegal_atomic_number(Workspace& ws) {
  ws.faults.add(GeometryFault::illegal_atomic_number);
  ws.listing << "  ILLEGAL ATOMIC NUMBER\n";
  write_data_read_so_far(ws);
}

void report_unrecognized_element(Workspace& ws, std::string_view code, std::string_view line) {
  ws.faults.add(GeometryFault::unrecognized_element);
  ws.listing << "  UNRECOGNIZED ELEMENT NAME: (" << code << ")\n";
  ws.listing << "\n  Faulty line: \"" << trimmed(line) << "\"\n\n";
  write_data_read_so_far(ws);
}

void report_read_fault(Workspace& ws) {
  ws.faults.add(GeometryFault::read_fault);
  write_data_read_so_far(ws);
}

void report_flag_letters(Workspace& ws) {
  ws.faults.add(GeometryFault::flag_letters);
  ws.listing << geometry_faulty << '\n';
  list_faulty_geometry(ws);
}

void write_data_read_so_far(Workspace& ws) {
  const Geometry& g = ws.geometry;
  ws.listing << " DATA CURRENTLY READ IN ARE: \n\n";
  for (int k : g.atoms()) {
    Vec3 values = g.input_coords[k];
    if (g.NA[k] > 0) {
      values[1] *= degrees_per_radian;
      values[2] *= degrees_per_radian;
    }
    ws.listing << "   " << input_symbol(g.atomic_numbers[k]) << "  ";
    for (std::size_t j = 0; j < 3; ++j)
      ws.listing << fixed_field(values[j], 10, 5) << "  " << int_field(g.opt_flags[k][j], 2) << "  ";
    ws.listing << int_field(g.NA[k], 2) << ' ' << int_field(g.NB[k], 2) << ' ' << int_field(g.NC[k], 2)
               << " \n";
  }
}

}  // namespace molsite
