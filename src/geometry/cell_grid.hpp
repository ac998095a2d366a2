// A grid of cubic cells over a set of positions, for finding the atoms near a point without
// trying every atom: the search for symmetry looks up the atom an operation carries each atom
// to, the bond search the neighbours of each atom.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>
#include <span>
#include <vector>

#include "geometry/geometry.hpp"

namespace molsite {

/// The positions sorted into cells at least `reach` wide and, for a spread-out set, about one
/// position per cell (so that there are never many more cells than positions, however far
/// apart they lie). The positions must be finite; the grid keeps no reference to them.
class CellGrid {
 public:
  /// Cells over `positions` (at least one) for looking up points within `reach` (Å, > 0).
  CellGrid(std::span<const Vec3> positions, double reach) : reach_(reach) {
    low_ = high_ = positions.front();
    for (const Vec3& p : positions)
      for (std::size_t i = 0; i < 3; ++i) {
        low_[i] = std::min(low_[i], p[i]);
        high_[i] = std::max(high_[i], p[i]);
      }
    const double extent = std::max({high_[0] - low_[0], high_[1] - low_[1], high_[2] - low_[2]});
    side_ = std::max({reach, extent / std::cbrt(static_cast<double>(positions.size())),
                      std::numeric_limits<double>::min()});
    for (std::size_t i = 0; i < 3; ++i)
      cells_[i] = static_cast<int>((high_[i] - low_[i]) / side_) + 1;
    start_.assign(static_cast<std::size_t>(cells_[0]) * static_cast<std::size_t>(cells_[1]) *
                          static_cast<std::size_t>(cells_[2]) +
                      1,
                  0);
    std::vector<std::size_t> cell_of(positions.size());
    for (std::size_t a = 0; a < positions.size(); ++a) {
      cell_of[a] = index(cell(positions[a][0], 0), cell(positions[a][1], 1), cell(positions[a][2], 2));
      ++start_[cell_of[a] + 1];
    }
    std::partial_sum(start_.begin(), start_.end(), start_.begin());
    members_.resize(positions.size());
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (std::size_t a = 0; a < positions.size(); ++a)
      members_[static_cast<std::size_t>(fill[cell_of[a]]++)] = static_cast<int>(a);
  }

  /// Calls `visit(k)` (k the 0-based place of a position) for the positions of every cell that
  /// a point within reach of `p` falls in, which includes every position within reach of `p`,
  /// until a call returns true. True when one did.
  template <class Visit>
  bool any_near(const Vec3& p, Visit&& visit) const {
    std::array<int, 3> from{}, to{};
    for (std::size_t i = 0; i < 3; ++i) {
      if (!(p[i] >= low_[i] - reach_ && p[i] <= high_[i] + reach_)) return false;
      from[i] = cell(p[i] - reach_, i);
      to[i] = cell(p[i] + reach_, i);
    }
    for (int x = from[0]; x <= to[0]; ++x)
      for (int y = from[1]; y <= to[1]; ++y)
        for (int z = from[2]; z <= to[2]; ++z) {
          const std::size_t c = index(x, y, z);
          for (int k = start_[c]; k < start_[c + 1]; ++k)
            if (visit(members_[static_cast<std::size_t>(k)])) return true;
        }
    return false;
  }

  /// True when the whole set lies in one cell: a look-up then visits every position.
  bool single_cell() const { return cells_[0] == 1 && cells_[1] == 1 && cells_[2] == 1; }

 private:
  int cell(double coordinate, std::size_t axis) const {
    const double at =
        std::clamp((coordinate - low_[axis]) / side_, 0.0, static_cast<double>(cells_[axis] - 1));
    return static_cast<int>(at);
  }
  std::size_t index(int x, int y, int z) const {
    return (static_cast<std::size_t>(x) * static_cast<std::size_t>(cells_[1]) + static_cast<std::size_t>(y)) *
               static_cast<std::size_t>(cells_[2]) +
           static_cast<std::size_t>(z);
  }

  double reach_;
  Vec3 low_{}, high_{};
  double side_ = 1.0;
  std::array<int, 3> cells_{};
  std::vector<int> start_;    // positions of cell c: members_[start_[c]] .. members_[start_[c + 1] - 1]
  std::vector<int> members_;  // places of the positions, cell after cell
};

}  // namespace molsite
