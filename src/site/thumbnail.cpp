// Draws a molecule's thumbnail: principal axes of the atoms' positions give the picture plane
// (the two of largest spread) and the depth (the third), bonds come from covalent radii, and
// circles and lines are written back to front so that nearer atoms cover farther ones.
#include "site/thumbnail.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "geometry/elements.hpp"
#include "site/catalogue_text.hpp"

namespace molsite {

namespace {

using Matrix3 = std::array<Vec3, 3>;

constexpr double half_size = thumbnail_size / 2.0;
constexpr double margin = 4.0;               // pixels left free at the picture's edge
constexpr double max_scale = 40.0;           // pixels per Å, so that a small molecule is not blown up
constexpr double radius_factor = 0.6;        // circle radius as a share of the covalent radius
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

// An atom as the bond search sees it: its element, its position and its place among the atoms
// drawn.
struct SearchedAtom {
  int element;
  Vec3 position;
  std::size_t atom;
};

SearchedAtom searched(std::span<const DrawnAtom> atoms, std::size_t i) {
  return {atoms[i].element, atoms[i].position, i};
}

// The table's bond rule between two atoms.
bool bonded(const SearchedAtom& a, const SearchedAtom& b) {
  const Vec3 d{a.position[0] - b.position[0], a.position[1] - b.position[1], a.position[2] - b.position[2]};
  return molsite::bonded(a.element, b.element, std::sqrt(dot(d, d)));
}

}  // namespace

std::vector<AtomPair> find_bonds_pairwise(std::span<const DrawnAtom> atoms) {
  std::vector<SearchedAtom> searched_atoms;
  searched_atoms.reserve(atoms.size());
  for (std::size_t i = 0; i < atoms.size(); ++i)
    searched_atoms.push_back(searched(atoms, i));
  std::vector<AtomPair> bonds;
  for (std::size_t i = 0; i < atoms.size(); ++i)
    for (std::size_t j = i + 1; j < atoms.size(); ++j)
      if (bonded(searched_atoms[i], searched_atoms[j])) bonds.emplace_back(i, j);
  return bonds;
}

// The atoms are sorted into a grid of cells at least as wide as the longest possible bond, so
// that an atom's partners lie in its own cell or one of the 26 around it: a molecule of a
// thousand atoms costs a few ten thousand pairs instead of half a million. Only the cells that
// hold atoms are visited, and their atoms lie side by side in memory.
std::vector<AtomPair> find_bonds(std::span<const DrawnAtom> atoms) {
  const std::size_t n = atoms.size();
  // A small molecule's pairs are fewer than the cells' bookkeeping would cost.
  if (n <= small_molecule) return find_bonds_pairwise(atoms);
  std::vector<SearchedAtom> searched_atoms;
  searched_atoms.reserve(n);
  Vec3 low{HUGE_VAL, HUGE_VAL, HUGE_VAL};
  Vec3 high{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  double longest = 0;  // the longest bond that two of the atoms could make
  for (std::size_t i = 0; i < n; ++i) {
    searched_atoms.push_back(searched(atoms, i));
    for (std::size_t k = 0; k < 3; ++k) {
      low[k] = std::min(low[k], atoms[i].position[k]);
      high[k] = std::max(high[k], atoms[i].position[k]);
    }
    longest = std::max(longest, longest_bond(atoms[i].element, atoms[i].element));
  }
  const double extent = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
  if (!(extent < 1e6)) return find_bonds_pairwise(atoms);  // positions far apart or not finite

  // Cells wider than the longest possible bond by a margin that rounding cannot eat up, at most 8
  // per atom (wider cells where the atoms are spread thin).
  double width = longest + 0.01;
  std::array<int, 3> size{};
  for (;;) {
    for (std::size_t k = 0; k < 3; ++k)
      size[k] = static_cast<int>((high[k] - low[k]) / width) + 1;
    if (static_cast<double>(size[0]) * size[1] * size[2] <= 8.0 * static_cast<double>(n)) break;
    width *= 1.5;
  }
  auto index_of = [&size](int x, int y, int z) {
    return static_cast<std::size_t>((x * size[1] + y) * size[2] + z);
  };
  // Each atom's cell, and the atoms sorted by cell: those of cell c are sorted[start[c]] ..
  // sorted[start[c + 1] - 1].
  std::vector<std::array<int, 3>> cell(n);
  const auto cells = static_cast<std::size_t>(size[0]) * static_cast<std::size_t>(size[1]) *
                     static_cast<std::size_t>(size[2]);
  std::vector<std::size_t> start(cells + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < 3; ++k)
      cell[i][k] = std::min(size[k] - 1, static_cast<int>((atoms[i].position[k] - low[k]) / width));
    ++start[index_of(cell[i][0], cell[i][1], cell[i][2]) + 1];
  }
  for (std::size_t c = 1; c < start.size(); ++c)
    start[c] += start[c - 1];
  std::vector<SearchedAtom> sorted(n);
  std::vector<std::size_t> filled(start.begin(), start.end() - 1);
  for (std::size_t i = 0; i < n; ++i)
    sorted[filled[index_of(cell[i][0], cell[i][1], cell[i][2])]++] = searched_atoms[i];

  // Each pair of neighbouring cells is searched once, from the first of the two in the grid's
  // order. The cells of a row (x, y) follow one another, so that three neighbours in a row are
  // one span of the sorted atoms: a cell that holds atoms is searched with itself and the next
  // cell of its row, and with the three cells around z in the rows (x, y + 1), (x + 1, y - 1),
  // (x + 1, y) and (x + 1, y + 1).
  std::vector<AtomPair> bonds;
  auto search = [&](std::size_t a_begin, std::size_t a_end, std::size_t b_begin, std::size_t b_end) {
    for (std::size_t a = a_begin; a < a_end; ++a)
      for (std::size_t b = std::max(b_begin, a + 1); b < b_end; ++b)
        if (bonded(sorted[a], sorted[b]))
          bonds.emplace_back(std::min(sorted[a].atom, sorted[b].atom),
                             std::max(sorted[a].atom, sorted[b].atom));
  };
  static constexpr std::array<std::array<int, 2>, 4> next_rows = {{{0, 1}, {1, -1}, {1, 0}, {1, 1}}};
  for (std::size_t first = 0; first < n;) {
    const auto [x, y, z] = cell[sorted[first].atom];
    const std::size_t end = start[index_of(x, y, z) + 1];
    search(first, end, first, start[index_of(x, y, std::min(z + 1, size[2] - 1)) + 1]);
    for (const auto& [dx, dy] : next_rows) {
      if (x + dx >= size[0] || y + dy < 0 || y + dy >= size[1]) continue;
      search(first, end, start[index_of(x + dx, y + dy, std::max(z - 1, 0))],
             start[index_of(x + dx, y + dy, std::min(z + 1, size[2] - 1)) + 1]);
    }
    first = end;
  }
  return bonds;
}

namespace {

// The pieces of an element of the picture, put one after the other at `at`; each returns the
// end of what it put. An element is put together in a small buffer and joins the picture whole:
// a thousand atoms make a few thousand numbers, which a string would take a character at a time.
char* put(char* at, std::string_view text) {
  return std::copy(text.begin(), text.end(), at);
}

// A length in pixels with one decimal, never "-0.0": the same value always prints alike. Takes
// at most 13 characters.
char* put_pixels(char* at, double value) {
  value = std::isfinite(value) ? std::clamp(value, -1e9, 1e9) : 0.0;
  const auto tenths = static_cast<long long>(std::llround(value * 10.0));
  const long long whole = tenths / 10;
  const long long decimal = tenths % 10;
  if (tenths < 0 && whole == 0) *at++ = '-';
  at = std::to_chars(at, at + 11, whole).ptr;
  *at++ = '.';
  *at++ = static_cast<char>('0' + (decimal < 0 ? -decimal : decimal));
  return at;
}

// A colour as "#RRGGBB", each channel scaled by `shade` (0..1).
char* put_colour(char* at, std::uint32_t colour, double shade) {
  static constexpr char hex[] = "0123456789ABCDEF";
  *at++ = '#';
  for (int shift : {16, 8, 0}) {
    const auto channel =
        static_cast<unsigned>(std::lround(static_cast<double>((colour >> shift) & 0xFF) * shade)) & 0xFF;
    *at++ = hex[channel >> 4];
    *at++ = hex[channel & 0xF];
  }
  return at;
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
    if (!is_real_element(element)) return;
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
  // atom at the same depth; bonds at one depth in the order of their atoms, atoms in theirs.
  struct Item {
    double depth;
    std::size_t first;
    std::size_t second;  // == first for an atom
  };
  const std::vector<AtomPair> bonds = find_bonds(atoms);
  std::vector<Item> items;
  items.reserve(bonds.size() + atoms.size());
  for (const auto& [i, j] : bonds)
    items.push_back({(placed[i][2] + placed[j][2]) / 2, i, j});
  for (std::size_t i = 0; i < atoms.size(); ++i)
    items.push_back({placed[i][2], i, i});
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    if (a.depth != b.depth) return a.depth < b.depth;
    const bool a_is_bond = a.first != a.second;
    const bool b_is_bond = b.first != b.second;
    if (a_is_bond != b_is_bond) return a_is_bond;
    return a.first != b.first ? a.first < b.first : a.second < b.second;
  });

  std::string text;
  text.reserve(items.size() * 64);
  auto x_of = [&](std::size_t i) { return half_size + placed[i][0] * scale; };
  auto y_of = [&](std::size_t i) { return half_size - placed[i][1] * scale; };
  std::array<char, 128> element;  // a line, the longest, takes at most 84 characters
  for (const Item& item : items) {
    char* end = element.data();
    if (item.first != item.second) {
      const std::size_t i = item.first;
      const std::size_t j = item.second;
      end = put_pixels(put(end, "<line x1=\""), x_of(i));
      end = put_pixels(put(end, "\" y1=\""), y_of(i));
      end = put_pixels(put(end, "\" x2=\""), x_of(j));
      end = put_pixels(put(end, "\" y2=\""), y_of(j));
      end = put(end, "\"/>\n");
    } else {
      const std::size_t i = item.first;
      const double closeness = depth_range > 1e-9 ? (placed[i][2] - farthest) / depth_range : 1.0;
      end = put_pixels(put(end, "<circle cx=\""), x_of(i));
      end = put_pixels(put(end, "\" cy=\""), y_of(i));
      end = put_pixels(put(end, "\" r=\""),
                       std::max(0.5, radius_factor * covalent_radius(atoms[i].element) * scale));
      end = put_colour(put(end, "\" fill=\""), element_colour(atoms[i].element),
                       farthest_shade + (nearest_shade - farthest_shade) * closeness);
      end = put(end, "\"/>\n");
    }
    text.append(element.data(), end);
  }
  out << text;
  out << "</svg>\n";
}

}  // namespace molsite
