// The viewer's first view of a molecule: its atoms turned about their centre so that the
// principal axes of the spread of their positions lie along x, y and z (the largest spread
// across), then tilted 20 degrees about the horizontal and 15 degrees about the vertical axis, so
// that atoms in one plane with the line of sight do not hide one another. The viewer kit turns
// the atoms of a coordinate file this way before it draws them; the thumbnails turn the same
// positions with the same arithmetic, operation for operation, so that both show one picture.
#pragma once

#include <span>
#include <vector>

#include "geometry/geometry.hpp"

namespace molsite {

/// The turn of the first view of a set of positions: a proper rotation about their mean, found from
/// them all, that can then be applied to each (or to some of them only).
class FirstView {
 public:
  explicit FirstView(std::span<const Vec3> positions);

  /// A position of the set (Å) turned into the first view: x to the right, y up, z towards the
  /// viewer. A set of fewer than two positions is not turned.
  Vec3 operator()(const Vec3& position) const;

 private:
  bool turns_ = false;
  Vec3 centre_{};
  Vec3 first_{};  // the axes of the spread, largest first
  Vec3 second_{};
  Vec3 third_{};
  double cos_tilt_ = 1;
  double sin_tilt_ = 0;
  double cos_turn_ = 1;
  double sin_turn_ = 0;
};

/// The positions (Å) turned into the first view.
std::vector<Vec3> first_view(std::span<const Vec3> positions);

}  // namespace molsite
