// Draws a molecule's thumbnail. The atoms are turned into the viewer's first view (x across, y
// up, z towards the reader) and drawn back to front, so that nearer atoms cover farther ones: a
// small molecule as discs joined by bonds, a large or crowded one as a skeleton of sticks.
#include "site/thumbnail.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "common/fields.hpp"
#include "geometry/elements.hpp"
#include "site/catalogue_text.hpp"
#include "site/first_view.hpp"

namespace molsite {

std::vector<AtomPair> find_bonds(std::span<const DrawnAtom> atoms) {
  std::vector<MolecularAtom> searched;
  std::vector<std::size_t> place;  // of each atom searched among `atoms`
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    if (!is_real_element(atoms[i].element)) continue;
    MolecularAtom& atom = searched.emplace_back();
    atom.number = static_cast<int>(searched.size());
    atom.element = atoms[i].element;
    atom.position = atoms[i].position;
    place.push_back(i);
  }
  std::vector<AtomPair> bonds;
  find_bonding(searched, element_table_bond_rule(), &bonds);
  for (AtomPair& bond : bonds)
    bond = {place[bond.first], place[bond.second]};
  return bonds;
}

std::vector<DrawnAtom> atoms_to_draw(const Geometry& geometry, int atoms_read, bool conversion_stopped) {
  // The listing may have lowered the atom count since (" 0SCF" with " COORD"), while the store
  // still holds atoms 1..atoms_read: they are read from the columns' whole ranges.
  const auto count = static_cast<std::size_t>(std::clamp(atoms_read, 0, geometry.atom_capacity()));
  const std::span<const int> elements(geometry.atomic_numbers.begin(), count);
  const std::span<const Vec3> positions(geometry.cartesian_coords.begin(), count);
  const std::span<const int> bond_references(geometry.NA.begin(), count);
  std::vector<DrawnAtom> atoms;
  bool real = false;
  auto take = [&atoms, &real](int element, const Vec3& position) {
    if (element < 1 || element > element_count || element == dummy_atom) return;
    Vec3 written;
    for (std::size_t k = 0; k < 3; ++k) {
      if (!std::isfinite(position[k])) return;
      written[k] = printed_value(fixed_field(position[k], 12, 5));  // as the coordinate file has it
    }
    atoms.push_back({element, written});
    real = real || is_real_element(element);
  };
  if (conversion_stopped) {
    for (std::size_t a = 0; a < count; ++a) {
      const bool not_placed = bond_references[a] != 0 && positions[a] == Vec3{0, 0, 0};
      if (!not_placed) take(elements[a], positions[a]);
    }
  } else {
    // The conversion has moved the positions of the atoms that are not dummy atoms, in order, to
    // the first columns.
    const auto columns = static_cast<std::size_t>(std::max(0, geometry.real_atom_count()));
    std::size_t column = 0;
    for (std::size_t a = 0; a < count && column < columns; ++a) {
      if (elements[a] == dummy_atom) continue;
      take(elements[a], positions[column++]);
    }
  }
  if (!real) atoms.clear();
  return atoms;
}

namespace {

constexpr double half_size = thumbnail_size / 2.0;
constexpr double margin = 4.0;      // pixels left free at the picture's edge
constexpr double max_scale = 40.0;  // pixels per Å, so that a small molecule is not blown up

// Discs and bonds.
// A disc's radius grows with the atom's covalent radius, as the viewer's balls grow with theirs:
// hydrogen 0.28 Å, carbon 0.43 Å, oxygen 0.40 Å, iodine 0.62 Å.
double disc_radius(int element) {
  return 0.18 + covalent_radius(element) / 3;
}
constexpr double bond_thickness = 0.1;       // Å
constexpr double smallest_disc = 1.5;        // pixels
constexpr double spot = 1.0;                 // pixels: the radius of a spot of each disc left in sight
constexpr std::size_t skeleton_atoms = 200;  // atoms above which a molecule is a skeleton
constexpr double least_disc_scale = 6.0;     // pixels per Å below which discs crowd into one another
constexpr double nearest_shade = 1.0;        // colour share of the nearest atoms
constexpr double farthest_shade = 0.6;       // colour share of the farthest atoms

// The skeleton: sticks and dots in three layers of depth, the farther ones paler, their sticks
// thinner.
constexpr int layers = 3;
constexpr std::array<double, layers> layer_fog = {0.4, 0.2, 0.0};  // share of white mixed in
constexpr std::array<std::string_view, layers> layer_width = {"1.2", "1.5", "1.8"};
constexpr double skeleton_shade = 0.85;  // colour share of every mark, so that white ones show
constexpr int most_stick_bonds = 4;      // an atom bonded to more heavy atoms is a dot
constexpr double dot_size = 1.2;         // Å, a dot's width

// An atom of the picture in the first view: across and up in Å, its depth (Å, towards the
// reader) and its element.
struct Placed {
  double x;
  double y;
  double depth;
  int element;
};

// Where an atom is not among those kept.
constexpr std::size_t no_place = static_cast<std::size_t>(-1);

// The bonds between atoms that are kept, by their new places: `kept[i]` is atom i's new place,
// or no_place. Bonds in order of their atoms stay in that order.
std::vector<AtomPair> bonds_among(std::span<const AtomPair> bonds, std::span<const std::size_t> kept) {
  std::vector<AtomPair> among;
  among.reserve(bonds.size());
  for (const auto& [i, j] : bonds)
    if (i < kept.size() && j < kept.size() && kept[i] != no_place && kept[j] != no_place)
      among.emplace_back(kept[i], kept[j]);
  return among;
}

// The scale and offset that put the box [x_low, x_high] x [y_low, y_high] (Å, y up) in the middle
// of the picture, as large as the picture and the largest scale allow.
struct Frame {
  double scale;
  double x0;
  double y0;

  Frame(double x_low, double x_high, double y_low, double y_high) {
    const double extent = std::max({x_high - x_low, y_high - y_low, 1e-3});
    scale = std::min(max_scale, (thumbnail_size - 2 * margin) / extent);
    x0 = half_size - scale * (x_low + x_high) / 2;
    y0 = half_size + scale * (y_low + y_high) / 2;
  }
  double x(double across) const { return x0 + across * scale; }
  double y(double up) const { return y0 - up * scale; }
};

// The box (Å) around the atoms' discs of `radius(element)` Å each, as a frame.
template <class Radius>
Frame frame_around(std::span<const Placed> atoms, Radius radius) {
  double x_low = HUGE_VAL, x_high = -HUGE_VAL, y_low = HUGE_VAL, y_high = -HUGE_VAL;
  for (const Placed& atom : atoms) {
    const double r = radius(atom.element);
    x_low = std::min(x_low, atom.x - r);
    x_high = std::max(x_high, atom.x + r);
    y_low = std::min(y_low, atom.y - r);
    y_high = std::max(y_high, atom.y + r);
  }
  return Frame(x_low, x_high, y_low, y_high);
}

// A colour as "#RRGGBB": each channel scaled by `shade` (0..1), then mixed with `white` (0..1)
// of white.
std::array<char, 7> colour_text(std::uint32_t colour, double shade, double white = 0) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::array<char, 7> text{'#'};
  std::size_t at = 1;
  for (int shift : {16, 8, 0}) {
    const double channel = static_cast<double>((colour >> shift) & 0xFF) * shade;
    const auto value = static_cast<unsigned>(std::lround(channel + (255 - channel) * white)) & 0xFF;
    text[at++] = hex[value >> 4];
    text[at++] = hex[value & 0xF];
  }
  return text;
}

std::string_view view(const std::array<char, 7>& text) {
  return {text.data(), text.size()};
}

// A length in pixels as the picture writes it: tenths of a pixel for discs and bonds.
double tenths(double pixels) {
  return std::round(pixels * 10) / 10;
}

// ---- Discs and bonds ----

// A disc as written: centre and radius in pixels (tenths), depth in Å.
struct Disc {
  double x;
  double y;
  double r;
  double depth;
  int element;
};

double squared_distance(const Disc& a, const Disc& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

double distance(const Disc& a, const Disc& b) {
  return std::sqrt(squared_distance(a, b));
}

// Whether two discs overlap.
bool overlap(const Disc& a, const Disc& b) {
  return squared_distance(a, b) < (a.r + b.r) * (a.r + b.r);
}

// Twelve directions, 30 degrees apart.
constexpr double c30 = 0.8660254037844386;
constexpr std::array<std::array<double, 2>, 12> directions = {{{1, 0},
                                                               {c30, 0.5},
                                                               {0.5, c30},
                                                               {0, 1},
                                                               {-0.5, c30},
                                                               {-c30, 0.5},
                                                               {-1, 0},
                                                               {-c30, -0.5},
                                                               {-0.5, -c30},
                                                               {0, -1},
                                                               {0.5, -c30},
                                                               {c30, -0.5}}};

// Whether a spot of `spot` pixels' radius inside disc `j` lies outside every disc of `front`
// (the discs drawn after it). The places tried for the spot's centre: the disc's centre, for
// each disc in front the place of `j` farthest from it (where a crescent shows), and two rings.
bool in_sight(const Disc& j, std::span<const Disc> discs, std::span<const std::size_t> front) {
  auto clear = [&](double x, double y) {
    for (std::size_t i : front) {
      const double dx = x - discs[i].x;
      const double dy = y - discs[i].y;
      const double apart = discs[i].r + spot;
      if (dx * dx + dy * dy < apart * apart) return false;
    }
    return true;
  };
  const double reach = j.r - spot;
  if (clear(j.x, j.y)) return true;
  for (std::size_t i : front) {
    const double d = distance(j, discs[i]);
    if (d > 0 && clear(j.x + (j.x - discs[i].x) / d * reach, j.y + (j.y - discs[i].y) / d * reach))
      return true;
  }
  for (const auto& [dx, dy] : directions)
    for (double share : {1.0, 0.5})
      if (clear(j.x + dx * reach * share, j.y + dy * reach * share)) return true;
  return false;
}

// Shrinks the discs in front of others, where they would hide them, so that every disc keeps a
// spot in sight: a disc in front is never larger than leaves a crescent of the disc behind it,
// and discs that hide one together shrink a little at a time until a spot of it shows (down to
// the smallest disc). `discs` are in the order drawn. A disc that shrinks shows less of itself,
// but it is in front of the disc it shrinks for and is looked at after it, back to front.
void keep_in_sight(std::vector<Disc>& discs) {
  std::vector<std::size_t> front;
  for (std::size_t k = 0; k < discs.size(); ++k) {
    const Disc& j = discs[k];
    front.clear();
    for (std::size_t i = k + 1; i < discs.size(); ++i)
      if (overlap(j, discs[i])) front.push_back(i);
    if (in_sight(j, discs, front)) continue;
    for (std::size_t i : front) {
      const double crescent = std::floor((distance(j, discs[i]) + j.r - 2 * spot) * 10) / 10;
      if (discs[i].r > crescent) discs[i].r = std::max(smallest_disc, crescent);
    }
    for (int step = 0; step < 20 && !in_sight(j, discs, front); ++step)
      for (std::size_t i : front)
        discs[i].r = std::max(smallest_disc, std::floor(discs[i].r * 9) / 10);
  }
}

void write_discs_and_bonds(FieldWriter& svg, std::span<const Placed> atoms, std::span<const AtomPair> bonds,
                           const Frame& frame) {
  // Bonds as wide as the viewer's sticks, within what reads at this size.
  const double bond_width = std::clamp(tenths(bond_thickness * frame.scale), 1.5, 3.0);
  svg << "<style>line{stroke:#707070;stroke-width:" << short_number(bond_width, 1)
      << "}circle{stroke:#303030;stroke-width:0.6}</style>\n";
  // Back to front: atoms by depth, then by their order.
  std::vector<std::size_t> order(atoms.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&atoms](std::size_t a, std::size_t b) { return atoms[a].depth < atoms[b].depth; });
  std::vector<Disc> discs;
  std::vector<std::size_t> disc_of(atoms.size());
  discs.reserve(atoms.size());
  double nearest = -HUGE_VAL, farthest = HUGE_VAL;
  for (std::size_t i : order) {
    const Placed& atom = atoms[i];
    disc_of[i] = discs.size();
    discs.push_back({tenths(frame.x(atom.x)), tenths(frame.y(atom.y)),
                     std::max(smallest_disc, tenths(disc_radius(atom.element) * frame.scale)), atom.depth,
                     atom.element});
    nearest = std::max(nearest, atom.depth);
    farthest = std::min(farthest, atom.depth);
  }
  keep_in_sight(discs);

  // Each bond from the edge of one disc to the edge of the other, at the mean depth of its two
  // atoms, drawn before an atom at the same depth; bonds at one depth in the order of their atoms.
  struct Item {
    double depth;
    std::size_t first;
    std::size_t second;  // == first for a disc
  };
  std::vector<Item> items;
  items.reserve(bonds.size() + discs.size());
  for (const auto& [i, j] : bonds) {
    const std::size_t a = std::min(disc_of[i], disc_of[j]);
    const std::size_t b = std::max(disc_of[i], disc_of[j]);
    if (distance(discs[a], discs[b]) > discs[a].r + discs[b].r + 0.5)
      items.push_back({(discs[a].depth + discs[b].depth) / 2, a, b});
  }
  for (std::size_t k = 0; k < discs.size(); ++k)
    items.push_back({discs[k].depth, k, k});
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.depth != b.depth) return a.depth < b.depth;
    const bool a_is_bond = a.first != a.second;
    const bool b_is_bond = b.first != b.second;
    if (a_is_bond != b_is_bond) return a_is_bond;
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });
  const double depth_range = nearest - farthest;
  for (const Item& item : items) {
    const Disc& a = discs[item.first];
    if (item.first != item.second) {
      const Disc& b = discs[item.second];
      const double d = distance(a, b);
      const double ux = (b.x - a.x) / d;
      const double uy = (b.y - a.y) / d;
      svg << "<line x1=\"" << short_number(a.x + ux * a.r, 1) << "\" y1=\"" << short_number(a.y + uy * a.r, 1)
          << "\" x2=\"" << short_number(b.x - ux * b.r, 1) << "\" y2=\"" << short_number(b.y - uy * b.r, 1)
          << "\"/>\n";
    } else {
      const double closeness = depth_range > 1e-9 ? (a.depth - farthest) / depth_range : 1.0;
      svg << "<circle cx=\"" << short_number(a.x, 1) << "\" cy=\"" << short_number(a.y, 1) << "\" r=\""
          << short_number(a.r, 1) << "\" fill=\""
          << view(colour_text(element_colour(a.element),
                              farthest_shade + (nearest_shade - farthest_shade) * closeness))
          << "\"/>\n";
    }
  }
}

// ---- The skeleton ----

// A mark of the skeleton: a stick between two points of the picture (whole pixels) or a dot at
// the first, in a colour at a depth.
struct Mark {
  int x0;
  int y0;
  int x1;
  int y1;
  double depth;
  std::uint32_t colour;
  bool dot;
  int body = 0;  // a dot's atom: the radius in pixels within which it hides what is behind it
  int from = 0;  // a stick's ends, as points of the skeleton: an atom, or the middle of a bond
  int to = 0;
  int layer = 0;  // of depth, 0 the farthest
};

// The pixels of a mark: a stick as a line one pixel wide from one end to the other, a dot as the
// pixels within `dot_radius` of its centre; `visit(x, y)` is called for each.
template <class Visit>
void for_each_pixel(const Mark& mark, int dot_radius, Visit visit) {
  if (mark.dot) {
    for (int dy = -dot_radius; dy <= dot_radius; ++dy)
      for (int dx = -dot_radius; dx <= dot_radius; ++dx)
        if (dx * dx + dy * dy <= dot_radius * dot_radius) visit(mark.x0 + dx, mark.y0 + dy);
    return;
  }
  // Bresenham's line: one pixel in each column or row, whichever the line crosses more of.
  const int dx = std::abs(mark.x1 - mark.x0);
  const int dy = -std::abs(mark.y1 - mark.y0);
  const int step_x = mark.x0 < mark.x1 ? 1 : -1;
  const int step_y = mark.y0 < mark.y1 ? 1 : -1;
  int error = dx + dy;
  for (int x = mark.x0, y = mark.y0;;) {
    visit(x, y);
    if (x == mark.x1 && y == mark.y1) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += step_x;
    }
    if (twice <= dx) {
      error += dx;
      y += step_y;
    }
  }
}

// Keeps the marks of which a pixel shows: taken from the nearest to the farthest, a mark whose
// pixels the nearer ones have all covered already is hidden behind them, or lies within a pixel
// of marks already drawn, and is left out. A stick covers its pixels, a dot those of its atom's
// body, which is wider than the dot: what lies behind an atom is hidden by the atom, not only by
// the dot drawn for it. Returns the marks back to front.
std::vector<Mark> marks_in_sight(std::span<const Mark> marks, int dot_radius) {
  // Nearest first, by depth in steps of a thousandth of its range (finer than a pixel shows),
  // marks of one step in their order: counted into place, as a sort by depth would spend most of
  // its time on branches it cannot foresee.
  constexpr std::size_t steps = 1000;
  double nearest = -HUGE_VAL, farthest = HUGE_VAL;
  for (const Mark& mark : marks) {
    nearest = std::max(nearest, mark.depth);
    farthest = std::min(farthest, mark.depth);
  }
  const double range = nearest - farthest;
  std::vector<std::size_t> step(marks.size());
  std::vector<std::size_t> step_start(steps + 1, 0);
  for (std::size_t m = 0; m < marks.size(); ++m) {
    step[m] = range > 0
                  ? std::min(steps - 1, static_cast<std::size_t>((nearest - marks[m].depth) / range * steps))
                  : 0;
    ++step_start[step[m] + 1];
  }
  for (std::size_t k = 1; k <= steps; ++k)
    step_start[k] += step_start[k - 1];
  std::vector<std::size_t> order(marks.size());
  for (std::size_t m = 0; m < marks.size(); ++m)
    order[step_start[step[m]]++] = m;

  std::vector<std::uint8_t> covered(static_cast<std::size_t>(thumbnail_size * thumbnail_size), 0);
  auto pixel = [](int x, int y) {
    return static_cast<std::size_t>(std::clamp(y, 0, thumbnail_size - 1) * thumbnail_size +
                                    std::clamp(x, 0, thumbnail_size - 1));
  };
  std::vector<Mark> seen;
  seen.reserve(marks.size());
  for (std::size_t m : order) {
    const Mark& mark = marks[m];
    bool shows = false;
    if (mark.dot) {
      for_each_pixel(mark, dot_radius, [&](int x, int y) { shows = shows || covered[pixel(x, y)] == 0; });
      if (shows)
        for_each_pixel(mark, std::max(dot_radius, mark.body),
                       [&](int x, int y) { covered[pixel(x, y)] = 1; });
    } else {
      // A stick shows where its line of pixels does (covering the line as it goes changes
      // nothing where it does not show); drawn, it covers a line two pixels wide, as wide as it is
      // drawn, the second pixel beside the first across the line.
      for_each_pixel(mark, dot_radius, [&](int x, int y) {
        shows = shows || covered[pixel(x, y)] == 0;
        covered[pixel(x, y)] = 1;
      });
      const bool steep = std::abs(mark.y1 - mark.y0) > std::abs(mark.x1 - mark.x0);
      if (shows)
        for_each_pixel(mark, dot_radius,
                       [&](int x, int y) { covered[pixel(steep ? x + 1 : x, steep ? y : y + 1)] = 1; });
    }
    if (shows) seen.push_back(mark);
  }
  std::reverse(seen.begin(), seen.end());
  return seen;
}

// Writes the data of a path through marks of one kind: each point relative to the one before, in
// whole pixels, numbers parted by a blank or by a minus sign. Dots are zero-length lines, which a
// round line cap draws as dots. Sticks that meet end to end are one line, each run begun where a
// run ends (a point where an odd number of sticks meet), then the rings. The points at which
// sticks meet are the skeleton's, 0 to `points` - 1.
class PathWriter {
 public:
  PathWriter(FieldWriter& svg, std::size_t points)
      : svg_(svg), first_end_(points, none), meeting_(points, 0) {}

  // Each writes the data of a new path, whose first "m" is taken from the origin.
  void dots(std::span<const Mark> marks) {
    x_ = y_ = 0;
    for (const Mark& mark : marks) {
      move(mark.x0, mark.y0);
      svg_ << "h0";
    }
  }

  void sticks(std::span<const Mark> marks) {
    x_ = y_ = 0;
    // The ends of the sticks at each point, as lists: end 2s is stick s's first, 2s + 1 its other.
    next_end_.assign(2 * marks.size(), none);
    used_.assign(marks.size(), false);
    for (std::size_t s = 0; s < marks.size(); ++s) {
      for (std::size_t end : {2 * s, 2 * s + 1}) {
        const auto point = point_of(marks, end);
        next_end_[end] = first_end_[point];
        first_end_[point] = end;
        ++meeting_[point];
      }
    }
    for (std::size_t s = 0; s < marks.size(); ++s) {
      if (used_[s]) continue;
      if (meeting_[point_of(marks, 2 * s)] % 2 == 1)
        run(marks, 2 * s);
      else if (meeting_[point_of(marks, 2 * s + 1)] % 2 == 1)
        run(marks, 2 * s + 1);
    }
    for (std::size_t s = 0; s < marks.size(); ++s)  // rings, and what is left of them
      if (!used_[s]) run(marks, 2 * s);
    for (std::size_t end = 0; end < 2 * marks.size(); ++end) {
      first_end_[point_of(marks, end)] = none;
      meeting_[point_of(marks, end)] = 0;
    }
  }

 private:
  static constexpr std::size_t none = static_cast<std::size_t>(-1);

  static std::size_t point_of(std::span<const Mark> marks, std::size_t end) {
    const Mark& stick = marks[end / 2];
    return static_cast<std::size_t>(end % 2 == 0 ? stick.from : stick.to);
  }

  void number(int value) {
    if (!after_letter_ && value >= 0) svg_ << ' ';
    svg_ << short_number(value, 0);
    after_letter_ = false;
  }
  void line(int x, int y) {
    number(x - x_);
    number(y - y_);
    x_ = x;
    y_ = y;
  }
  void move(int x, int y) {
    svg_ << 'm';
    after_letter_ = true;
    line(x, y);
  }
  void line_to_end(std::span<const Mark> marks, std::size_t end) {
    const Mark& stick = marks[end / 2];
    if (end % 2 == 0)
      line(stick.x0, stick.y0);
    else
      line(stick.x1, stick.y1);
  }

  // A run of sticks from the stick of end `start`, out through its other end and on.
  void run(std::span<const Mark> marks, std::size_t start) {
    const Mark& stick = marks[start / 2];
    used_[start / 2] = true;
    if (start % 2 == 0)
      move(stick.x0, stick.y0);
    else
      move(stick.x1, stick.y1);
    std::size_t out = start ^ 1;
    line_to_end(marks, out);
    for (;;) {
      std::size_t end = first_end_[point_of(marks, out)];
      while (end != none && used_[end / 2])
        end = next_end_[end];
      if (end == none) return;
      used_[end / 2] = true;
      out = end ^ 1;
      line_to_end(marks, out);
    }
  }

  FieldWriter& svg_;
  int x_ = 0;
  int y_ = 0;
  bool after_letter_ = false;
  std::vector<std::size_t> first_end_;  // by point
  std::vector<int> meeting_;            // by point: the sticks that meet there
  std::vector<std::size_t> next_end_;   // by end
  std::vector<bool> used_;              // by stick
};

// The skeleton: the heavy atoms (hydrogens only where there are no others), each bond between two
// of them a stick, half in the colour of each atom (one colour where both are of one element); an
// atom without a stick, or bonded to more than four heavy atoms (a metal in a cluster, an atom of a
// close-packed solid), is a dot and its bonds are not drawn. `all_bonds` are those of `all_atoms`.
void write_skeleton(FieldWriter& svg, std::span<const Placed> all_atoms,
                    std::span<const AtomPair> all_bonds) {
  const bool only_hydrogen =
      std::all_of(all_atoms.begin(), all_atoms.end(), [](const Placed& atom) { return atom.element == 1; });
  std::vector<Placed> atoms;
  atoms.reserve(all_atoms.size());
  std::vector<std::size_t> kept(all_atoms.size(), no_place);
  for (std::size_t i = 0; i < all_atoms.size(); ++i) {
    if (all_atoms[i].element == 1 && !only_hydrogen) continue;
    kept[i] = atoms.size();
    atoms.push_back(all_atoms[i]);
  }
  const std::vector<AtomPair> bonds = bonds_among(all_bonds, kept);
  const std::size_t n = atoms.size();
  std::vector<int> bonded_to(n, 0);
  for (const auto& [i, j] : bonds)
    ++bonded_to[i], ++bonded_to[j];

  const Frame frame = frame_around(std::span<const Placed>(atoms), [](int) { return 0.0; });
  std::vector<int> x(n), y(n);
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = static_cast<int>(std::lround(std::clamp(frame.x(atoms[i].x), 0.0, double{thumbnail_size})));
    y[i] = static_cast<int>(std::lround(std::clamp(frame.y(atoms[i].y), 0.0, double{thumbnail_size})));
  }
  const int dot_width = static_cast<int>(std::clamp(std::round(dot_size * frame.scale), 3.0, 6.0));

  auto colour = [&atoms](std::size_t i) { return element_colour(atoms[i].element); };
  auto dense = [&bonded_to](std::size_t i) { return bonded_to[i] > most_stick_bonds; };
  std::vector<Mark> marks;
  marks.reserve(2 * bonds.size() + n);
  std::vector<bool> stuck(n, false);
  for (std::size_t b = 0; b < bonds.size(); ++b) {
    const auto [i, j] = bonds[b];
    if (dense(i) || dense(j) || (x[i] == x[j] && y[i] == y[j])) continue;
    stuck[i] = stuck[j] = true;
    const double di = atoms[i].depth;
    const double dj = atoms[j].depth;
    const int atom_i = static_cast<int>(i);
    const int atom_j = static_cast<int>(j);
    if (atoms[i].element == atoms[j].element) {
      marks.push_back({x[i], y[i], x[j], y[j], (di + dj) / 2, colour(i), false, 0, atom_i, atom_j});
      continue;
    }
    const int mx = static_cast<int>(std::lround((x[i] + x[j]) / 2.0));
    const int my = static_cast<int>(std::lround((y[i] + y[j]) / 2.0));
    const int middle = static_cast<int>(n + b);
    if (mx != x[i] || my != y[i])
      marks.push_back({x[i], y[i], mx, my, (3 * di + dj) / 4, colour(i), false, 0, atom_i, middle});
    if (mx != x[j] || my != y[j])
      marks.push_back({mx, my, x[j], y[j], (di + 3 * dj) / 4, colour(j), false, 0, middle, atom_j});
  }
  for (std::size_t i = 0; i < n; ++i)
    if (!stuck[i])
      marks.push_back({x[i], y[i], x[i], y[i], atoms[i].depth, colour(i), true,
                       static_cast<int>(std::lround(covalent_radius(atoms[i].element) * frame.scale))});
  marks = marks_in_sight(marks, dot_width / 2);
  if (marks.empty()) return;

  // Layers of depth, far to near; in each, the sticks of one colour as one path, then its dots of
  // one colour as another.
  double nearest = -HUGE_VAL, farthest = HUGE_VAL;
  for (const Mark& mark : marks) {
    nearest = std::max(nearest, mark.depth);
    farthest = std::min(farthest, mark.depth);
  }
  const double depth_range = nearest - farthest;
  for (Mark& mark : marks)
    mark.layer = depth_range > 1e-9
                     ? std::min(layers - 1, static_cast<int>((mark.depth - farthest) / depth_range * layers))
                     : layers - 1;
  // The marks by group (layer, sticks before dots, colour), each group's in their order back to
  // front: counted into place.
  std::vector<std::uint32_t> colours;
  for (const Mark& mark : marks)  // a few elements' colours
    if (std::find(colours.begin(), colours.end(), mark.colour) == colours.end())
      colours.push_back(mark.colour);
  std::sort(colours.begin(), colours.end());
  auto group_of = [&colours](const Mark& mark) {
    const auto place = static_cast<std::size_t>(
        std::lower_bound(colours.begin(), colours.end(), mark.colour) - colours.begin());
    return (static_cast<std::size_t>(mark.layer) * 2 + (mark.dot ? 1 : 0)) * colours.size() + place;
  };
  std::vector<std::size_t> group_start(layers * 2 * colours.size() + 1, 0);
  std::vector<std::size_t> groups(marks.size());
  for (std::size_t m = 0; m < marks.size(); ++m) {
    groups[m] = group_of(marks[m]);
    ++group_start[groups[m] + 1];
  }
  for (std::size_t g = 1; g < group_start.size(); ++g)
    group_start[g] += group_start[g - 1];
  std::vector<Mark> grouped(marks.size());
  {
    std::vector<std::size_t> next(group_start.begin(), group_start.end() - 1);
    for (std::size_t m = 0; m < marks.size(); ++m)
      grouped[next[groups[m]]++] = marks[m];
  }
  marks.swap(grouped);
  auto kind = [](const Mark& mark) { return std::tuple{mark.layer, mark.dot, mark.colour}; };

  svg << "<style>path{fill:none;stroke-linecap:round;stroke-linejoin:round}</style>\n";
  PathWriter path(svg, n + bonds.size());
  for (std::size_t at = 0; at < marks.size();) {
    const int layer = marks[at].layer;
    const auto l = static_cast<std::size_t>(layer);
    svg << "<g stroke-width=\"" << layer_width[l] << "\">\n";
    while (at < marks.size() && marks[at].layer == layer) {
      std::size_t end = at;
      while (end < marks.size() && kind(marks[end]) == kind(marks[at]))
        ++end;
      const std::span<const Mark> group(marks.data() + at, end - at);
      svg << "<path stroke=\"" << view(colour_text(group[0].colour, skeleton_shade, layer_fog[l]));
      if (group[0].dot) svg << "\" stroke-width=\"" << short_number(dot_width, 0);
      svg << "\" d=\"";
      if (group[0].dot)
        path.dots(group);
      else
        path.sticks(group);
      svg << "\"/>\n";
      at = end;
    }
    svg << "</g>\n";
  }
}

}  // namespace

void write_thumbnail(std::ostream& out, std::span<const DrawnAtom> atoms, std::span<const AtomPair> bonds,
                     std::string_view title) {
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << thumbnail_size << "\" height=\""
      << thumbnail_size << "\" viewBox=\"0 0 " << thumbnail_size << ' ' << thumbnail_size << "\">\n<title>";
  write_markup_text(out, title);
  out << "</title>\n";

  // The first view's turn found from every atom, pseudo-atoms too, as the viewer turns them; the
  // atoms of real elements drawn, and so turned. A position too large for the turn's sums to stay
  // finite is put at 0. A molecule of many atoms is a skeleton without its hydrogens, which then
  // need no turning; a smaller one is too when its discs would crowd.
  std::vector<Vec3> positions(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i)
    positions[i] = atoms[i].position;
  const FirstView view(positions);
  const auto real = static_cast<std::size_t>(std::count_if(
      atoms.begin(), atoms.end(), [](const DrawnAtom& atom) { return is_real_element(atom.element); }));
  const bool many = real > skeleton_atoms;
  const bool only_hydrogen = std::all_of(atoms.begin(), atoms.end(), [](const DrawnAtom& atom) {
    return !is_real_element(atom.element) || atom.element == 1;
  });
  std::vector<Placed> placed;
  placed.reserve(real);
  std::vector<std::size_t> place(atoms.size(), no_place);
  for (std::size_t i = 0; i < atoms.size(); ++i) {
    const DrawnAtom& atom = atoms[i];
    if (!is_real_element(atom.element) || (many && atom.element == 1 && !only_hydrogen)) continue;
    Vec3 p = view(atom.position);
    for (double& c : p)
      if (!std::isfinite(c)) c = 0;
    place[i] = placed.size();
    placed.push_back({p[0], p[1], p[2], atom.element});
  }
  const std::vector<AtomPair> placed_bonds = bonds_among(bonds, place);
  {
    FieldWriter svg(out);
    if (!placed.empty()) {
      const Frame discs = frame_around(std::span<const Placed>(placed), disc_radius);
      if (many || discs.scale < least_disc_scale)
        write_skeleton(svg, placed, placed_bonds);
      else
        write_discs_and_bonds(svg, placed, placed_bonds, discs);
    }
    svg << "</svg>\n";
  }
}

}  // namespace molsite
