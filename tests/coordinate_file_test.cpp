// Tests of the coordinate file: the count line, the blank line and one line per atom that is not a
// dummy atom, each with its own symbol.
#include "site/coordinate_file.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "geometry/geometry.hpp"

namespace molsite {
namespace {

TEST(CoordinateFile, MethaneGivesCountBlankLineAndFiveAtoms) {
  Geometry geometry(10);
  const int elements[] = {6, 1, 1, 1, 1};
  const Vec3 positions[] = {{0.0, 0.0, 0.0},
                            {1.09, 0.0, 0.0},
                            {-0.363333, 1.027662, 0.0},
                            {-0.363333, -0.513831, 0.889981},
                            {-0.363333, -0.513831, -0.889981}};
  geometry.set_atom_count(5);
  geometry.set_real_atom_count(5);
  for (int a = 1; a <= 5; ++a) {
    geometry.atomic_numbers[a] = elements[a - 1];
    geometry.cartesian_coords[a] = positions[a - 1];
  }
  std::ostringstream out;
  write_coordinate_file(geometry, 5, out);
  EXPECT_EQ(out.str(),
            "    5\n"
            " \n"
            " C     0.00000     0.00000     0.00000\n"
            " H     1.09000     0.00000     0.00000\n"
            " H    -0.36333     1.02766     0.00000\n"
            " H    -0.36333    -0.51383     0.88998\n"
            " H    -0.36333    -0.51383    -0.88998\n");
}

TEST(CoordinateFile, EveryAtomButDummiesKeepsItsOwnSymbol) {
  // Atoms C, dummy, Mi (98), Cb (102), H, Tv; the conversion has moved the positions of the
  // five atoms that are not dummy atoms to columns 1 to 5.
  Geometry geometry(10);
  const int elements[] = {6, 99, 98, 102, 1, 107};
  geometry.set_atom_count(6);
  geometry.set_real_atom_count(5);
  for (int a = 1; a <= 6; ++a) {
    geometry.atomic_numbers[a] = elements[a - 1];
    geometry.cartesian_coords[a] = {a * 1.0, -a * 0.5, 0.25};
  }
  geometry.cartesian_coords[5] = {12345678.0, 0.0, -0.000001};
  std::ostringstream out;
  write_coordinate_file(geometry, 6, out);
  EXPECT_EQ(out.str(),
            "    5\n"
            " \n"
            " C     1.00000    -0.50000     0.25000\n"
            "Mi     2.00000    -1.00000     0.25000\n"
            "Cb     3.00000    -1.50000     0.25000\n"
            " H     4.00000    -2.00000     0.25000\n"
            "Tv************     0.00000    -0.00000\n");
}

TEST(CoordinateFile, AnAtomWithoutElementIsLeftOutWithItsPositionAndFromTheCount) {
  // Atoms: no element (a record line read first), C, dummy, H, O; positions of the four that
  // are not dummy atoms in columns 1 to 4. Only the first four atoms were read.
  Geometry geometry(10);
  const int elements[] = {0, 6, 99, 1, 8};
  geometry.set_atom_count(5);
  for (int a = 1; a <= 5; ++a) {
    geometry.atomic_numbers[a] = elements[a - 1];
    geometry.cartesian_coords[a] = {a * 1.0, 0.0, 0.0};
  }
  geometry.set_real_atom_count(3);
  std::ostringstream out;
  write_coordinate_file(geometry, 4, out);
  EXPECT_EQ(out.str(),
            "    2\n"
            " \n"
            " C     2.00000     0.00000     0.00000\n"
            " H     3.00000     0.00000     0.00000\n");
}

}  // namespace
}  // namespace molsite
