// The catalogue as JSON, for scripts and data deposits: the list's name, molsite's version, where
// the masses come from, the findings of the quality report and one object per molecule in list
// order, with the properties read off its geometry, each number with its unit in its name. The species,
// formulas and references are the plain text of the author's HTML (see plain_text): no markup, so that no
// reader can show them as HTML; the data-set name is a file name and stays as written. Valid JSON and UTF-8
// whatever the names hold: quotes, backslashes and control characters are escaped, and a byte that is not
// part of a UTF-8 character is written as U+FFFD.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "site/catalogue.hpp"
#include "site/molecule_table.hpp"
#include "site/quality_report.hpp"

namespace molsite {

/// Writes the catalogue of `site`, molecule i described by summaries[i - 1], with the quality
/// report's `findings`, one molecule a line:
///   {"list": "...", "molsite_version": "...", "masses": {"molecular_mass": "...",
///    "monoisotopic_mass": "..."}, "findings": [{"code": "geometry_fault", "title": ...,
///    "molecules": [2]}, ..., {"code": "close_atoms", ..., "below_angstrom": 0.5, ...},
///    {"code": "short_bond", ..., "below_share_of_covalent_radii": 0.75, ...},
///    {"code": "fragments", ..., "looked_for": true, ...}], "molecules_without_finding": 1,
///   "molecules": [
///   {"number": 1, "species": ..., "formula": ..., "dataset": ..., "references": [...],
///    "page": ..., "coordinates": ..., "thumbnail": ... or null, "atoms": 3,
///    "elements": {"H": 2, "O": 1}, "hill_formula": "H2O",
///    "faults": [{"code": ..., "words": ...}], "dataset_missing": false, "properties": {
///     "point_group": "C2v", "point_group_ascii": "C2v", "symmetry_tolerance_angstrom": 0.01,
///     "molecular_mass_u": 18.015, "monoisotopic_mass_u": 18.010565, "isotopes_given": false,
///     "principal_moments_u_angstrom2": [0.614456, 1.15491, 1.76937],
///     "rotational_constants_mhz": [822483, 437590, 285626],
///     "rotational_constants_per_cm": [27.4351, 14.5964, 9.52747], "fragments": 1,
///     "closest_pair": {"atoms": [1, 2], "elements": ["O", "H"], "distance_angstrom": 0.9572},
///     "closest_nonbonded": {...} or null, "tightest_bond": {..., "covalent_radii_angstrom":
///     0.97, "share_of_covalent_radii": 0.987} or null} or null},
///   ...]}
/// "properties" is null for a geometry with a fault or without atoms (and for a missing data
/// set); the rotational constants are A, B, C, only B for a linear molecule, none for one atom.
/// File names are relative to the folder of the file itself, as written (not URL-escaped). A site
/// with a collection has its metadata first, "collection": {...} (see write_collection_member).
void write_catalogue_json(std::ostream& out, const SiteList& site, std::span<const MoleculeSummary> summaries,
                          const QualityFindings& findings, std::string_view version);

}  // namespace molsite
