// Finds the point group of a set of atoms: candidate symmetry elements from the atoms and the
// principal moments, each checked on every atom (whose image is sought among the alike atoms at
// its distance from the centre), fitted to the atoms once found, the group built whole from a
// few elements and named by its Schoenflies symbol.
#include "geometry/point_group.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <numeric>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/cell_grid.hpp"

namespace molsite {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double golden_ratio = std::numbers::phi;

// Triples of alike atoms tried for an axis of order 3 or more; beyond, the search keeps what it
// found. 2^18 triples cost about a millisecond and cover every set of up to 512 alike atoms.
constexpr long triple_budget = 1L << 18;
// Two axes found closer in angle than this (radians) are one axis. Distinct axes of order 3 or
// more of one point group lie at least 37° apart, and the axes a group is built from at 90°.
constexpr double same_axis_angle = 0.1;
// Elements of a group whose matrices differ less than this (sum of squared differences) are one
// element: two distinct rotations of a cubic or icosahedral group differ by at least 2.7.
constexpr double same_element = 0.1;

// ---- groups built from their elements ---------------------------------------------------------

Vec3 perpendicular_to(const Vec3& a) {
  // Across the component of `a` that is smallest in size, so that the cross product is never small.
  Vec3 other{0, 0, 0};
  std::size_t smallest = 0;
  for (std::size_t i = 1; i < 3; ++i)
    if (std::fabs(a[i]) < std::fabs(a[smallest])) smallest = i;
  other[smallest] = 1.0;
  return unit(cross(a, other));
}

// The unit vector across the unit axis `u` nearest to the unit vector `c`, or nullopt when `c`
// lies within 30° of the axis (then it points nowhere across it). Projected twice, so that no
// rounding left along the axis is blown up.
std::optional<Vec3> across_axis(const Vec3& c, const Vec3& u) {
  Vec3 w = c - dot(c, u) * u;
  if (norm(w) < 0.5) return std::nullopt;
  w = w - dot(w, u) * u;
  return unit(w);
}

std::vector<Mat3> cyclic_group(const Vec3& u, int n) {
  std::vector<Mat3> ops{identity_matrix};
  for (int k = 1; k < n; ++k)
    ops.push_back(rotation_matrix(u, 2.0 * pi * k / n));
  return ops;
}

// C_n about `u` and the n two-fold axes across it, the first along `d` (unit, across `u`).
std::vector<Mat3> dihedral_group(const Vec3& u, int n, const Vec3& d) {
  std::vector<Mat3> ops = cyclic_group(u, n);
  for (int k = 0; k < n; ++k)
    ops.push_back(rotation_matrix(rotation_matrix(u, pi * k / n) * d, pi));
  return ops;
}

// Every product of the generators, the identity first; empty when there are more than `limit`.
std::vector<Mat3> closure(const std::vector<Mat3>& generators, std::size_t limit) {
  std::vector<Mat3> group{identity_matrix};
  for (std::size_t next = 0; next < group.size(); ++next) {
    for (const Mat3& g : generators) {
      const Mat3 product = g * group[next];
      const bool known = std::any_of(group.begin(), group.end(), [&](const Mat3& m) {
        return squared_difference(m, product) < same_element;
      });
      if (known) continue;
      if (group.size() == limit) return {};
      group.push_back(product);
    }
  }
  return group;
}

// The proper group P and, beside it, one improper operation g: the whole group is P and g·P.
std::vector<Mat3> with_improper(std::vector<Mat3> proper, const Mat3& g) {
  const std::size_t n = proper.size();
  for (std::size_t k = 0; k < n; ++k)
    proper.push_back(g * proper[k]);
  return proper;
}

// Unit axis of a proper rotation matrix that is not the identity.
Vec3 rotation_axis(const Mat3& r) {
  const Vec3 w{r[2][1] - r[1][2], r[0][2] - r[2][0], r[1][0] - r[0][1]};
  if (norm(w) > 1e-6) return unit(w);
  // A half turn: r + 1 = 2 a a^T; the row of the largest diagonal entry is along a.
  std::size_t best = 0;
  for (std::size_t i = 1; i < 3; ++i)
    if (r[i][i] > r[best][best]) best = i;
  Vec3 a = r[best];
  a[best] += 1.0;
  return unit(a);
}

// ---- the search ---------------------------------------------------------------------------------

struct Axis {
  Vec3 direction;
  int order;
};

// Alike atoms at one distance from the centre: every operation permutes them.
struct AtomSet {
  std::span<const int> atoms;  ///< by rising distance
  double distance = 0.0;       ///< Å, of the farthest
};

// Sets of up to this many atoms are searched atom by atom for the image of one of them; larger
// ones through cells.
constexpr std::size_t scan_limit = 32;

class Search {
 public:
  Search(std::span<const SymmetryAtom> atoms, double tolerance, const Inertia& inertia)
      : tol_(tolerance), inertia_(inertia) {
    r_.reserve(atoms.size());
    kind_.reserve(atoms.size());
    std::vector<std::pair<int, double>> kinds;
    for (const SymmetryAtom& a : atoms) {
      r_.push_back(a.position - inertia.centre);
      const std::pair<int, double> k{a.element, a.mass};
      auto found = std::find(kinds.begin(), kinds.end(), k);
      if (found == kinds.end()) found = kinds.insert(kinds.end(), k);
      kind_.push_back(static_cast<int>(found - kinds.begin()));
    }
    make_sets();
    if (std::any_of(sets_.begin(), sets_.end(), [](const AtomSet& s) { return s.atoms.size() > scan_limit; }))
      grid_.emplace(r_, tol_);
  }

  const std::vector<Vec3>& positions() const { return r_; }

  /// True when `m` carries every atom to within the tolerance of an atom of its kind.
  bool symmetric(const Mat3& m) const {
    for (std::size_t a = 0; a < r_.size(); ++a)
      if (!any_alike_near(m * r_[a], a, [](int, double) { return true; })) return false;
    return true;
  }
  /// The atom like atom `a` nearest to `p` within the tolerance, or -1.
  int match(const Vec3& p, std::size_t a) const {
    int best = -1;
    double best_d2 = 0.0;
    any_alike_near(p, a, [&](int b, double d2) {
      if (best < 0 || d2 < best_d2) {
        best = b;
        best_d2 = d2;
      }
      return false;
    });
    return best;
  }

  /// The axis (or mirror normal) of operation `m` fitted to the atoms, on the side of `axis`:
  /// the small turn w that best carries the images y = m r onto the atoms they fall next to
  /// (least squares: the sum of |y|^2 - y y^T times w is the sum of y x (match - y)) is put
  /// before `m`, and the axis of the result taken. An axis found from a few atoms, or from
  /// moments that are nearly equal, may hold an operation just within the tolerance while its
  /// powers do not; fitted to all atoms, it holds them all.
  Vec3 fitted_axis(const Mat3& m, const Vec3& axis) const {
    Mat3 a{};
    Vec3 b{0, 0, 0};
    for (std::size_t i = 0; i < r_.size(); ++i) {
      const Vec3 y = m * r_[i];
      const int j = match(y, i);
      if (j < 0) return axis;
      const Vec3 e = r_[static_cast<std::size_t>(j)] - y;
      const double yy = dot(y, y);
      for (std::size_t p = 0; p < 3; ++p)
        for (std::size_t q = 0; q < 3; ++q)
          a[p][q] += (p == q ? yy : 0.0) - y[p] * y[q];
      b = b + cross(y, e);
    }
    const double det = determinant(a);
    if (!(std::fabs(det) > 1e-12 * std::pow(trace(a), 3))) return axis;
    // w = a^-1 b by Cramer's rule.
    Vec3 w{};
    for (std::size_t k = 0; k < 3; ++k) {
      Mat3 ak = a;
      for (std::size_t p = 0; p < 3; ++p)
        ak[p][k] = b[p];
      w[k] = determinant(ak) / det;
    }
    const double turn = norm(w);
    Mat3 corrected = turn > 0.0 ? rotation_matrix(unit(w), turn) * m : m;
    if (determinant(m) < 0.0) corrected = inversion_matrix * corrected;
    const Vec3 fitted = rotation_axis(corrected);
    return dot(fitted, axis) < 0.0 ? -1.0 * fitted : fitted;
  }

  /// `u` fitted to the atoms for the rotation by 2π/n, or `u` itself when the fitted axis
  /// does not hold that rotation.
  Vec3 fitted_rotation_axis(const Vec3& u, int n) const {
    const Vec3 fitted = fitted_axis(rotation_matrix(u, 2.0 * pi / n), u);
    return rotation(fitted, n) ? fitted : u;
  }
  /// The same for the mirror plane across `normal`.
  Vec3 fitted_mirror_normal(const Vec3& normal) const {
    const Vec3 fitted = fitted_axis(reflection_matrix(normal), normal);
    return mirror(fitted) ? fitted : normal;
  }

  /// True when every operation of `ops` but the first (the identity) is symmetric.
  bool holds(const std::vector<Mat3>& ops) const {
    return std::all_of(ops.begin() + 1, ops.end(), [&](const Mat3& m) { return symmetric(m); });
  }
  bool rotation(const Vec3& u, int n) const { return symmetric(rotation_matrix(u, 2.0 * pi / n)); }
  bool mirror(const Vec3& normal) const { return symmetric(reflection_matrix(normal)); }
  bool improper(const Vec3& u, int n) const {
    return symmetric(reflection_matrix(u) * rotation_matrix(u, 2.0 * pi / n));
  }

  /// True when every atom lies within half the tolerance of the line through the centre along
  /// `u`: then every turn about the line and every mirror plane through it moves each atom by
  /// at most the tolerance.
  bool all_on_line(const Vec3& u) const {
    return std::all_of(r_.begin(), r_.end(), [&](const Vec3& p) { return off_axis(p, u) <= tol_ / 2; });
  }
  bool all_at_centre() const { return r_max_ <= tol_; }

  /// The highest order n >= `lowest` of a rotation about `u` that is a symmetry, among the
  /// multiples of `multiple_of`; 0 when there is none. An n-fold axis splits each set of alike
  /// atoms off the axis into rings of n, so only the divisors of their sizes' greatest common
  /// divisor are tried, highest first.
  int highest_order(const Vec3& u, int lowest, int multiple_of = 1) const {
    std::vector<int> off(sets_.size(), 0);
    for (std::size_t s = 0; s < sets_.size(); ++s)
      for (int a : sets_[s].atoms)
        off[s] += off_axis(r_[static_cast<std::size_t>(a)], u) > tol_ ? 1 : 0;
    int g = 0;
    for (int count : off)
      g = std::gcd(g, count);
    for (int n = g; n >= std::max(lowest, 2); --n)
      if (g % n == 0 && n % multiple_of == 0 && rotation(u, n)) return n;
    return 0;
  }

  // ---- candidate directions, from the atoms of the smallest set (p0 one of them) and of the set
  // of p1, an atom off the line of p0. Every two-fold axis runs through p0, through the midpoint
  // of p0 and its image, or across p0; in the last case likewise for p1, or it runs across both.
  // Every mirror plane holds p0 or has the normal from p0 to its image; likewise for p1; or it
  // holds both.

  std::vector<Vec3> two_fold_candidates() const {
    std::vector<Vec3> c(inertia_.axes.begin(), inertia_.axes.end());
    c.push_back(p0_);
    for (int q : small_->atoms)
      c.push_back(p0_ + r_[static_cast<std::size_t>(q)]);
    c.push_back(p1_);
    for (int q : p1_set_->atoms)
      c.push_back(p1_ + r_[static_cast<std::size_t>(q)]);
    c.push_back(cross(p0_, p1_));
    return usable(std::move(c));
  }
  std::vector<Vec3> mirror_candidates() const {
    std::vector<Vec3> c(inertia_.axes.begin(), inertia_.axes.end());
    for (int q : small_->atoms)
      c.push_back(p0_ - r_[static_cast<std::size_t>(q)]);
    for (int q : p1_set_->atoms)
      c.push_back(p1_ - r_[static_cast<std::size_t>(q)]);
    c.push_back(cross(p0_, p1_));
    return usable(std::move(c));
  }

  /// Axes of order 3 or more through p0 or across triples p0, q, r of the smallest set with
  /// |q - p0| = |r - q| (p0 and two images in turn), added to `found`; stops when `found`
  /// holds `enough`.
  void find_higher_axes(std::vector<Axis>& found, std::size_t enough) const {
    try_higher_axis(p0_, 1, found);
    long budget = triple_budget;
    for (int qi : small_->atoms) {
      const Vec3& q = r_[static_cast<std::size_t>(qi)];
      const double chord = norm(q - p0_);
      if (chord <= tol_) continue;
      for (int ri : small_->atoms) {
        if (found.size() >= enough || --budget < 0) return;
        const Vec3& r = r_[static_cast<std::size_t>(ri)];
        if (ri == qi || std::fabs(norm(r - q) - chord) > 2.0 * tol_ || norm(r - p0_) <= tol_) continue;
        const Vec3 normal = cross(q - p0_, r - q);
        if (norm(normal) <= chord * tol_) continue;
        const Vec3 u = unit(normal);
        // The turn from p0 to q about u must be a whole part of a full turn.
        const Vec3 a = p0_ - dot(p0_, u) * u;
        const Vec3 b = q - dot(q, u) * u;
        const double turn = std::atan2(norm(cross(a, b)), dot(a, b));
        if (turn <= 0.0) continue;
        const int n = static_cast<int>(std::lround(2.0 * pi / turn));
        if (n < 3 || std::fabs(turn - 2.0 * pi / n) > 4.0 * tol_ / norm(a)) continue;
        try_higher_axis(u, n, found);
      }
    }
  }

  /// Adds the axis along `u` to `found` when it is not there yet and has an order of at least
  /// 3 that is a multiple of `n` (1: any order).
  void try_higher_axis(const Vec3& u, int n, std::vector<Axis>& found) const {
    const Vec3 axis = unit(u);
    if (norm(axis) == 0.0 || near_any(axis, found)) return;
    if (n >= 3 && !rotation(axis, n)) return;  // a cheap first look at the order a triple gave
    const int order = highest_order(axis, 3, n);
    if (order >= 3) found.push_back({fitted_rotation_axis(axis, order), order});
  }

  const Vec3& p0() const { return p0_; }
  bool has_p1() const { return p1_set_ != nullptr; }

 private:
  // Calls visit(b, squared distance) for the atoms b like atom `a` within the tolerance of `p`
  // until a call returns true; true when one did. An operation carries an atom within its
  // own set (its distance from the centre changes by no more than the tolerance), so that set
  // is all there is to search.
  template <class Visit>
  bool any_alike_near(const Vec3& p, std::size_t a, Visit&& visit) const {
    const double tol2 = tol_ * tol_;
    auto look = [&](int b) {
      const Vec3 d = p - r_[static_cast<std::size_t>(b)];
      const double d2 = dot(d, d);
      return d2 <= tol2 && visit(b, d2);
    };
    const AtomSet& set = sets_[set_of_[a]];
    if (set.atoms.size() <= scan_limit) return std::any_of(set.atoms.begin(), set.atoms.end(), look);
    return grid_->any_near(p,
                           [&](int b) { return kind_[static_cast<std::size_t>(b)] == kind_[a] && look(b); });
  }

  static double off_axis_squared(const Vec3& p, const Vec3& u) {
    return std::max(0.0, dot(p, p) - dot(p, u) * dot(p, u));
  }
  static double off_axis(const Vec3& p, const Vec3& u) { return std::sqrt(off_axis_squared(p, u)); }
  static bool near_any(const Vec3& u, const std::vector<Axis>& axes) {
    return std::any_of(axes.begin(), axes.end(),
                       [&](const Axis& a) { return norm(cross(a.direction, u)) < same_axis_angle; });
  }
  std::vector<Vec3> usable(std::vector<Vec3> c) const {
    std::vector<Vec3> out;
    for (const Vec3& v : c)
      if (norm(v) > tol_) out.push_back(unit(v));
    return out;
  }

  // Sorts the atoms by kind and distance from the centre into sets, a new set wherever the
  // distance grows by more than the tolerance (an operation changes an atom's distance by at
  // most that), and picks p0 in the smallest set far enough out for its direction to be sharp,
  // and p1 off the line of p0 in the smallest set that has such an atom.
  void make_sets() {
    struct Entry {
      int kind;
      double distance;
      int atom;
    };
    std::vector<Entry> entries;
    entries.reserve(r_.size());
    for (std::size_t a = 0; a < r_.size(); ++a) {
      const double d = norm(r_[a]);
      r_max_ = std::max(r_max_, d);
      entries.push_back({kind_[a], d, static_cast<int>(a)});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return a.kind != b.kind ? a.kind < b.kind : a.distance < b.distance;
    });
    // The sets are runs of members_, which holds the atoms in that order (its room is reserved
    // whole, so the runs stay where they are).
    members_.reserve(entries.size());
    set_of_.resize(entries.size());
    std::size_t start = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      members_.push_back(entries[k].atom);
      set_of_[static_cast<std::size_t>(entries[k].atom)] = sets_.size();
      const bool run_ends = k + 1 == entries.size() || entries[k + 1].kind != entries[k].kind ||
                            entries[k + 1].distance - entries[k].distance > tol_;
      if (!run_ends) continue;
      sets_.push_back({std::span<const int>(members_.data() + start, k + 1 - start), entries[k].distance});
      start = k + 1;
    }
    if (r_max_ <= tol_) return;  // every atom at the centre
    auto smaller = [](const AtomSet* a, const AtomSet* b) {
      return a->atoms.size() != b->atoms.size() ? a->atoms.size() < b->atoms.size()
                                                : a->distance > b->distance;
    };
    // The set of the farthest atom always qualifies.
    for (const AtomSet& s : sets_)
      if (s.distance >= 0.25 * r_max_ && (!small_ || smaller(&s, small_))) small_ = &s;
    p0_ = r_[static_cast<std::size_t>(small_->atoms.back())];
    const Vec3 line = unit(p0_);
    double widest2 = 0.0;  // squared distances from the line of p0
    for (const Vec3& p : r_)
      widest2 = std::max(widest2, off_axis_squared(p, line));
    if (widest2 <= tol_ * tol_ / 4) return;  // a line (see all_on_line): no p1
    for (const AtomSet& s : sets_) {
      for (int a : s.atoms) {
        if (off_axis_squared(r_[static_cast<std::size_t>(a)], line) < widest2 / 16) continue;
        if (!p1_set_ || smaller(&s, p1_set_)) {
          p1_set_ = &s;
          p1_ = r_[static_cast<std::size_t>(a)];
        }
        break;
      }
    }
  }

  double tol_;
  const Inertia& inertia_;
  std::vector<Vec3> r_;    // positions from the centre
  std::vector<int> kind_;  // 0.. per distinct element and mass
  std::optional<CellGrid> grid_;
  std::vector<int> members_;
  std::vector<AtomSet> sets_;
  std::vector<std::size_t> set_of_;  // the set of each atom
  double r_max_ = 0.0;
  const AtomSet* small_ = nullptr;
  const AtomSet* p1_set_ = nullptr;
  Vec3 p0_{}, p1_{};
};

// ---- naming ---------------------------------------------------------------------------------------

struct Found {
  std::string symbol;
  std::vector<Mat3> operations;
};

std::string numbered(char letter, int n, std::string_view suffix) {
  return letter + std::to_string(n) + std::string(suffix);
}

// The group of `proper` (whose operations hold) and the improper operation g, named `symbol`,
// when every operation of g·P holds too. Each element was found holding on its own, but near
// the tolerance a product of two may not: two rings that a mirror plane carries onto each other
// to within 0.007 Å give a two-fold axis and a mirror plane each within the tolerance, and
// their product misses by twice that. A group is reported only when it holds whole.
std::optional<Found> whole_group(const Search& s, std::string symbol, const std::vector<Mat3>& proper,
                                 const Mat3& g) {
  if (!s.symmetric(g)) return std::nullopt;
  std::vector<Mat3> all = with_improper(proper, g);
  // g·P from its second operation on: the first is g itself.
  const auto coset = all.begin() + static_cast<std::ptrdiff_t>(proper.size());
  if (!std::all_of(coset + 1, all.end(), [&](const Mat3& m) { return s.symmetric(m); })) return std::nullopt;
  return Found{std::move(symbol), std::move(all)};
}

// A group without a proper axis: Ci, Cs or C1.
Found without_axis(const Search& s) {
  const std::vector<Mat3> proper{identity_matrix};
  if (std::optional<Found> f = whole_group(s, "Ci", proper, inversion_matrix)) return *f;
  for (const Vec3& normal : s.mirror_candidates())
    if (s.mirror(normal))
      return {"Cs", with_improper(proper, reflection_matrix(s.fitted_mirror_normal(normal)))};
  return {"C1", proper};
}

// A group with one axis of order n >= 2 along u and no two-fold axis across it: Cn, Cnv, Cnh
// or S2n.
Found cyclic_family(const Search& s, const Vec3& u, int n) {
  const std::vector<Mat3> proper = cyclic_group(u, n);
  if (!s.holds(proper)) {
    // The turn holds but not all its powers: an axis at the edge of the tolerance. Its highest
    // order whose powers all hold, or none.
    for (int d = n - 1; d >= 2; --d)
      if (n % d == 0 && s.holds(cyclic_group(u, d))) return cyclic_family(s, u, d);
    return without_axis(s);
  }
  // With n even the inversion brings the mirror plane across the axis; with n odd it makes the
  // axis a 2n-fold improper one.
  const std::string with_inversion = n % 2 == 0 ? numbered('C', n, "h") : numbered('S', 2 * n, "");
  if (std::optional<Found> f = whole_group(s, with_inversion, proper, inversion_matrix)) return *f;
  if (std::optional<Found> f = whole_group(s, numbered('C', n, "h"), proper, reflection_matrix(u))) return *f;
  for (const Vec3& candidate : s.mirror_candidates()) {
    // A mirror plane that holds the axis.
    const std::optional<Vec3> normal = across_axis(candidate, u);
    if (!normal || !s.mirror(*normal)) continue;
    const std::optional<Vec3> fitted = across_axis(s.fitted_mirror_normal(*normal), u);
    const Vec3 best = fitted && s.mirror(*fitted) ? *fitted : *normal;
    if (std::optional<Found> f = whole_group(s, numbered('C', n, "v"), proper, reflection_matrix(best)))
      return *f;
  }
  const Mat3 improper = reflection_matrix(u) * rotation_matrix(u, pi / n);
  if (std::optional<Found> f = whole_group(s, numbered('S', 2 * n, ""), proper, improper)) return *f;
  return {numbered('C', n, ""), proper};
}

// A group with an axis of order n >= 2 along u and a two-fold axis d across it: Dn, Dnh or Dnd.
// For D2 any of its three axes may be the one the mirror planes of D2d hold.
Found dihedral_family(const Search& s, const Vec3& u, int n, const Vec3& d) {
  const std::vector<Mat3> proper = dihedral_group(u, n, d);
  if (!s.holds(proper)) return cyclic_family(s, u, n);
  if (std::optional<Found> f = whole_group(s, numbered('D', n, "h"), proper, reflection_matrix(u))) return *f;
  const std::array<std::pair<Vec3, Vec3>, 3> frames{{{u, d}, {d, cross(u, d)}, {cross(u, d), u}}};
  for (std::size_t k = 0; k < (n == 2 ? 3u : 1u); ++k) {
    const auto& [axis, across] = frames[k];
    // The mirror planes of Dnd hold the main axis and halve the angle of two two-fold axes.
    const Vec3 normal = rotation_matrix(axis, pi / (2 * n) + pi / 2) * across;
    if (std::optional<Found> f = whole_group(s, numbered('D', n, "d"), proper, reflection_matrix(normal)))
      return *f;
  }
  return {numbered('D', n, ""), proper};
}

// A group whose axis of highest order is u (order n >= 2): looks for a two-fold axis across u.
Found axial(const Search& s, const Vec3& u, int n) {
  for (const Vec3& candidate : s.two_fold_candidates()) {
    const std::optional<Vec3> d = across_axis(candidate, u);
    if (!d || !s.rotation(*d, 2)) continue;
    const std::optional<Vec3> fitted = across_axis(s.fitted_rotation_axis(*d, 2), u);
    return dihedral_family(s, u, n, fitted && s.rotation(*fitted, 2) ? *fitted : *d);
  }
  return cyclic_family(s, u, n);
}

// A group without an axis of order 3 or more: C1, Cs, Ci or a group of two-fold axes.
Found without_higher_axis(const Search& s) {
  std::vector<Vec3> axes;
  for (const Vec3& candidate : s.two_fold_candidates()) {
    if (axes.size() == 2) break;
    const bool known = std::any_of(
        axes.begin(), axes.end(), [&](const Vec3& a) { return norm(cross(a, candidate)) < same_axis_angle; });
    if (known) continue;
    if (axes.empty()) {
      if (s.rotation(candidate, 2)) axes.push_back(s.fitted_rotation_axis(candidate, 2));
      continue;
    }
    // A second two-fold axis stands across the first.
    const std::optional<Vec3> c = across_axis(candidate, axes[0]);
    if (!c || !s.rotation(*c, 2)) continue;
    const std::optional<Vec3> fitted = across_axis(s.fitted_rotation_axis(*c, 2), axes[0]);
    axes.push_back(fitted && s.rotation(*fitted, 2) ? *fitted : *c);
  }
  if (axes.size() == 2) return dihedral_family(s, axes[0], 2, axes[1]);
  if (axes.size() == 1) return cyclic_family(s, axes[0], 2);
  return without_axis(s);
}

// A cubic or icosahedral group from two axes of order 3 or more that are not parallel: their
// products give the group's frame (three two-fold axes at right angles, or the four-fold axes of
// O), from which the whole group is built; nullopt when what was found does not fit one.
std::optional<Found> polyhedral(const Search& s, const Axis& first, const Axis& second) {
  const std::vector<Mat3> found = closure({rotation_matrix(first.direction, 2 * pi / first.order),
                                           rotation_matrix(second.direction, 2 * pi / second.order)},
                                          60);
  if (found.size() != 12 && found.size() != 24 && found.size() != 60) return std::nullopt;
  // Trace of a half turn -1, of a quarter turn 1.
  const double frame_trace = found.size() == 24 ? 1.0 : -1.0;
  std::vector<Vec3> frame;
  for (const Mat3& m : found) {
    if (std::fabs(trace(m) - frame_trace) > 0.3) continue;
    const Vec3 a = rotation_axis(m);
    // Two-fold axes of I meet at 36°, 60°, 72° or 90°: only the right angle passes.
    if (frame.empty() || std::fabs(dot(frame[0], a)) < 0.15) frame.push_back(a);
    if (frame.size() == 2) break;
  }
  if (frame.size() != 2) return std::nullopt;
  const Vec3 a = frame[0];
  const Vec3 b = unit(frame[1] - dot(frame[1], a) * a);
  const Vec3 c = cross(a, b);
  const Vec3 body = unit(a + b + c);  // a three-fold axis of T, O and I in this frame
  bool octahedral = found.size() == 24 || (found.size() == 12 && s.rotation(a, 4));
  std::optional<Vec3> five_fold;
  if (found.size() != 24 && !octahedral) {
    // The five-fold axes of an icosahedral group point to (0, 1, φ) and its cyclic turns in the
    // frame of a tetrahedral subgroup, or to (0, φ, 1) and its turns.
    for (const Vec3& v : {unit(b + golden_ratio * c), unit(golden_ratio * b + c)})
      if (s.rotation(v, 5)) five_fold = v;
    if (found.size() == 60 && !five_fold) return std::nullopt;
  }
  std::vector<Mat3> generators{rotation_matrix(body, 2 * pi / 3)};
  generators.push_back(octahedral ? rotation_matrix(a, pi / 2) : rotation_matrix(a, pi));
  if (!octahedral) generators.push_back(rotation_matrix(b, pi));
  if (five_fold) generators.push_back(rotation_matrix(*five_fold, 2 * pi / 5));
  const std::vector<Mat3> proper = closure(generators, 60);
  const std::string name = five_fold ? "I" : octahedral ? "O" : "T";
  if (proper.size() != (five_fold ? 60u : octahedral ? 24u : 12u) || !s.holds(proper)) return std::nullopt;
  if (std::optional<Found> f = whole_group(s, name + "h", proper, inversion_matrix)) return f;
  // The mirror planes of Td hold one two-fold axis and halve the angle of the other two.
  if (name == "T")
    if (std::optional<Found> f = whole_group(s, "Td", proper, reflection_matrix(unit(a + b)))) return f;
  return Found{name, proper};
}

}  // namespace

std::string ascii_point_group(std::string_view symbol) {
  if (symbol == "C\u221Ev") return "Cinfv";
  if (symbol == "D\u221Eh") return "Dinfh";
  return std::string(symbol);
}

Inertia inertia_of(std::span<const SymmetryAtom> atoms) {
  Inertia result;
  double total = 0.0;
  Vec3 sum{0, 0, 0}, plain{0, 0, 0};
  for (const SymmetryAtom& a : atoms) {
    total += a.mass;
    sum = sum + a.mass * a.position;
    plain = plain + a.position;
  }
  result.centre = total > 0.0 ? (1.0 / total) * sum : (1.0 / static_cast<double>(atoms.size())) * plain;
  Mat3 tensor{};
  for (const SymmetryAtom& a : atoms) {
    const Vec3 p = a.position - result.centre;
    const double pp = dot(p, p);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j)
        tensor[i][j] += a.mass * ((i == j ? pp : 0.0) - p[i] * p[j]);
  }
  const SymmetricEigen eigen = symmetric_eigen(tensor);
  result.moments = eigen.values;
  result.axes = eigen.vectors;
  return result;
}

PointGroup find_point_group(std::span<const SymmetryAtom> atoms, double tolerance) {
  return find_point_group(atoms, atoms.empty() ? Inertia{} : inertia_of(atoms), tolerance);
}

PointGroup find_point_group(std::span<const SymmetryAtom> atoms, const Inertia& inertia, double tolerance) {
  if (!(tolerance > 0.0) || !std::isfinite(tolerance))
    throw std::invalid_argument("the symmetry tolerance must be a positive number");
  for (const SymmetryAtom& a : atoms)
    if (!within_reach(a.position) || !std::isfinite(a.mass))
      throw std::invalid_argument("an atom's position or mass is not a number within reach");
  PointGroup group;
  group.tolerance = tolerance;
  if (atoms.empty()) return group;

  group.centre = inertia.centre;
  const Search s(atoms, tolerance, inertia);
  auto finish = [&](std::string symbol, std::vector<Mat3> operations) {
    group.ascii_symbol = ascii_point_group(symbol);
    group.symbol = std::move(symbol);
    group.operations = std::move(operations);
    return group;
  };

  if (s.all_at_centre()) {
    const Vec3 z{0, 0, 1};
    return finish("Kh", {identity_matrix, rotation_matrix(z, 1.0), reflection_matrix(perpendicular_to(z)),
                         inversion_matrix, reflection_matrix(z), rotation_matrix(perpendicular_to(z), pi)});
  }
  // A line: along the axis of least moment, or along p0 when no atom stands off its line.
  std::optional<Vec3> line;
  if (s.all_on_line(inertia.axes[0]))
    line = inertia.axes[0];
  else if (!s.has_p1())
    line = unit(s.p0());
  if (line) {
    group.axis = *line;
    const Vec3 across = perpendicular_to(*line);
    std::vector<Mat3> ops{identity_matrix, rotation_matrix(*line, 1.0), reflection_matrix(across)};
    const std::array<Mat3, 3> centred{inversion_matrix, reflection_matrix(*line),
                                      rotation_matrix(across, pi)};
    if (!std::all_of(centred.begin(), centred.end(), [&](const Mat3& m) { return s.symmetric(m); }))
      return finish("C\u221Ev", std::move(ops));
    ops.insert(ops.end(), centred.begin(), centred.end());
    return finish("D\u221Eh", std::move(ops));
  }

  // Moments that a symmetry makes equal may differ by noise within the tolerance: each moves by
  // at most 2 tol Σ m|r| (to first order), so two equal ones part by at most twice that.
  double spread = 0.0, total_mass = 0.0;
  for (std::size_t a = 0; a < atoms.size(); ++a) {
    spread += atoms[a].mass * norm(s.positions()[a]);
    total_mass += atoms[a].mass;
  }
  const auto& m = inertia.moments;
  const double alike = 4.0 * tolerance * spread + 4.0 * tolerance * tolerance * total_mass + 1e-9 * m[2];
  const bool low_pair = m[1] - m[0] <= alike;
  const bool high_pair = m[2] - m[1] <= alike;

  std::vector<Axis> higher;
  if (low_pair != high_pair) {
    // A symmetric top: its only possible axis of order 3 or more lies along the unique moment.
    const Vec3 u = low_pair ? inertia.axes[2] : inertia.axes[0];
    s.try_higher_axis(u, 1, higher);
    if (higher.empty()) s.find_higher_axes(higher, 1);  // the principal axis may be blurred
  } else if (low_pair && high_pair) {
    s.find_higher_axes(higher, 2);  // a spherical top: its principal axes say nothing
  }
  if (higher.size() >= 2) {
    if (std::optional<Found> found = polyhedral(s, higher[0], higher[1]))
      return finish(std::move(found->symbol), std::move(found->operations));
    std::sort(higher.begin(), higher.end(), [](const Axis& a, const Axis& b) { return a.order > b.order; });
  }
  Found found = higher.empty() ? without_higher_axis(s) : axial(s, higher[0].direction, higher[0].order);
  return finish(std::move(found.symbol), std::move(found.operations));
}

bool carries_onto_alike(std::span<const SymmetryAtom> atoms, const Vec3& centre, const Mat3& operation,
                        double tolerance) {
  for (const SymmetryAtom& a : atoms) {
    const Vec3 image = centre + operation * (a.position - centre);
    const bool found = std::any_of(atoms.begin(), atoms.end(), [&](const SymmetryAtom& b) {
      return b.element == a.element && b.mass == a.mass && norm(image - b.position) <= tolerance;
    });
    if (!found) return false;
  }
  return true;
}

int point_group_order(std::string_view symbol) {
  if (symbol.empty()) return 0;
  const std::string s = ascii_point_group(symbol);
  if (s == "C1") return 1;
  if (s == "Cs" || s == "Ci") return 2;
  if (s == "T") return 12;
  if (s == "Td" || s == "Th" || s == "O") return 24;
  if (s == "Oh") return 48;
  if (s == "I") return 60;
  if (s == "Ih") return 120;
  const char letter = s[0];
  std::size_t end = 1;
  while (end < s.size() && s[end] >= '0' && s[end] <= '9')
    ++end;
  if (end == 1 || end > 5) return 0;
  const int n = std::stoi(s.substr(1, end - 1));
  const std::string_view suffix = std::string_view(s).substr(end);
  if (n < 1) return 0;
  if (letter == 'C' && suffix.empty()) return n;
  if (letter == 'C' && (suffix == "v" || suffix == "h") && n >= 2) return 2 * n;
  if (letter == 'D' && suffix.empty() && n >= 2) return 2 * n;
  if (letter == 'D' && (suffix == "h" || suffix == "d") && n >= 2) return 4 * n;
  if (letter == 'S' && suffix.empty() && n >= 4 && n % 2 == 0) return n;
  return 0;
}

}  // namespace molsite
