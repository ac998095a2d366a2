// Small vector and matrix algebra in three dimensions for the chemistry read off a geometry:
// sums and products of positions, 3 × 3 matrices of rotations and reflections, and the
// eigenvalues and eigenvectors of a symmetric matrix (an inertia tensor).
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "geometry/geometry.hpp"

namespace molsite {

/// A 3 × 3 matrix by rows: m[i][j] is row i, column j (0-based).
using Mat3 = std::array<Vec3, 3>;

inline Vec3 operator+(const Vec3& a, const Vec3& b) {
  return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Vec3 operator*(double s, const Vec3& a) {
  return {s * a[0], s * a[1], s * a[2]};
}
inline double dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double norm(const Vec3& a) {
  return std::sqrt(dot(a, a));
}
/// `a` scaled to length 1; `a` itself when it has length 0.
inline Vec3 unit(const Vec3& a) {
  const double n = norm(a);
  return n > 0.0 ? (1.0 / n) * a : a;
}

inline Vec3 operator*(const Mat3& m, const Vec3& a) {
  return {dot(m[0], a), dot(m[1], a), dot(m[2], a)};
}
inline Mat3 operator*(const Mat3& a, const Mat3& b) {
  Mat3 c{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return c;
}
inline Mat3 transposed(const Mat3& m) {
  return {{{m[0][0], m[1][0], m[2][0]}, {m[0][1], m[1][1], m[2][1]}, {m[0][2], m[1][2], m[2][2]}}};
}
inline double trace(const Mat3& m) {
  return m[0][0] + m[1][1] + m[2][2];
}
inline double determinant(const Mat3& m) {
  return dot(m[0], cross(m[1], m[2]));
}
/// Sum of the squared differences of the entries.
inline double squared_difference(const Mat3& a, const Mat3& b) {
  double s = 0.0;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      s += (a[i][j] - b[i][j]) * (a[i][j] - b[i][j]);
  return s;
}

inline constexpr Mat3 identity_matrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
inline constexpr Mat3 inversion_matrix{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

/// Rotation by `angle` (radians, counter-clockwise looking down the axis) about the unit vector
/// `axis`.
inline Mat3 rotation_matrix(const Vec3& axis, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double t = 1.0 - c;
  const double x = axis[0], y = axis[1], z = axis[2];
  return {{{c + t * x * x, t * x * y - s * z, t * x * z + s * y},
           {t * x * y + s * z, c + t * y * y, t * y * z - s * x},
           {t * x * z - s * y, t * y * z + s * x, c + t * z * z}}};
}

/// Reflection through the plane through the origin whose unit normal is `normal`.
inline Mat3 reflection_matrix(const Vec3& normal) {
  Mat3 m = identity_matrix;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      m[i][j] -= 2.0 * normal[i] * normal[j];
  return m;
}

/// Eigenvalues of a symmetric matrix in rising order, with their unit eigenvectors.
struct SymmetricEigen {
  std::array<double, 3> values{};
  std::array<Vec3, 3> vectors{};  ///< vectors[k] belongs to values[k]
};

/// Eigenvalues and eigenvectors of the symmetric matrix `a` by cyclic Jacobi rotations (only
/// the upper triangle is read). Each eigenvector is turned so that its largest component is
/// positive, so that the same matrix always gives the same vectors.
inline SymmetricEigen symmetric_eigen(Mat3 a) {
  Mat3 v = identity_matrix;  // columns are the eigenvectors
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    const double diagonal = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
    if (off == 0.0 || off <= 1e-32 * diagonal) break;
    for (std::size_t p = 0; p < 2; ++p) {
      for (std::size_t q = p + 1; q < 3; ++q) {
        if (a[p][q] == 0.0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0);
        const double s = t * c;
        for (std::size_t k = 0; k < 3; ++k) {  // a = J^T a J, one side after the other
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (std::size_t k = 0; k < 3; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (std::size_t k = 0; k < 3; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
    }
  }
  std::array<std::size_t, 3> order{0, 1, 2};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = i + 1; j < 3; ++j)
      if (a[order[j]][order[j]] < a[order[i]][order[i]]) std::swap(order[i], order[j]);
  SymmetricEigen result;
  for (std::size_t k = 0; k < 3; ++k) {
    const std::size_t col = order[k];
    result.values[k] = a[col][col];
    Vec3 e{v[0][col], v[1][col], v[2][col]};
    std::size_t largest = 0;
    for (std::size_t i = 1; i < 3; ++i)
      if (std::fabs(e[i]) > std::fabs(e[largest])) largest = i;
    result.vectors[k] = e[largest] < 0 ? -1.0 * e : e;
  }
  return result;
}

}  // namespace molsite
