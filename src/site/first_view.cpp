// The first view's turn, written as the viewer kit writes it (viewer/kit_molecule.js): the same
// sums in the same order, the same Jacobi rotations and the same choice of axes, so that both
// find the same axes even where two spreads are equal (a flat ring, a tetrahedron) and any
// choice would do.
#include "site/first_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace molsite {

namespace {

double dot(const Vec3& a, const Vec3& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

FirstView::FirstView(std::span<const Vec3> positions) {
  const std::size_t n = positions.size();
  if (n < 2) return;
  turns_ = true;
  const double count = static_cast<double>(n);
  for (const Vec3& p : positions)
    for (std::size_t k = 0; k < 3; ++k)
      centre_[k] += p[k] / count;
  std::array<Vec3, 3> m{};  // the spread of the positions about their centre
  for (const Vec3& p : positions) {
    const Vec3 d{p[0] - centre_[0], p[1] - centre_[1], p[2] - centre_[2]};
    for (std::size_t r = 0; r < 3; ++r)
      for (std::size_t c = 0; c < 3; ++c)
        m[r][c] += d[r] * d[c];
  }

  // Jacobi rotations diagonalise the spread; the columns of v become its axes.
  std::array<Vec3, 3> v{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double off = m[0][1] * m[0][1] + m[0][2] * m[0][2] + m[1][2] * m[1][2];
    if (off <= 1e-30 * (m[0][0] * m[0][0] + m[1][1] * m[1][1] + m[2][2] * m[2][2])) break;
    for (std::size_t p = 0; p < 2; ++p) {
      for (std::size_t q = p + 1; q < 3; ++q) {
        if (m[p][q] == 0) continue;
        const double theta = (m[q][q] - m[p][p]) / (2 * m[p][q]);
        const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double cs = 1 / std::sqrt(t * t + 1);
        const double sn = t * cs;
        for (std::size_t k = 0; k < 3; ++k) {
          const double x = m[k][p];
          const double y = m[k][q];
          m[k][p] = cs * x - sn * y;
          m[k][q] = sn * x + cs * y;
        }
        for (std::size_t k = 0; k < 3; ++k) {
          const double x = m[p][k];
          const double y = m[q][k];
          m[p][k] = cs * x - sn * y;
          m[q][k] = sn * x + cs * y;
        }
        for (std::size_t k = 0; k < 3; ++k) {
          const double x = v[k][p];
          const double y = v[k][q];
          v[k][p] = cs * x - sn * y;
          v[k][q] = sn * x + cs * y;
        }
      }
    }
  }
  // The axes by falling spread, equal spreads in the order found; the third the cross product of
  // the first two, so that the turn is never a mirror image.
  std::array<std::size_t, 3> order{0, 1, 2};
  std::stable_sort(order.begin(), order.end(),
                   [&m](std::size_t a, std::size_t b) { return m[a][a] > m[b][b]; });
  first_ = {v[0][order[0]], v[1][order[0]], v[2][order[0]]};
  second_ = {v[0][order[1]], v[1][order[1]], v[2][order[1]]};
  third_ = {first_[1] * second_[2] - first_[2] * second_[1], first_[2] * second_[0] - first_[0] * second_[2],
            first_[0] * second_[1] - first_[1] * second_[0]};

  constexpr double tilt = 20 * std::numbers::pi / 180;  // about the horizontal axis
  constexpr double turn = 15 * std::numbers::pi / 180;  // about the vertical axis
  cos_tilt_ = std::cos(tilt);
  sin_tilt_ = std::sin(tilt);
  cos_turn_ = std::cos(turn);
  sin_turn_ = std::sin(turn);
}

Vec3 FirstView::operator()(const Vec3& position) const {
  if (!turns_) return position;
  const Vec3 d{position[0] - centre_[0], position[1] - centre_[1], position[2] - centre_[2]};
  const double x = dot(d, first_);
  const double y = dot(d, second_);
  const double z = dot(d, third_);
  const double y1 = cos_tilt_ * y - sin_tilt_ * z;
  const double z1 = sin_tilt_ * y + cos_tilt_ * z;
  return {cos_turn_ * x + sin_turn_ * z1, y1, -sin_turn_ * x + cos_turn_ * z1};
}

std::vector<Vec3> first_view(std::span<const Vec3> positions) {
  const FirstView view(positions);
  std::vector<Vec3> turned;
  turned.reserve(positions.size());
  for (const Vec3& p : positions)
    turned.push_back(view(p));
  return turned;
}

}  // namespace molsite
