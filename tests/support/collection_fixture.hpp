// A collection with every key of collection.toml given, for the tests of its citations and its
// metadata.
#pragma once

#include "site/collection.hpp"

namespace molsite::testing {

/// Water clusters by two authors (one with an ORCID iD and an affiliation, one whose name has a
/// particle), with a version, date, licence, DOI, address, keywords and an article.
inline Collection water_clusters() {
  return {
      .title = "Water clusters",
      .description = "Optimised geometries.\nSecond line.",
      .version = "1.2",
      .date_published = CalendarDate{2026, 5, 1},
      .licence = "CC-BY-4.0",
      .doi = "10.5281/zenodo.1234567",
      .url = "https://example.org/water/",
      .keywords = {"water", "clusters"},
      .authors = {{"Ada Lovelace", "0000-0002-1825-0097", "Analytical Engine Laboratory"},
                  {"Johannes Diderik van der Waals", std::nullopt, std::nullopt}},
      .publication = Publication{"10.1021/acs.jpca.6b00001", "A. Lovelace, J. Phys. Chem. A 120, 1 (2026)"},
  };
}

}  // namespace molsite::testing
