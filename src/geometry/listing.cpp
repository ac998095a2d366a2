// Writes the current geometry as a headed table (for messages) or as the geometry block of a
// data set: one line per atom with its optimisation flags and connectivity, then the symmetry
// relations gathered into lines.
#include "geometry/listing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/fields.hpp"
#include "common/text.hpp"
#include "geometry/elements.hpp"

namespace molsite {
namespace {

// The first column holds at most 80 characters: symbol, "(", the label part, ")" and two
// blanks, so at most 74 label characters can be shown.
constexpr int max_shown_label = 74;

// Relations that one symmetry line holds at most.
constexpr int max_group = 10;

struct ColumnFormat {
  int width;
  int decimals;
};

/// Field width for a Cartesian column whose largest magnitude is `largest` (Å): 12 + t, with t
/// the integer part of log10(largest), at least 1. From 1e8 on t stays at 8 (width 20), and a
/// value that still does not fit shows as asterisks.
int cartesian_width(double largest) {
  if (!(largest >= 10.0)) return 13;  // below 10, or no finite value at all
  if (largest >= 1e8) return 20;
  int t = static_cast<int>(std::trunc(std::log10(largest)));
  return 12 + std::max(t, 1);
}

// The widest first column: the symbol, "(", the label part, ")" and two blanks.
constexpr int max_first_column = 2 + 1 + max_shown_label + 1 + 2;

/// Writes the first `width` characters of a row's first column: the symbol, then, for an atom
/// with a label, "(", the label's first `label_shown` characters padded with blanks to that
/// many, ")" and blanks; cut or blank-padded to the width.
void fill_first_column(std::array<char, max_first_column>& column, int width, std::string_view symbol,
                       std::string_view label, int label_shown) {
  std::fill_n(column.begin(), width, ' ');
  std::string_view whole = cut(symbol, static_cast<std::size_t>(width));
  std::copy(whole.begin(), whole.end(), column.begin());
  if (label.empty()) return;
  // The label part ends where a two-character symbol, "(" and label_shown characters end.
  const int open = static_cast<int>(symbol.size());
  const int close = 3 + label_shown;
  auto put = [&column, width](int at, char c) {
    if (at < width) column[static_cast<std::size_t>(at)] = c;
  };
  put(open, '(');
  std::string_view part = cut(label, static_cast<std::size_t>(label_shown));
  for (int k = 0; k < static_cast<int>(part.size()) && open + 1 + k < close; ++k)
    put(open + 1 + k, part[static_cast<std::size_t>(k)]);
  put(close, ')');
}

/// Brings a bond angle (degrees) into 0..180, turning the dihedral by 180 degrees when the
/// angle folds back, and brings the dihedral into -180..180.
void normalise_angles(double& angle, double& dihedral) {
  double r = angle - 360.0 * std::trunc(angle / 360.0);
  if (r < -0.000001) r = r + 360.0;
  if (r > 180.000001) {
    dihedral = dihedral + 180.0;
    r = 360.0 - r;
  }
  angle = r;
  double s = dihedral < 0.0 ? -0.499999999 : 0.499999999;
  dihedral = dihedral - 360.0 * std::trunc(dihedral / 360.0 - 0.000000001 + s);
}

/// The heading of the table form; `label_shown` is the number of label characters per atom.
void write_heading(std::ostream& out, bool cartesian, int label_shown) {
  const int l = label_shown;
  if (cartesian) {
    int b1 = l == 0 ? 1 : (l + 2) / 2 + 1;
    int b2 = l == 0 ? 6 : b1;
    out << "   ATOM ";
    out << blanks(b1);
    out << " CHEMICAL  ";
    out << blanks(b2);
    out << "  X               Y               Z\n";
    out << "  NUMBER ";
    out << blanks(b1);
    out << " SYMBOL";
    out << blanks(b2);
    out << "(ANGSTROMS)     (ANGSTROMS)     (ANGSTROMS)\n\n";
    return;
  }
  int w = l == 0 ? 8 : std::max(9, l + 4);
  int h1 = w / 2;
  int h2 = (w + 1) / 2;
  out << "  ATOM";
  out << blanks(h1);
  out << "CHEMICAL ";
  out << blanks(h2);
  out << " BOND LENGTH      BOND ANGLE     TWIST ANGLE \n";
  out << " NUMBER";
  out << blanks(h1);
  out << "SYMBOL   ";
  out << blanks(h2);
  out << "(ANGSTROMS)      (DEGREES)       (DEGREES) \n";
  out << "   (I)       ";
  out << blanks(w);
  out << "      NA:I           NB:NA:I    "
      << "   NC:NB:NA:I "
      << "      NA    NB    NC \n";
}

/// The symmetry lines: relations with the same reference atom and function (and, for function
/// 19, the same multiplier) share a line, at most ten to a line.
void write_symmetry_lines(const Geometry& g, std::ostream& out) {
  FieldWriter lines(out);
  const int count = g.sym_count();
  int multiplier = 0;  // function-19 relations so far: the current one owns this entry
  int k = 1;
  while (k <= count) {
    const int reference = g.sym_reference_atoms[k];
    const int function = g.sym_functions[k];
    const int first = k;
    if (function == 19) ++multiplier;
    while (k < count && k - first + 1 < max_group && g.sym_reference_atoms[k + 1] == reference &&
           g.sym_functions[k + 1] == function &&
           (function != 19 ||
            std::fabs(g.sym_multipliers[multiplier + 1] - g.sym_multipliers[multiplier]) <= 0.0000000001)) {
      ++k;
      if (function == 19) ++multiplier;
    }
    lines << int_field(reference, 4) << int_field(function, 3);
    if (function == 19) lines << fixed_field(g.sym_multipliers[multiplier], 13, 9);
    for (int d = first; d <= k; ++d)
      lines << int_field(g.sym_dependent_atoms[d], 5);
    lines << '\n';
    ++k;
  }
}

// " COORD" or "VELO": the listing shows angles as they are stored, in radians (unless " 0SCF"
// is there too).
bool coordinates_as_stored(std::string_view keywords) {
  return contains(keywords, " COORD") || contains(keywords, "VELO");
}

// " 0SCF" with " COORD" (or "VELO"): only the atoms that are not dummy atoms are listed, angles in
// degrees.
bool shows_only_real_atoms(std::string_view keywords) {
  return coordinates_as_stored(keywords) && contains(keywords, " 0SCF");
}

}  // namespace

void list_only_real_atoms(Geometry& g, std::string_view keywords) {
  if (shows_only_real_atoms(keywords)) g.set_atom_count(g.real_atom_count());
}

void show_label_overflows_as_nines(Geometry& g) {
  if (g.label_length <= 0) return;  // labels are not shown
  for (int i : g.atoms()) {
    AtomLabel& label = g.atom_labels[i];
    if (label.view().substr(14, 2) == "**") label.put(14, "99");
    if (label.view().substr(22, 4) == "****") label.put(22, "9999");
  }
}

void prepare_listing(Geometry& g, std::string_view keywords) {
  list_only_real_atoms(g, keywords);
  show_label_overflows_as_nines(g);
}

void list_geometry(const Geometry& g, std::string_view keywords, ListingForm form, std::ostream& out) {
  const bool table = form == ListingForm::table;

  // Keyword switches: " COORD" (or "VELO") without " 0SCF" lists angles in radians, as stored.
  const bool labels_after_rows = contains(keywords, " PRTCHAR");
  const double angle_factor =
      coordinates_as_stored(keywords) && !shows_only_real_atoms(keywords) ? 1.0 : degrees_per_radian;

  const int label_shown = std::clamp(g.label_length, 0, max_shown_label);

  bool cartesian = true;
  for (int i : g.atoms())
    if (g.NA[i] > 0) cartesian = false;

  std::array<ColumnFormat, 3> formats = {{{13, 8}, {13, 7}, {13, 7}}};
  if (cartesian) {
    for (std::size_t k = 0; k < 3; ++k) {
      double largest = 0.0;
      for (int i : g.atoms())
        largest = std::max(largest, std::fabs(g.input_coords[i][k]));
      formats[k] = {cartesian_width(largest), 8};
    }
  }

  if (table) write_heading(out, cartesian, label_shown);

  const std::string_view flag_on = table ? " *" : "+1";
  const std::string_view flag_off = table ? "  " : "+0";
  int shown_width = 0;
  if (table)
    shown_width = label_shown == 0 ? 9 : std::max(9, label_shown + 5);
  else
    shown_width = label_shown == 0 ? 4 : label_shown + 4;

  const int opt_count = g.opt_coord_count();
  int opt_pointer = 1;
  // Place of the atom among the atoms that are not dummy atoms: the place under which the
  // reader stored its mass. It never exceeds the atom number, so it stays inside the store.
  int mass_place = 0;

  // The first column of every row: symbol, then "(label)" and blanks, cut or padded to its width.
  std::array<char, max_first_column> first_column;
  const std::string_view first_column_text(first_column.data(), static_cast<std::size_t>(shown_width));

  FieldWriter rows(out);
  for (int i : g.atoms()) {
    std::array<bool, 3> flags{};
    for (std::size_t j = 0; j < 3; ++j) {
      if (opt_pointer <= opt_count && g.opt_coord_list[opt_pointer].atom == i &&
          g.opt_coord_list[opt_pointer].coordinate == static_cast<int>(j) + 1) {
        flags[j] = true;
        ++opt_pointer;
      }
    }

    // The angles are scaled from the store's values, not from a copy of them just written: a
    // read of two values at once from a copy written value by value waits for the writes.
    const Vec3& stored = g.input_coords[i];
    double angle = stored[1];
    double dihedral = stored[2];
    if (g.NA[i] > 0) {
      angle *= angle_factor;
      dihedral *= angle_factor;
      if (i >= 4) normalise_angles(angle, dihedral);
    }
    const Vec3 c = {stored[0], angle, dihedral};

    // Element numbers outside the table print as "??" rather than reading past it.
    const int element = g.atomic_numbers[i];
    std::string_view symbol = element >= 1 && element <= element_count ? printing_symbol(element) : "??";

    if (element != dummy_atom) ++mass_place;
    if (element == 1) {
      const double mass = g.atom_masses[mass_place];
      if (std::fabs(mass - 2.014) < 0.001)
        symbol = " D";
      else if (std::fabs(mass - 3.016) < 0.001)
        symbol = " T";
    }
    if (element == 0) continue;

    std::string_view label_text;  // the atom's label without its trailing blanks
    if (label_shown > 0) label_text = trimmed(g.atom_labels[i].view());
    fill_first_column(first_column, shown_width, symbol,
                      label_text.empty() ? std::string_view{} : g.atom_labels[i].view(), label_shown);

    const bool cartesian_row = cartesian || (label_shown > 0 && g.NA[i] == 0);
    if (table)
      rows << int_field(i, 6) << blanks(6);
    else
      rows << ' ';
    rows << first_column_text;
    for (std::size_t k = 0; k < 3; ++k)
      rows << fixed_field(c[k], formats[k].width, formats[k].decimals) << ' '
           << (flags[k] ? flag_on : flag_off);
    if (!cartesian_row) {
      rows << int_field(g.NA[i], 6) << int_field(g.NB[i], 6) << int_field(g.NC[i], 6);
    } else if (!table) {
      if (element == dummy_atom || element == translation_vector)
        rows << ' ';
      else if (labels_after_rows && label_shown > 0)
        rows << label_text;  // without labels nothing follows
    }
    rows << '\n';
  }
  rows.flush();

  if (table) return;
  out << '\n';
  if (g.sym_count() > 0) {
    write_symmetry_lines(g, out);
    out << '\n';
  }
}

}  // namespace molsite
