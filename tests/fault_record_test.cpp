// Tests of the record of a molecule's geometry faults: each fault once, in the order found.
#include "geometry/fault_record.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace molsite {
namespace {

TEST(FaultRecord, KeepsEachFaultOnceInTheOrderFirstFound) {
  FaultRecord record;
  EXPECT_TRUE(record.faults().empty());
  // Five faults with two repeats leave three. too_many_atoms has the value 0 but is found last
  // among the new ones, so a record sorted by value would fail here.
  const GeometryFault found[] = {GeometryFault::coincident_atoms, GeometryFault::no_atoms,
                                 GeometryFault::coincident_atoms, GeometryFault::too_many_atoms,
                                 GeometryFault::no_atoms};
  for (GeometryFault fault : found)
    record.add(fault);
  EXPECT_EQ(std::vector<GeometryFault>(record.faults().begin(), record.faults().end()),
            (std::vector<GeometryFault>{GeometryFault::coincident_atoms, GeometryFault::no_atoms,
                                        GeometryFault::too_many_atoms}));
  EXPECT_TRUE(record.contains(GeometryFault::no_atoms));
  EXPECT_FALSE(record.contains(GeometryFault::read_fault));
}

TEST(FaultRecord, HoldsEveryKind) {
  FaultRecord record;
  // The test and decrement in one step let the unsigned k run from geometry_fault_kinds - 1 down
  // to 0 without wrapping inside the loop. Adding in falling order puts the highest value in front
  // and 0 at the back.
  for (std::size_t k = geometry_fault_kinds; k-- > 0;)
    record.add(static_cast<GeometryFault>(k));
  // Stops the test on a wrong size, before front() and back() could be called on an empty record.
  ASSERT_EQ(record.faults().size(), geometry_fault_kinds);
  EXPECT_EQ(record.faults().front(), GeometryFault::symmetry_function_not_allowed);
  EXPECT_EQ(record.faults().back(), GeometryFault::too_many_atoms);
}

}  // namespace
}  // namespace molsite
