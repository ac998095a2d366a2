// Places every atom of the current molecule in space: atoms given by bond length, bond angle
// and dihedral relative to other atoms are built up one by one from those atoms' positions,
// atoms on a straight bond angle get a better dihedral reference, and dummy atoms are dropped.
#include "geometry/conversion.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

#include "common/fields.hpp"
#include "common/text.hpp"
#include "geometry/elements.hpp"
#include "geometry/listing.hpp"

namespace molsite {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double two_pi = 2.0 * std::numbers::pi;
// The full turn as the dihedral repair compares and subtracts it (a few units in the last place
// above two_pi: a dihedral that rounds to a full turn becomes 0).
constexpr double full_turn = 6.28318530717959;

constexpr Vec3 origin{0.0, 0.0, 0.0};

double squared_length(double x, double y, double z) {
  return x * x + y * y + z * z;
}

double squared_distance(const Vec3& p, const Vec3& q) {
  return squared_length(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

double clamped(double x, double low, double high) {
  if (x < low) return low;
  if (x > high) return high;
  return x;  // NaN stays NaN
}

// Angle (radians) at `apex` in the triangle p, apex, q; 0 when p or q coincides with the apex.
double angle_at(const Vec3& p, const Vec3& apex, const Vec3& q) {
  double pa = squared_distance(p, apex);
  double aq = squared_distance(apex, q);
  double pq = squared_distance(p, q);
  double product = std::sqrt(pa * aq);
  if (product < 1e-20) return 0.0;
  return std::acos(clamped((pa + aq - pq) / (2.0 * product), -1.0, 1.0));
}

// The molecule being converted: its atom count and the store.
struct Molecule {
  Geometry& g;
  int n;  // atoms 1..n, n within the store's capacity
  bool dihedral_rewritten = false;

  // Position of reference atom k as atom j may use it. A reference that names no atom of the
  // molecule, or an atom that has no position yet (an atom given by internal coordinates that
  // comes at or after j), stands at the origin: the checks before the conversion reject such
  // geometries, but a geometry that skipped them is still converted.
  const Vec3& reference(int j, int k) const {
    if (k < 1 || k > n) return origin;
    if (k >= j && k > 3 && g.NA[k] != 0) return origin;
    return g.cartesian_coords[k];
  }
  int NA(int j) const { return g.NA[j]; }
  int NB(int j) const { return g.NB[j]; }
  int NC(int j) const { return g.NC[j]; }
  Vec3& position(int j) { return g.cartesian_coords[j]; }
  Vec3& input(int j) { return g.input_coords[j]; }
};

// One atom line of the coincidence report: number, symbol, label and position.
void write_coincident_atom(std::ostream& out, const Molecule& m, int j, int k) {
  std::string_view symbol = "  ";
  std::string_view label;
  if (k >= 1 && k <= m.n) {
    int z = m.g.atomic_numbers[k];
    if (in_element_table(z)) symbol = printing_symbol(z);
    label = trimmed(m.g.atom_labels[k].view());
  }
  const Vec3& p = m.reference(j, k);
  out << blanks(10) << "Atom" << int_field(k, 5) << ": " << symbol << '(' << label << ')'
      << fixed_field(p[0], 12, 5) << fixed_field(p[1], 12, 5) << fixed_field(p[2], 12, 5) << '\n';
}

// Atoms `first` and `second` stand at the same place, so atom j has no direction to be built
// along: report both with the geometry as far as it has been placed.
void report_coincident_atoms(Workspace& ws, const Molecule& m, int j, int first, int second) {
  ws.faults.add(GeometryFault::coincident_atoms);
  std::ostream& out = ws.listing;
  out << '\n'
      << blanks(10) << "ATOMS" << int_field(first, 4) << " AND" << int_field(second, 4) << " ARE COINCIDENT"
      << "                  CARTESIAN COORDINATES\n";
  out << "                                                          X           Y           Z\n";
  write_coincident_atom(out, m, j, first);
  write_coincident_atom(out, m, j, second);
  out << '\n' << " Geometry at point of failure:\n";
  prepare_listing(ws.geometry, ws.keywords);
  list_geometry(ws.geometry, ws.keywords, ListingForm::table, ws.listing);
}

// Dihedral (radians, 0 up to a full turn) of `point` about the axis from rb to ra, measured
// from the point rk.
double dihedral_about(const Vec3& ra, const Vec3& rb, const Vec3& point, const Vec3& rk) {
  double ux = ra[0] - rb[0];
  double uy = ra[1] - rb[1];
  double uz = ra[2] - rb[2];
  double length = std::sqrt(squared_length(ux, uy, uz));
  double mu = clamped(uz / length, -1.0, 1.0);
  double s = 1.0 - mu * mu;
  double tx = point[0] - rb[0], ty = point[1] - rb[1], tz = point[2] - rb[2];
  double wx = rk[0] - rb[0], wy = rk[1] - rb[1], wz = rk[2] - rb[2];
  double nu = 0.0;
  double t_along = ty, t_across = tx, w_along = wy, w_across = wx;
  if (s > 0.0) {
    double h = std::sqrt(s) * length;
    if (h > 1e-6) {
      double ca = ux / h;
      double sa = uy / h;
      nu = (uy * sa + ux * ca) / length;
      t_along = tx * ca + ty * sa;
      t_across = tx * sa - ty * ca;
      w_along = wx * ca + wy * sa;
      w_across = wx * sa - wy * ca;
    }
  }
  double t2 = t_along * mu - tz * nu;
  double w2 = w_along * mu - wz * nu;
  if ((std::fabs(w_across) < 1e-6 && std::fabs(w2) < 1e-6) ||
      (std::fabs(t_across) < 1e-6 && std::fabs(t2) < 1e-6))
    return 0.0;
  double w_norm = std::sqrt(w_across * w_across + w2 * w2);
  double t_norm = std::sqrt(t_across * t_across + t2 * t2);
  w_across /= w_norm;
  w2 /= w_norm;
  t_across /= t_norm;
  t2 /= t_norm;
  double gamma = std::acos(clamped(t_across * w_across + t2 * w2, -1.0, 1.0));
  double phi = 0.0;
  if (!(std::fabs(gamma) < 4e-5)) {
    double cross = w_across * t2 - t_across * w2;
    phi = cross > 0.0 ? -(full_turn - gamma) : -gamma;
  }
  if (phi < 0.0) phi += two_pi;
  if (phi >= full_turn) phi = 0.0;
  return phi;
}

// Atom j sits on a (nearly) straight bond angle. When its dihedral reference frame NA, NB, NC is
// (nearly) collinear as well, the dihedral says nothing; pick the nearest earlier atom that
// stands well off the NA-NB line as the new NC and rewrite the dihedral so that it describes
// the position already found. The position itself is kept.
void repair_linear_angle(Molecule& m, int j, const Vec3& ra, const Vec3& rb, const Vec3& rc) {
  double beta = angle_at(ra, rb, rc);
  if (beta >= 0.09 && beta <= 3.05) return;

  int winner = 0;
  // The tolerance on the distance from collinearity starts near 45 degrees and is halved until
  // some atom qualifies; below one degree it becomes 0, and when even that finds no atom (all
  // too far away, or positions that are not numbers) the dihedral is left as it is.
  for (double tolerance = 0.7853;;) {
    double best = 1e10;
    for (int k = 1; k < j; ++k) {
      if (k == m.NA(j) || k == m.NB(j)) continue;
      const Vec3& pk = m.position(k);
      double alpha = angle_at(ra, rb, pk);
      double off_line = alpha <= 1.5707963 ? alpha : pi - alpha;
      if (!(off_line >= tolerance)) continue;
      double d2 = squared_distance(pk, rb);
      if (d2 < best) {
        best = d2;
        winner = k;
      }
    }
    if (winner != 0 || tolerance == 0.0) break;
    tolerance /= 2.0;
    if (tolerance < 0.0174533) tolerance = 0.0;
  }
  if (winner == 0) return;

  int old_nc = m.NC(j);
  m.g.NC[j] = winner;
  if (winner == old_nc) return;
  m.dihedral_rewritten = true;

  Vec3& values = m.input(j);
  double phi = dihedral_about(ra, rb, m.position(j), m.position(winner));
  // The dihedral found is that of a bond angle below half a turn; a bond angle whose count of
  // whole half turns (counted from -100) is odd, 180 degrees itself included, turns it by half
  // a turn more. No wrapping follows, so the stored value may exceed a full turn.
  double half_turns = std::trunc(values[1] / pi + 100.0);
  if (std::fmod(half_turns, 2.0) != 0.0) phi += pi;
  values[2] = phi;
}

// The sines and cosines of an atom's bond angle and dihedral.
struct AngleTerms {
  double sin_theta = 0.0;
  double cos_theta = 1.0;
  double sin_phi = 0.0;
  double cos_phi = 1.0;
};

AngleTerms angle_terms(const Vec3& values) {
  return {std::sin(values[1]), std::cos(values[1]), std::sin(values[2]), std::cos(values[2])};
}

// Places atom j (4 or later) from its bond length, bond angle and dihedral, with the terms of
// its angles. Returns false after reporting coincident reference atoms.
bool place_internal_atom(Workspace& ws, Molecule& m, int j, const AngleTerms& terms) {
  const Vec3 ra = m.reference(j, m.NA(j));
  const Vec3 rb = m.reference(j, m.NB(j));
  const Vec3 rc = m.reference(j, m.NC(j));
  double bx = rb[0] - ra[0], by = rb[1] - ra[1], bz = rb[2] - ra[2];
  double ax = rc[0] - ra[0], ay = rc[1] - ra[1], az = rc[2] - ra[2];
  if (squared_length(bx, by, bz) < 1e-16) {
    report_coincident_atoms(ws, m, j, m.NB(j), m.NA(j));
    return false;
  }
  // A bond NA-NB along the z axis leaves no direction in the xy plane: build the atom in a frame
  // turned a quarter turn about the y axis, and turn the result back.
  double rxy = std::sqrt(bx * bx + by * by);
  bool turned = false;
  if (rxy <= 0.009) {
    double x = bx;
    bx = bz;
    bz = -x;
    x = ax;
    ax = az;
    az = -x;
    turned = true;
    rxy = std::sqrt(bx * bx + by * by);
    if (rxy < 0.009) {
      report_coincident_atoms(ws, m, j, m.NB(j), m.NA(j));
      return false;
    }
  }
  double ca = bx / rxy;
  double sa = by / rxy;
  double cb = bz / std::sqrt(squared_length(bx, by, bz));
  double sb = std::sqrt(std::fabs(1.0 - cb * cb));

  // Where the dihedral reference lies around the bond; a reference on the bond's line gives none.
  double xa = ay * ca - ax * sa;
  double za = az * sb - (ax * ca + ay * sa) * cb;
  double rho = std::sqrt(xa * xa + za * za);
  double cg = 1.0;
  double sg = 0.0;
  if (rho >= 0.0001) {
    cg = xa / rho;
    sg = za / rho;
  }

  double r = m.input(j)[0];
  double xd = r * terms.sin_theta * terms.cos_phi;
  double yd = -r * terms.sin_theta * terms.sin_phi;
  double zd = r * terms.cos_theta;

  double xp = cg * xd - sg * yd;
  double yp = sg * xd + cg * yd;
  double xq = sb * zd - cb * yp;
  double zq = cb * zd + sb * yp;
  double x = ca * xq - sa * xp;
  double y = sa * xq + ca * xp;
  double z = zq;
  if (turned) {
    double turned_x = -z;
    z = x;
    x = turned_x;
  }
  m.position(j) = {ra[0] + x, ra[1] + y, ra[2] + z};

  if (std::fabs(terms.cos_theta) > 0.9998 && j >= 5) repair_linear_angle(m, j, ra, rb, rc);
  return true;
}

}  // namespace

Placement internal_to_cartesian(Workspace& ws) {
  Geometry& g = ws.geometry;
  Molecule m{g, g.atom_count()};
  if (m.n < 1) return Placement::as_given;

  // An atom that cannot be placed (the conversion stops at coincident atoms) stands at the
  // origin, never where an earlier molecule left a position.
  for (int j = 1; j <= m.n; ++j)
    m.position(j) = origin;
  m.position(1) = m.input(1);
  if (m.n == 1) return Placement::as_given;

  // Atom 2 lies along +x from atom 1; atom 3 in the xy plane through atoms 1 and 2.
  if (m.NA(2) == 1) {
    m.position(2) = {m.position(1)[0] + m.input(2)[0], m.position(1)[1], m.position(1)[2]};
  } else {
    m.position(2) = m.input(2);
  }
  if (m.n >= 3) {
    if (m.NA(3) == 0) {
      m.position(3) = m.input(3);
    } else {
      double r = m.input(3)[0];
      double theta = m.input(3)[1];
      const Vec3& p1 = m.position(1);
      const Vec3& p2 = m.position(2);
      double x = m.NA(3) == 1 ? p1[0] + r * std::cos(theta) : p2[0] - r * std::cos(theta);
      m.position(3) = {x, p2[1] + r * std::sin(theta), p2[2]};
    }
    // Atoms given by Cartesian coordinates first, so that atoms given by internal coordinates
    // may refer to later ones.
    for (int j = 4; j <= m.n; ++j)
      if (m.NA(j) == 0) m.position(j) = m.input(j);
    // Each atom waits for the atoms it is placed from, but the sines and cosines of its angles
    // depend on nothing placed: those of a run of atoms are worked out first, side by side.
    constexpr int run_length = 32;
    std::array<AngleTerms, run_length> terms;
    for (int first = 4; first <= m.n; first += run_length) {
      const int last = std::min(m.n, first + run_length - 1);
      for (int j = first; j <= last; ++j)
        if (m.NA(j) != 0) terms[static_cast<std::size_t>(j - first)] = angle_terms(m.input(j));
      for (int j = first; j <= last; ++j)
        if (m.NA(j) != 0 && !place_internal_atom(ws, m, j, terms[static_cast<std::size_t>(j - first)]))
          return Placement::stopped;
    }
  }

  // A solid made of translation vectors only has no atoms to list.
  if (g.atomic_numbers[m.n] == translation_vector) {
    bool vectors_only = true;
    for (int k = m.n - 1; k >= 1 && vectors_only; --k)
      vectors_only = g.atomic_numbers[k] == translation_vector;
    if (vectors_only) return m.dihedral_rewritten ? Placement::dihedral_rewritten : Placement::as_given;
  }

  int column = 0;
  for (int j = 1; j <= m.n; ++j)
    if (g.atomic_numbers[j] != dummy_atom) m.position(++column) = m.position(j);
  return m.dihedral_rewritten ? Placement::dihedral_rewritten : Placement::as_given;
}

}  // namespace molsite
