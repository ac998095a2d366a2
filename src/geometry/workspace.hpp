// What the readers and writers of one molecule work on: the geometry store, the keyword line,
// the readers' work text, the streams that a molecule's data set is read from and its messages
// and listings are written to, and the record of the faults found in its geometry. The run driver
// builds one per molecule around the geometry store of the thread that builds the molecule; tests
// build one around string streams.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "common/settings.hpp"
#include "geometry/fault_record.hpp"
#include "geometry/geometry.hpp"

namespace molsite {

struct Workspace {
  Geometry& geometry;
  std::istream& dataset;  ///< the molecule's data set, positioned where the last reader stopped
  std::ostream& listing;  ///< the molecule's viewer page: messages and geometry listings
  std::ostream& errors;   ///< the molecule's lines for standard error (the one report that goes there)
  /// The cleaned keyword line in upper case (the value after EXTERNAL= keeps its case),
  /// followed by at least one blank, so that a search for a keyword with a trailing blank
  /// (" INT ") also matches at the end of the line.
  std::string keywords = " ";
  /// Work text of the geometry reader and then of the symmetry reader: the data-set line being
  /// read, which each reads afresh. The listings, fault reports included, do not touch it.
  std::string scratch_text;
  /// The geometry faults of this molecule, recorded where they are reported or found.
  FaultRecord faults{};
  /// Folder of the user manual as a file URL ending in "/", for the reports that point there.
  std::string_view manual_address = molsite::manual_address;
};

}  // namespace molsite
