// The quality report of a list: what a reviewer of a collection of geometries looks for, found
// from the molecules' summaries alone (a rebuild computes nothing again for it), as a page of
// tables beside the catalogue (LIST_report.html), one table per kind of finding with a row per
// molecule that links its page, and as the "findings" of the JSON catalogue. The page is plain
// HTML with its style, under a Content-Security-Policy that lets nothing run; every text of the
// list in it is plain text.
#pragma once

#include <array>
#include <cstddef>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "site/catalogue.hpp"
#include "site/molecule_table.hpp"

namespace molsite {

/// The kinds of finding, in the order the report shows them.
enum class Finding {
  geometry_fault,    ///< the geometry has a fault (or the data set holds no geometry)
  dataset_missing,   ///< the data set is missing or cannot be read
  formula_mismatch,  ///< the list's formula, a plain formula, does not give the geometry's atoms
  close_atoms,       ///< two atoms closer than close_atoms_below
  short_bond,        ///< a bond shorter than short_bond_below times its atoms' covalent radii
  fragments,         ///< more than one fragment, in a list that is not one of complexes
};
inline constexpr std::size_t finding_kinds = 6;

/// Atoms closer than this (Å) are a fault of the geometry, whatever their elements: the shortest
/// bond there is, H2's, is 0.74 Å, and nuclei this near stand where a duplicated atom or a
/// mistyped coordinate put them. The bond rule leaves atoms closer than 0.4 Å unbonded, so that
/// such pairs would otherwise show only as atoms apart.
inline constexpr double close_atoms_below = 0.5;

/// A bond shorter than this share of the sum of its atoms' covalent radii is far shorter than
/// usual. The radii are those of single bonds; the shortest bonds of main-group chemistry, the
/// triple bonds of N2 (1.10 Å, 0.77 of 1.42) and CO (1.13 Å, 0.80), stay above it. (Bonds that
/// are too long are not bonds by the rule, which allows 0.45 Å beyond the radii's sum: a
/// stretched bond shows as a molecule in more than one fragment.) Multiple bonds between
/// transition metals can come below it; the report names them for a reader to judge.
inline constexpr double short_bond_below = 0.75;

/// A kind of finding: its code in the JSON catalogue and the heading of its table.
struct FindingName {
  std::string_view code;
  std::string_view heading;
};
FindingName finding_name(Finding kind);

/// What the report finds in a list: the molecules of each kind (their numbers, in list order).
struct QualityFindings {
  std::array<std::vector<int>, finding_kinds> molecules;
  /// The list is one of molecular complexes (its name contains "Interm"): molecules in several
  /// fragments are not a finding there.
  bool complexes = false;
  int without_finding = 0;  ///< molecules of no kind

  const std::vector<int>& of(Finding kind) const { return molecules[static_cast<std::size_t>(kind)]; }
};

/// The findings of `site`, molecule i described by summaries[i - 1].
QualityFindings find_quality(const SiteList& site, std::span<const MoleculeSummary> summaries);

/// Writes the report page of `site` with its `findings`. No date: a rebuild of an unchanged
/// list writes it byte for byte again.
void write_quality_report(std::ostream& out, const SiteList& site, std::span<const MoleculeSummary> summaries,
                          const QualityFindings& findings);

}  // namespace molsite
