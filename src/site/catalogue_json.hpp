// The catalogue as JSON, for scripts and data deposits: the list's name, molsite's version and one
// object per molecule in list order. The species, formulas and references are the plain text of
// the author's HTML (see plain_text): no markup, so that no reader can show them as HTML; the
// data-set name is a file name and stays as written. Valid JSON and UTF-8 whatever the names hold:
// quotes, backslashes and control characters are escaped, and a byte that is not part of a UTF-8
// character is written as U+FFFD.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "site/catalogue.hpp"
#include "site/molecule_table.hpp"

namespace molsite {

/// Writes the catalogue of `site`, molecule i described by summaries[i - 1], one molecule a line:
///   {"list": "...", "molsite_version": "...", "molecules": [
///   {"number": 1, "species": ..., "formula": ..., "dataset": ..., "references": [...],
///    "page": ..., "coordinates": ..., "thumbnail": ... or null, "atoms": 3,
///    "elements": {"H": 2, "O": 1}, "hill_formula": "H2O",
///    "faults": [{"code": ..., "words": ...}], "dataset_missing": false},
///   ...]}
/// File names are relative to the folder of the file itself, as written (not URL-escaped). A site
/// with a collection has its metadata first, "collection": {...} (see write_collection_member).
void write_catalogue_json(std::ostream& out, const SiteList& site, std::span<const MoleculeSummary> summaries,
                          std::string_view version);

}  // namespace molsite
