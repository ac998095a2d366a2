// Tests of the first view's turn: a proper rotation, the largest spread across, a straight
// molecule along x and a flat ring facing the viewer, both with the viewer's tilt. That the viewer
// kit turns coordinate files the same way is tested with the built site (thumbnail_e2e_test).
#include "site/first_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "support/geometry_math.hpp"

namespace molsite {
namespace {

TEST(FirstView, IsAProperTurnWithTheLargestSpreadAcrossAndTheViewersTilt) {
  // Positions spread most along one direction, less along a second and least along a third,
  // none of them an axis: turned, the largest spread lies across, the least along the line of
  // sight (but for the tilt), and distances and handedness are those of the positions.
  std::mt19937 random(5);
  std::uniform_real_distribution<double> place(-1, 1);
  const double c = std::cos(0.6), s = std::sin(0.6);
  std::vector<Vec3> positions(30);
  for (Vec3& p : positions) {
    const double a = 6 * place(random), b = 3 * place(random), d = place(random);
    p = {c * a - s * b, c * s * a + c * c * b - s * d, s * s * a + s * c * b + c * d};
  }
  const std::vector<Vec3> turned = first_view(positions);
  ASSERT_EQ(turned.size(), positions.size());
  for (std::size_t i = 1; i < positions.size(); ++i)
    EXPECT_NEAR(testing::distance(turned[i], turned[0]), testing::distance(positions[i], positions[0]),
                1e-12);
  auto handedness = [](const std::vector<Vec3>& p) {
    return testing::dot(testing::cross(testing::minus(p[1], p[0]), testing::minus(p[2], p[0])),
                        testing::minus(p[3], p[0]));
  };
  EXPECT_NEAR(handedness(turned), handedness(positions), 1e-9);
  Vec3 spread{};
  for (const Vec3& p : turned)
    for (std::size_t k = 0; k < 3; ++k)
      spread[k] += p[k] * p[k];
  EXPECT_GT(spread[0], 2 * spread[1]);
  EXPECT_GT(spread[1], 2 * spread[2]);

  // A straight molecule lies along x, then turned 15 degrees about the vertical axis; a flat ring
  // faces the viewer, tilted 20 degrees about the horizontal axis and 15 about the vertical one.
  const double tilt = 20 * testing::degree;
  const double turn = 15 * testing::degree;
  const std::vector<Vec3> chain = first_view(std::vector<Vec3>{{0, 0, -2}, {0, 0, 0}, {0, 0, 2.5}});
  for (const Vec3& p : chain) {
    EXPECT_NEAR(p[1], 0, 1e-12);
    EXPECT_NEAR(p[2], -std::tan(turn) * p[0], 1e-12);
  }
  EXPECT_NEAR(std::fabs(chain[0][0] - chain[2][0]), 4.5 * std::cos(turn), 1e-12);
  const Vec3 normal{std::sin(turn) * std::cos(tilt), -std::sin(tilt), std::cos(turn) * std::cos(tilt)};
  std::vector<Vec3> ring;  // benzene in the xz plane
  for (int k = 0; k < 6; ++k)
    for (double r : {1.397, 2.481})
      ring.push_back(
          {r * std::cos(k * std::numbers::pi / 3) + 1, -2, r * std::sin(k * std::numbers::pi / 3)});
  for (const Vec3& p : first_view(ring))
    EXPECT_NEAR(testing::dot(p, normal), 0, 1e-12);

  // One position stays where it is.
  EXPECT_EQ(first_view(std::vector<Vec3>{{1, 2, 3}}), (std::vector<Vec3>{{1, 2, 3}}));
}

}  // namespace
}  // namespace molsite
