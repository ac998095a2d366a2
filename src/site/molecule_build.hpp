// One molecule's build: from its notes and its data set as the run read them, and from what the
// run settles for every molecule, to its finished files by name, the lines it prints, what the
// catalogue says of it, what it adds to the summary line and whether it ends the run. Nothing here
// opens a file: the run reads the texts and puts the files in place, so a build is tested on
// texts alone, and what it gives depends on nothing but its inputs.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "common/files.hpp"
#include "geometry/geometry.hpp"
#include "geometry/molecular_properties.hpp"
#include "site/catalogue.hpp"
#include "site/molecule_files.hpp"
#include "site/molecule_table.hpp"

namespace molsite {

/// What every molecule's build takes from the run besides the molecule's own texts.
struct BuildSettings {
  const SiteList& site;
  /// The manual's folder as a file URL ending in "/", which the fault reports point to.
  std::string_view manual_address;
  bool quiet = false;    ///< no line per molecule whose geometry has a fault
  bool offline = false;  ///< the coordinate script beside the coordinate file
  /// A thumbnail wherever the geometry gives something to draw, and the properties of every
  /// geometry with atoms and without fault, which only the catalogue shows.
  bool catalogue = true;
  PropertySettings properties{};  ///< the symmetry tolerance
  /// Counts the geometries whose properties the builds compute, when given: a test's window on
  /// what a rebuild leaves alone.
  std::atomic<int>* properties_computed = nullptr;
};

/// A molecule's notes file and data set as the run read them: how each read went (see
/// read_regular_file; a read the system failed ends the run before the build) and the text,
/// empty unless it was read.
struct MoleculeTexts {
  Input notes;
  std::string_view notes_text;
  Input dataset;
  std::string_view dataset_text;
};

/// One file of the site: where it goes, seen from the working folder, and its whole content.
struct SiteFile {
  std::string path;
  std::string content;
  bool operator==(const SiteFile&) const = default;
};

/// A molecule's files as built, by name.
using MoleculeFiles = MoleculeFileSet<SiteFile>;

/// What the summary line counts, for one molecule or for the run.
struct Tally {
  int molecules = 0;          ///< molecules whose page was finished
  int with_faults = 0;        ///< molecules whose geometry has a fault
  int datasets_not_read = 0;  ///< data sets missing or not readable
  Tally& operator+=(const Tally& other) {
    molecules += other.molecules;
    with_faults += other.with_faults;
    datasets_not_read += other.datasets_not_read;
    return *this;
  }
};

/// One molecule as built.
struct MoleculeBuild {
  /// The coordinate file and the page always; the coordinate script with --offline; the
  /// thumbnail when the catalogue is on and the geometry gives atoms to draw.
  MoleculeFiles files;
  std::string messages;  ///< its lines on standard error, printed before its files are put in place
  MoleculeSummary summary;
  Tally tally;
  /// A fault of the geometry ends the run. The page then holds what was written up to the
  /// fault's report, the coordinate file is empty (its script holds the empty file), there is no
  /// thumbnail, and the summary line would not count the page as finished. The files are put in
  /// place all the same, and the run ends after them.
  bool ends_run = false;
};

/// Builds molecule i (1-based) of settings.site from its texts into `built`, whose buffers are
/// reused, on `geometry`: the caller's store, of which nothing an earlier molecule left reaches
/// this one. Throws only for the unexpected (memory exhausted).
void build_molecule(const BuildSettings& settings, int i, const MoleculeTexts& texts, Geometry& geometry,
                    MoleculeBuild& built);

}  // namespace molsite
