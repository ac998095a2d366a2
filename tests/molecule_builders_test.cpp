// The builders hand the molecules over in list order, each built once and at most a window ahead
// of the one taken, and build nothing more once stopped after a failure.
#include "run/molecule_builders.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

namespace molsite {
namespace {

// Counts the builds of each molecule and checks, as each starts, that it is within the window
// of the molecule the run asks for.
struct Builds {
  Builds(int count, std::size_t window_length)
      : times(static_cast<std::size_t>(count) + 1), window(window_length) {}

  MoleculeBuilders::Build build(int failing = 0) {
    return [this, failing](MoleculeWork&, int molecule, BuiltMolecule& built) {
      times[static_cast<std::size_t>(molecule)].fetch_add(1);
      // take(i) lets molecule i + window start only once it has taken i: asked is i by then.
      if (molecule > asked.load() + static_cast<int>(window)) beyond_window.store(true);
      built.step.molecule = molecule;
      built.step.messages = "molecule " + std::to_string(molecule) + "\n";
      if (molecule == failing) throw std::runtime_error("fault in molecule " + std::to_string(molecule));
      built.tally.molecules = 1;
    };
  }
  BuiltMolecule take(MoleculeBuilders& builders, int molecule) {
    asked.store(molecule);
    return builders.take(molecule);
  }
  int built(int molecule) const { return times[static_cast<std::size_t>(molecule)].load(); }

  std::vector<std::atomic<int>> times;  // builds of molecule i at i
  std::size_t window;
  std::atomic<int> asked{0};
  std::atomic<bool> beyond_window{false};
};

TEST(MoleculeBuilders, HandEveryMoleculeOverOnceInListOrder) {
  constexpr int count = 40;
  for (std::size_t window = 1; window <= 10; ++window) {
    for (std::size_t workers = 1; workers <= 4; ++workers) {
      SCOPED_TRACE(::testing::Message() << "window " << window << ", " << workers << " workers");
      Builds builds(count, window);
      MoleculeBuilders builders(workers, count, window, builds.build());
      for (int i = 1; i <= count; ++i) {
        BuiltMolecule built = builds.take(builders, i);
        ASSERT_FALSE(built.failure);
        EXPECT_EQ(built.step.molecule, i);
        EXPECT_EQ(built.step.messages, "molecule " + std::to_string(i) + "\n");
        EXPECT_EQ(built.tally.molecules, 1);
      }
      builders.stop();
      for (int i = 1; i <= count; ++i)
        EXPECT_EQ(builds.built(i), 1) << "molecule " << i;
      EXPECT_FALSE(builds.beyond_window.load());
    }
  }
}

TEST(MoleculeBuilders, AFailureIsHandedOverWithItsStepAndStopEndsTheBuilding) {
  constexpr int count = 100;
  constexpr int failing = 7;
  for (std::size_t window = 1; window <= 10; ++window) {
    for (std::size_t workers = 1; workers <= 4; ++workers) {
      SCOPED_TRACE(::testing::Message() << "window " << window << ", " << workers << " workers");
      Builds builds(count, window);
      MoleculeBuilders builders(workers, count, window, builds.build(failing));
      for (int i = 1; i < failing; ++i)
        ASSERT_FALSE(builds.take(builders, i).failure);
      BuiltMolecule built = builds.take(builders, failing);
      ASSERT_TRUE(built.failure);
      EXPECT_THROW(std::rethrow_exception(built.failure), std::runtime_error);
      EXPECT_EQ(built.step.messages, "molecule 7\n");  // what was written before the fault
      builders.stop();
      // Each molecule up to the failing one was built once; nothing was built twice, and nothing
      // beyond the window of the failing molecule.
      for (int i = 1; i <= count; ++i) {
        SCOPED_TRACE(i);
        if (i <= failing) {
          EXPECT_EQ(builds.built(i), 1);
        }
        EXPECT_LE(builds.built(i), i <= failing + static_cast<int>(window) ? 1 : 0);
      }
      EXPECT_FALSE(builds.beyond_window.load());
    }
  }
}

}  // namespace
}  // namespace molsite
