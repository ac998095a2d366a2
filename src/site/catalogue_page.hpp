// The catalogue page of a list: one row per molecule in list order (number, thumbnail linked to
// its viewer page, species, formulas, atoms, elements, point group, molecular mass, rotational
// constants, references, state, coordinate file), a link to the quality report, a
// filter box with a count of the rows shown, columns sorted by their heads (buttons), and the
// filter kept in the address ("#q=C2") so that a filtered view can be linked. The molecules are
// data in the page, which its script draws as the rows come into view, so that ten thousand rows
// cost no more than the few seen. Plain HTML, CSS and a short script of its own under a
// Content-Security-Policy that runs nothing else: no library and no network, so it works from a
// disk as from a server.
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
