// Draws a molecule's thumbnail: principal axes of the atoms' positions give the picture plane
// (the two of largest spread) and the depth (the third), bonds come from covalent radii, and
// circles and lines are written back to front so that nearer atoms cover farther ones.
#include "site/thumbnail.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "geometry/elements.hpp"
#include "site/catalogue_text.hpp"
#include "site/element_style.hpp"

namespace molsite {

namespace {

using Matrix3 = std::array<Vec3, 3>;

constexpr double half_size = thumbnail_size / 2.0;
constexpr double margin = 4.0;               // pixels left free at the picture's edge
constexpr double max_scale = 40.0;           // pixels per Å, so that a small molecule is not blown up
constexpr double radius_factor = 0.6;        // circle radius as a share of the covalent radius
constexpr double bond_tolerance = 0.45;      // Å beyond the sum of covalent radii that still bonds
constexpr double nearest_shade = 1.0;        // colour share of the nearest atoms
constexpr double farthest_shade = 0.6;       // colour share of the farthest atoms
constexpr std::size_t small_molecule = 128;  // atoms up to which every pair is tried for bonds

double dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Eigenvectors of the symmetric matrix `a` by Jacobi rotations, as the rows of the result,
// ordered by falling eigenvalue; each turned so that its largest component is positive, so
// that the same atoms always give the same axes.
Matrix3 principal_axes(Matrix3 a) {
  Matrix3 v{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};  // columns are the eigenvectors
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    if (off <= 1e-30 * (a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2]) || off == 0.0) break;
    for (std::size_t p = 0; p < 2; ++p) {
      for (std::size_t q = p + 1; q < 3; ++q) {
        if (a[p][q] == 0.0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        for (std::size_t k = 0; k < 3; ++k) {  // a = a * J
          const double akp = a[k][p];
          const double akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (std::size_t k = 0; k < 3; ++k) {  // a = J^T * a
          const double apk = a[p][k];
          const double aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (std::size_t k = 0; k < 3; ++k) {  // v = v * J
          const double vkp = v[k][p];
          const double vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
  std::array<std::size_t, 3> order{0, 1, 2};
  std::stable_sort(order.begin(), order.end(),
                   [&a](std::size_t x, std::size_t y) { return a[x][x] > a[y][y]; });
  Matrix3 axes{};
  for (std::size_t r = 0; r < 3; ++r) {
    Vec3 axis{v[0][order[r]], v[1][order[r]], v[2][order[r]]};
    std::size_t largest = 0;
    for (std::size_t k = 1; k < 3; ++k)
      if (std::fabs(axis[k]) > std::fabs(axis[largest]) + 1e-12) largest = k;
    if (axis[largest] < 0)
      for (double& x : axis)
        x = -x;
    axes[r] = axis;
  }
  return axes;
}

// Pairs of atoms (first below second, in order) closer than their covalent radii and the
// tolerance allow. Every pair of a small molecule is tried; a larger one's atoms are counted into
// a grid of cells at least as wide as the longest possible bond, so that only neighbouring cells
// are searched: a molecule of a thousand atoms costs no half a million pairs.
std::vector<std::pair<std::size_t, std::size_t>> find_bonds(std::span<const DrawnAtom> atoms) {
  const std::size_t n = atoms.size();
  std::vector<double> reach(n);  // covalent radius and half the tolerance, Å
  double farthest_reach = 0;
  for (std::size_t i = 0; i < n; ++i) {
    reach[i] = covalent_radius(atoms[i].element) + bond_tolerance / 2;
    farthest_reach = std::max(farthest_reach, reach[i]);
  }
  std::vector<std::pair<std::size_t, std::size_t>> bonds;
  auto try_pair = [&atoms, &reach, &bonds](std::size_t i, std::size_t j) {
    const Vec3& a = atoms[i].position;
    const Vec3& b = atoms[j].position;
    const double limit = reach[i] + reach[j];
    const Vec3 d{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    if (std::fabs(d[0]) > limit) return;
    const double distance_squared = dot(d, d);
    if (distance_squared > 0.01 && distance_squared <= limit * limit)
      bonds.emplace_back(std::min(i, j), std::max(i, j));
  };
  auto every_pair = [&]() {
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j)
        try_pair(i, j);
  };
  // A small molecule's pairs are fewer than the cells' bookkeeping would cost.
  if (n <= small_molecule) {
    every_pair();
    return bonds;
  }

  // A grid of cells at least as wide as the longest possible bond, over the box of the atoms,
  // with at most 8 cells per atom (wider cells where the atoms are spread thin); each pair of
  // neighbouring cells is searched once, from the first of the two.
  Vec3 low{HUGE_VAL, HUGE_VAL, HUGE_VAL};
  Vec3 high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const DrawnAtom& atom : atoms)
    for (std::size_t k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], atom.position[k]);
      high[k] = std::max(high[k], atom.position[k]);
    }
  const double extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
  if (!(extent < 1e6)) {  // positions far apart or not finite: no grid
    every_pair();
    std::sort(bonds.begin(), bonds.end());
    return bonds;
  }
  double width = 2 * farthest_reach;
  std::array<std::size_t, 3> size{};
  for (;;) {
    for (std::size_t k = 0; k < 3; ++k)
      size[k] = static_cast<std::size_t>((high[k] - low[k]) / width) + 1;
    if (size[0] * size[1] * size[2] <= 8 * n) break;
    width *= 1.5;
  }
  auto cell_of = [&](const Vec3& p) {
    std::array<std::size_t, 3> c{};
    for (std::size_t k = 0; k < 3; ++k)
      c[k] = std::min(size[k] - 1, static_cast<std::size_t>((p[k] - low[k]) / width));
    return c;
  };
  auto index_of = [&size](std::size_t x, std::size_t y, std::size_t z) {
    return (x * size[1] + y) * size[2] + z;
  };
  // The atoms sorted by cell: those of cell c are order[start[c]] .. order[start[c + 1] - 1].
  std::vector<std::size_t> start(size[0] * size[1] * size[2] + 1, 0);
  std::vector<std::size_t> cell(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = cell_of(atoms[i].position);
    cell[i] = index_of(c[0], c[1], c[2]);
    ++start[cell[i] + 1];
  }
  for (std::size_t c = 1; c < start.size(); ++c)
    start[c] += start[c - 1];
  std::vector<std::size_t> order(n);
  std::vector<std::size_t> filled(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < n; ++i)
    order[filled[cell[i]]++] = i;

  // The 13 neighbours that come after a cell in the grid's order.
  static constexpr std::array<std::array<int, 3>, 13> forward = {{{0, 0, 1},
                                                                  {0, 1, -1},
                                                                  {0, 1, 0},
                                                                  {0, 1, 1},
                                                                  {1, -1, -1},
                                                                  {1, -1, 0},
                                                                  {1, -1, 1},
                                                                  {1, 0, -1},
                                                                  {1, 0, 0},
                                                                  {1, 0, 1},
                                                                  {1, 1, -1},
                                                                  {1, 1, 0},
                                                                  {1, 1, 1}}};
  for (std::size_t x = 0; x < size[0]; ++x)
    for (std::size_t y = 0; y < size[1]; ++y)
      for (std::size_t z = 0; z < size[2]; ++z) {
        const std::size_t home = index_of(x, y, z);
        if (start[home] == start[home + 1]) continue;  // most cells of a spread-out molecule are empty
        for (std::size_t a = start[home]; a < start[home + 1]; ++a)
          for (std::size_t b = a + 1; b < start[home + 1]; ++b)
            try_pair(order[a], order[b]);
        for (const auto& offset : forward) {
          const std::array<std::size_t, 3> at{x + static_cast<std::size_t>(offset[0]),
                                              y + static_cast<std::size_t>(offset[1]),
                                              z + static_cast<std::size_t>(offset[2])};
          // Wraps below 0 to a huge value, which is outside the grid as well.
          if (at[0] >= size[0] || at[1] >= size[1] || at[2] >= size[2]) continue;
          const std::size_t next = index_of(at[0], at[1], at[2]);
          for (std::size_t a = start[home]; a < start[home + 1]; ++a)
            for (std::size_t b = start[next]; b < start[next + 1]; ++b)
              try_pair(order[a], order[b]);
        }
      }
  std::sort(bonds.begin(), bonds.end());
  return bonds;
}

// A length in pixels with one decimal, never "-0.0": the same value always prints alike.
void append_pixels(std::string& text, double value) {
  value = std::isfinite(value) ? std::clamp(value, -1e9, 1e9) : 0.0;
  const auto tenths = static_cast<long long>(std::llround(value * 10.0));
  const long long whole = tenths / 10;
  const long long decimal = tenths % 10;
  if (tenths < 0 && whole == 0) text += '-';
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, whole).ptr;
  text.append(digits, end);
  text += '.';
  text += static_cast<char>('0' + (decimal < 0 ? -decimal : decimal));
}

// A colour as "#RRGGBB", each channel scaled by `shade` (0..1).
void append_colour(std::string& text, std::uint32_t colour, double shade) {
  static constexpr char hex[] = "0123456789ABCDEF";
  text += '#';
  for (int shift : {16, 8, 0}) {
    const auto channel =
        static_cast<unsigned>(std::lround(static_cast<double>((colour >> shift) & 0xFF) * shade)) & 0xFF;
    text += hex[channel >> 4];
    text += hex[channel & 0xF];
  }
}

}  // namespace

std::vector<DrawnAtom> atoms_to_draw(const Geometry& geometry, int atoms_read, bool conversion_stopped) {
  // The listing may have lowered the atom count since (" 0SCF" with " COORD"), while the store
  // still holds atoms 1..atoms_read: they are read from the columns' whole ranges.
  const auto count = static_cast<std::size_t>(std::clamp(atoms_read, 0, geometry.atom_capacity()));
  const std::span<const int> elements(geometry.atomic_numbers.begin(), count);
  const std::span<const Vec3> positions(geometry.cartesian_coords.begin(), count);
  const std::span<const int> bond_references(geometry.NA.begin(), count);
  std::vector<DrawnAtom> atoms;
  auto take = [&atoms](int element, const Vec3& position) {
    if (!is_styled_element(element)) return;
    for (double x : position)
      if (!std::isfinite(x)) return;
    atoms.push_back({element, position});
  };
  if (conversion_stopped) {
    for (std::size_t a = 0; a < count; ++a) {
      const bool not_placed = bond_references[a] != 0 && positions[a] == Vec3{0, 0, 0};
      if (elements[a] != dummy_atom && !not_placed) take(elements[a], positions[a]);
    }
    return atoms;
  }
  // The conversion has moved the positions of the atoms that are not dummy atoms, in order, to
  // the first columns.
  const auto columns = static_cast<std::size_t>(std::max(0, geometry.real_atom_count()));
  std::size_t column = 0;
  for (std::size_t a = 0; a < count && column < columns; ++a) {
    if (elements[a] == dummy_atom) continue;
    take(elements[a], positions[column++]);
  }
  return atoms;
}

void write_thumbnail(std::ostream& out, std::span<const DrawnAtom> atoms, std::string_view title) {
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << thumbnail_size << "\" height=\""
      << thumbnail_size << "\" viewBox=\"0 0 " << thumbnail_size << ' ' << thumbnail_size << "\">\n<title>";
  write_markup_text(out, title);
  out << "</title>\n"
         "<style>line{stroke:#707070;stroke-width:2;stroke-linecap:round}"
         "circle{stroke:#303030;stroke-width:0.6}</style>\n";

  // Centre and spread of the positions; the spread's principal axes turn the molecule.
  const double n = static_cast<double>(atoms.size());
  Vec3 centre{0, 0, 0};
  for (const DrawnAtom& atom : atoms)
    for (std::size_t k = 0; k < 3; ++k)
      centre[k] += atom.position[k] / n;
  Matrix3 spread{};
  for (const DrawnAtom& atom : atoms) {
    const Vec3 d{atom.position[0] - centre[0], atom.position[1] - centre[1], atom.position[2] - centre[2]};
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c)
        spread[r][c] += d[r] * d[c];
  }
  const Matrix3 axes = principal_axes(spread);

  // Picture coordinates in Å: across, up, and towards the viewer.
  std::vector<Vec3> placed;
  placed.reserve(atoms.size());
  double extent = 0;
  double nearest = -HUGE_VAL;
  double farthest = HUGE_VAL;
  for (const DrawnAtom& atom : atoms) {
    const Vec3 d{atom.position[0] - centre[0], atom.position[1] - centre[1], atom.position[2] - centre[2]};
    const Vec3 p{dot(d, axes[0]), dot(d, axes[1]), dot(d, axes[2])};
    placed.push_back(p);
    const double radius = radius_factor * covalent_radius(atom.element);
    extent = std::max({extent, std::fabs(p[0]) + radius, std::fabs(p[1]) + radius});
    nearest = std::max(nearest, p[2]);
    farthest = std::min(farthest, p[2]);
  }
  // Every atom has a radius above 0, so the extent is above 0 for any atom; the floor keeps
  // the scale finite all the same.
  const double scale = std::min(max_scale, (half_size - margin) / std::max(extent, 1e-3));
  const double depth_range = nearest - farthest;

  // Back to front: atoms by depth, each bond at the mean depth of its two atoms, drawn before an
  // atom at the same depth. Ties keep the atoms' order.
  struct Item {
    double depth;
    std::size_t first;
    std::size_t second;  // == first for an atom
  };
  std::vector<Item> items;
  const auto bonds = find_bonds(atoms);
  items.reserve(atoms.size() + bonds.size());
  for (auto [i, j] : bonds)
    items.push_back({(placed[i][2] + placed[j][2]) / 2, i, j});
  for (std::size_t i = 0; i < atoms.size(); ++i)
    items.push_back({placed[i][2], i, i});
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.depth != b.depth) return a.depth < b.depth;
    return (a.first != a.second) > (b.first != b.second);
  });

  // The circles and lines are put together in one text: a thousand atoms make a few thousand
  // numbers, which a stream would format one call at a time.
  std::string text;
  text.reserve(items.size() * 64);
  auto x_of = [&](std::size_t i) { return half_size + placed[i][0] * scale; };
  auto y_of = [&](std::size_t i) { return half_size - placed[i][1] * scale; };
  for (const Item& item : items) {
    if (item.first != item.second) {
      text += "<line x1=\"";
      append_pixels(text, x_of(item.first));
      text += "\" y1=\"";
      append_pixels(text, y_of(item.first));
      text += "\" x2=\"";
      append_pixels(text, x_of(item.second));
      text += "\" y2=\"";
      append_pixels(text, y_of(item.second));
      text += "\"/>\n";
      continue;
    }
    const std::size_t i = item.first;
    const double closeness = depth_range > 1e-9 ? (placed[i][2] - farthest) / depth_range : 1.0;
    text += "<circle cx=\"";
    append_pixels(text, x_of(i));
    text += "\" cy=\"";
    append_pixels(text, y_of(i));
    text += "\" r=\"";
    append_pixels(text, std::max(0.5, radius_factor * covalent_radius(atoms[i].element) * scale));
    text += "\" fill=\"";
    append_colour(text, element_colour(atoms[i].element),
                  farthest_shade + (nearest_shade - farthest_shade) * closeness);
    text += "\"/>\n";
  }
  out << text;
  out << "</svg>\n";
}

}  // namespace molsite
