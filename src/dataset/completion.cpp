// Finishes a geometry read to the end of its block: clears the connectivity that the first atoms
// cannot have, checks every atom's element and connectivity, converts the geometry to Cartesian
// coordinates and, when the keywords ask for it, keeps it in Cartesian form without dummy atoms.
#include "dataset/completion.hpp"

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string_view>

#include "common/fields.hpp"
#include "common/text.hpp"
#include "geometry/conversion.hpp"
#include "geometry/elements.hpp"
#include "geometry/listing.hpp"

namespace molsite {
namespace {

// Atom 1 has no bond, atom 2 no angle and atoms 1 to 3 no dihedral to refer to.
void clear_first_connectivity(Geometry& g) {
  auto clear = [&g](Column<int>& column, int last) {
    for (int i = 1; i <= last && i <= g.atom_count(); ++i)
      column[i] = 0;
  };
  clear(g.NA, 1);
  clear(g.NB, 2);
  clear(g.NC, 3);
}

// An element number of 0 or less at atom k: the geometry is cut before that atom.
void report_bad_atomic_number(Workspace& ws, int k) {
  ws.faults.add(GeometryFault::atomic_number_not_positive);
  Geometry& g = ws.geometry;
  ws.listing << " ATOMIC NUMBER OF " << int_field(g.atomic_numbers[k], 3) << " ?\n";
  int kept = k - 1;
  // The atoms after the cut are gone, so the count of atoms that are not dummy atoms must not
  // include them either (the coordinate file is written with that count).
  int real = 0;
  for (int i = 1; i <= kept; ++i)
    if (g.atomic_numbers[i] != dummy_atom) ++real;
  g.set_atom_count(kept);
  g.set_real_atom_count(real);
  if (k == 1) {
    ws.listing << " THIS WAS THE FIRST ATOM\n";
    return;
  }
  ws.listing << "    GEOMETRY UP TO, BUT NOT INCLUDING, THE FAULTY ATOM\n";
  prepare_listing(g, ws.keywords);
  list_geometry(g, ws.keywords, ListingForm::dataset, ws.listing);
}

// Whether reference `ref` of atom k is an atom of the molecule that is given by internal
// coordinates and does not come before atom k, so that atom k cannot be placed from it.
bool is_later_internal(const Geometry& g, int k, int ref) {
  return ref >= k && ref <= g.atom_count() && g.NA[ref] != 0;
}

bool is_outside(const Geometry& g, int ref) {
  return ref < 0 || ref > g.atom_count();
}

// Whether atom k (2 or later, NA not 0) cannot be placed from its connectivity.
bool is_ill_defined(const Geometry& g, int k) {
  int na = g.NA[k], nb = g.NB[k], nc = g.NC[k];
  if (na == nb) return true;
  if (k >= 3 && (na == nc || nb == nc)) return true;
  if (k >= 4 && (nb == 0 || nc == 0)) return true;
  if (is_outside(g, na) || is_outside(g, nb) || is_outside(g, nc)) return true;
  return is_later_internal(g, k, na) || is_later_internal(g, k, nb) || is_later_internal(g, k, nc);
}

// Characters of an integer written without padding.
int written_length(long long value) {
  int length = value < 0 ? 2 : 1;
  for (long long rest = value < 0 ? -value : value; rest >= 10; rest /= 10)
    ++length;
  return length;
}

// Width of the report's number fields: set by the largest number, and widened for a negative
// reference so that its sign and digits show.
int report_width(int k, int na, int nb, int nc) {
  int width = number_width(std::max({k, na, nb, nc}));
  for (int ref : {na, nb, nc})
    if (ref < 0) width = std::max(width, written_length(ref));
  return width;
}

// Atom k cannot be placed: report it on the listing and on standard error and list the geometry
// as read. The run ends after this molecule.
void report_ill_defined_atom(Workspace& ws, int k) {
  ws.faults.add(GeometryFault::ill_defined_atom);
  Geometry& g = ws.geometry;
  int na = g.NA[k], nb = g.NB[k], nc = g.NC[k];
  int w = report_width(k, na, nb, nc);
  std::ostream& out = ws.listing;
  out << "\n\n" << blanks(10) << " ATOM NUMBER " << int_field(k, w) << " IS ILL-DEFINED\n";
  out << '\n'
      << blanks(10) << " Connectivity of atom " << int_field(k, w) << ": NA=" << int_field(na, w)
      << ", NB=" << int_field(nb, w) << ", NC=" << int_field(nc, w) << '\n';
  auto later_internal = [&g, k](int ref) { return ref > k && ref <= g.atom_count() && g.NA[ref] != 0; };
  if (later_internal(na)) out << '\n' << blanks(10) << " NA is defined using internal coordinates\n";
  if (later_internal(nb)) out << '\n' << blanks(10) << " NB is defined using internal coordinates\n";
  if (later_internal(nc)) out << '\n' << blanks(10) << " NC is defined using internal coordinates\n";
  out << '\n'
      << blanks(10) << "For more information, see: " << ws.manual_address
      << "geometry_specification.html\n\n";
  ws.errors << "\n\n" << blanks(10) << " ATOM NUMBER " << int_field(k, w) << " IS ILL-DEFINED\n";
  out << "\n  GEOMETRY READ IN\n\n";
  prepare_listing(g, ws.keywords);
  list_geometry(g, ws.keywords, ListingForm::dataset, ws.listing);
}

enum class Checks { passed, failed, run_ends };

// Checks the atoms in order; a fault stops the completion, and an ill-defined atom the run.
Checks check_atoms(Workspace& ws) {
  Geometry& g = ws.geometry;
  bool translation_vector_seen = false;
  for (int k : g.atoms()) {
    int z = g.atomic_numbers[k];
    if (z <= 0) {
      report_bad_atomic_number(ws, k);
      return Checks::failed;
    }
    // Translation vectors close the geometry: only pseudo-atoms may follow them.
    if (z == translation_vector) {
      translation_vector_seen = true;
    } else if (translation_vector_seen && z < dummy_atom) {
      ws.faults.add(GeometryFault::translation_vector_not_last);
      return Checks::failed;
    }
    if (k > 1 && g.NA[k] != 0 && is_ill_defined(g, k)) {
      report_ill_defined_atom(ws, k);
      return Checks::run_ends;
    }
  }
  return Checks::passed;
}

// Replaces the geometry by the Cartesian positions of its atoms that are not dummy atoms.
void keep_cartesian_form(Workspace& ws) {
  Geometry& g = ws.geometry;
  long long flag_sum = 0;
  for (int i : g.atoms())
    for (int flag : g.opt_flags[i])
      flag_sum += flag;

  int kept = 0;
  for (int i : g.atoms()) {
    if (g.atomic_numbers[i] != dummy_atom) {
      ++kept;
      g.atomic_numbers[kept] = g.atomic_numbers[i];
      g.atom_labels[kept] = g.atom_labels[i];
      g.opt_flags[kept] = g.opt_flags[i];
      g.NA[kept] = 0;
    }
    // The conversion has already moved the positions of the atoms that are not dummy atoms to
    // the front, so entry `kept` receives the position of the atom just kept.
    g.input_coords[i] = g.cartesian_coords[i];
  }
  g.set_real_atom_count(kept);
  g.set_atom_count(kept);

  // Flags on nearly every coordinate: optimise the first atoms fully as well.
  if (flag_sum >= 3LL * kept - 6) {
    for (int i = 1; i <= std::min(kept, 3); ++i)
      g.opt_flags[i] = {1, 1, 1};
  }
  if (contains(ws.keywords, "SADDLE") || contains(ws.keywords, " LOCATE-TS")) {
    for (int i : g.atoms()) {
      g.opt_flags[i] = {1, 1, 1};
      g.NA[i] = 0;
    }
  }
}

}  // namespace

Completion complete_geometry(Workspace& ws) {
  Geometry& g = ws.geometry;
  clear_first_connectivity(g);
  CompletedPositions positions = CompletedPositions::to_be_placed;
  if (g.atom_count() == 0) {
    ws.faults.add(GeometryFault::no_atoms);
    g.set_real_atom_count(0);
  } else {
    switch (check_atoms(ws)) {
      case Checks::passed:
        break;
      case Checks::failed:
        return {};
      case Checks::run_ends:
        return {.ends_run = true};
    }
    if (internal_to_cartesian(ws) == Placement::as_given) positions = CompletedPositions::stand;
  }
  // "SADDLE" is searched without its leading blank, so "NOSADDLE" asks for it too.
  const std::string& keywords = ws.keywords;
  if (contains(keywords, " XYZ") || contains(keywords, "SADDLE") || contains(keywords, " LOCATE-TS") ||
      contains(keywords, " INT ")) {
    keep_cartesian_form(ws);
    positions = CompletedPositions::to_be_placed;
  }
  return {.positions = positions};
}

}  // namespace molsite
