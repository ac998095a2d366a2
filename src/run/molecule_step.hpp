// One molecule's step of the run, as a builder thread makes it: the molecule's notes and data set
// read (the data set opened ahead), the molecule taken from the record of the last build when
// nothing it is built from has changed and its files still hold what that build wrote, else
// built; this build's record of it kept; its files handed to the writer in the order they are
// put in place.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "run/build_record.hpp"
#include "run/datasets_ahead.hpp"
#include "run/molecule_builders.hpp"
#include "run/site_archive.hpp"
#include "site/molecule_build.hpp"

namespace molsite {

/// What every molecule's step takes from the run.
struct MoleculeSteps {
  BuildSettings build;
  const std::vector<bool>& shares_files;  ///< molecule i at i - 1: a file of it is another's too
  std::uint64_t site_inputs;              ///< see site_inputs(); 0: no record is kept
  const BuildRecord& last_build;
  BuildRecord& this_build;        ///< each builder keeps the records of its own molecules
  DatasetsAhead& datasets_ahead;  ///< each builder takes its molecule's data set
  /// With --archive, molecule i at i - 1: what the archive takes of it, noted by its step;
  /// empty without.
  std::span<MoleculeForArchive> archive{};
};

/// Makes molecule i's step (1-based) into `built`, with the buffers of `work`. (A file that the
/// molecule no longer has, such as the thumbnail of a geometry it lost, goes at the end of a
/// completed run: see stale_files.)
void make_molecule_step(const MoleculeSteps& steps, MoleculeWork& work, int i, BuiltMolecule& built);

}  // namespace molsite
