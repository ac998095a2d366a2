// The catalogue page of a list: one row per molecule in list order (number, thumbnail, species
// linked to its viewer page, formulas, atoms, elements, references, state, coordinate file), a
// filter box with a count of the rows shown, columns sorted by a click, and the filter kept in
// the address ("#q=C2") so that a filtered view can be linked. Plain HTML, CSS and a short
// script of its own: no library and no network, so it works from a disk as from a server.
#pragma once

#include <ostream>
#include <span>

#include "site/catalogue.hpp"
#include "site/molecule_table.hpp"

namespace molsite {

/// Writes the catalogue page of `site`, molecule i described by summaries[i - 1]. The page has
/// no date: a rebuild of an unchanged list writes it byte for byte again.
void write_catalogue_page(std::ostream& out, const SiteList& site,
                          std::span<const MoleculeSummary> summaries);

}  // namespace molsite
