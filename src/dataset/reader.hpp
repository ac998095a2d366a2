// Reads the geometry block of a data set, one atom per line, into the geometry store, then
// completes it (connectivity of the first atoms, checks, conversion, Cartesian requests).
#pragma once

#include <string_view>

#include "dataset/completion.hpp"
#include "geometry/workspace.hpp"

namespace molsite {

/// What the geometry block turned out to be.
enum class ReadOutcome {
  /// A geometry: atom_count and real_atom_count give the atoms it has, which after a fault are
  /// those the fault left (0 when it left none).
  geometry,
  /// Flag fields began with letters and every coordinate from atom 2 on is a whole number: the
  /// block holds no geometry. Both counts are 0.
  not_a_geometry,
  /// Flag fields began with letters on a line holding a protein-data-bank record word: the data
  /// set is a record file. Both counts are 0.
  record_file,
};

/// What the block was when it was no geometry, in plain words; empty for a geometry.
constexpr std::string_view describe(ReadOutcome outcome) {
  switch (outcome) {
    case ReadOutcome::geometry:
      break;
    case ReadOutcome::not_a_geometry:
      return "no geometry: flags written as letters on whole-number values";
    case ReadOutcome::record_file:
      return "no geometry: the data set reads as a protein data bank record file";
  }
  return {};
}

/// What reading a geometry block found, and what its completion left in the store.
struct GeometryRead {
  ReadOutcome outcome = ReadOutcome::geometry;
  /// Not completed (a fault stopped the reading) counts as positions still to be placed.
  CompletedPositions positions = CompletedPositions::to_be_placed;
  /// One of the two faults that end the run: a label of another length after labels of 27
  /// characters, or an atom that its connectivity cannot place. Its report is the end of the
  /// page; the run ends once that page is in place.
  bool ends_run = false;
};

/// Reads the geometry block from ws.dataset (positioned after the keyword and title lines)
/// into ws.geometry, completes it when the block ended normally, and returns what it found.
/// Faults are reported on ws.listing; after one that ends the run nothing more is to be done
/// with the geometry.
GeometryRead READMO(Workspace& ws);

}  // namespace molsite
