// Shared pieces of the geometry fault reports.
#pragma once

#include <cmath>

namespace molsite {

/// Width of the field in which some fault reports write an integer x: 1 plus the nearest
/// integer to log10(x + 1.1), computed in single precision (1 for 0..2, 2 for 3..30, ...).
inline int number_width(double x) {
  float v = std::log10(static_cast<float>(x) + 1.1f);
  return 1 + static_cast<int>(std::lround(v));
}

}  // namespace molsite
