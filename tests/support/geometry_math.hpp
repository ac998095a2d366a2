// Independent geometry for the tests: distances, bond angles and dihedrals measured from
// Cartesian positions, to check converted coordinates against the internal coordinates given.
#pragma once

#include <array>
#include <cmath>
#include <numbers>

namespace molsite::testing {

using Point = std::array<double, 3>;

inline constexpr double degree = std::numbers::pi / 180.0;

inline Point minus(const Point& a, const Point& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline double dot(const Point& a, const Point& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double length(const Point& a) {
  return std::sqrt(dot(a, a));
}

/// Distance between two positions (Å).
inline double distance(const Point& a, const Point& b) {
  return length(minus(a, b));
}

/// Bond angle a-b-c at b, in degrees.
inline double angle(const Point& a, const Point& b, const Point& c) {
  Point u = minus(a, b);
  Point v = minus(c, b);
  return std::acos(dot(u, v) / (length(u) * length(v))) / degree;
}

/// Dihedral a-b-c-d in degrees, -180..180: positive when, looking from b towards c, the bond
/// c-d is turned clockwise from the bond b-a.
inline double dihedral(const Point& a, const Point& b, const Point& c, const Point& d) {
  Point b1 = minus(b, a);
  Point b2 = minus(c, b);
  Point b3 = minus(d, c);
  return std::atan2(length(b2) * dot(b1, cross(b2, b3)), dot(cross(b1, b2), cross(b2, b3))) / degree;
}

/// Difference of two angles in degrees, brought into -180..180.
inline double turn_difference(double a, double b) {
  return std::remainder(a - b, 360.0);
}

}  // namespace molsite::testing
