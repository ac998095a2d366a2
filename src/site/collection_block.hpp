// What a collection's metadata adds to the catalogue: at the top of the page, a block with the
// title, the authors (their ORCID iDs linked), the licence, the DOI, the archive when the site has
// one, and "How to cite" with the citation as text and as BibTeX; after it, the schema.org Dataset
// in JSON-LD that the dataset search of search engines reads; and in LIST.json, the same metadata
// as the member "collection". Every text from collection.toml is text, escaped, never HTML.
//
// The block is plain HTML for a page whose Content-Security-Policy allows no inline script,
// event handler or style attribute: the JSON-LD is a data block, never run, and the look comes
// from these classes of the catalogue's stylesheet:
//   collection              the block (a <section>)
//   collection-title        the title (an <h2>, before the page's <h1>)
//   collection-authors      the authors, "Name (affiliation)" each in a <span>, the ORCID iD as a
//                           link of class "orcid"
//   collection-facts        version, date, licence, DOI and keywords, each a <span>
//   collection-description  the description (a <p>)
//   collection-download     the link to the archive (a <p>)
//   collection-cite         "How to cite" (a <div>): an <h3>, the citation as a <p class="citation">
//                           and the BibTeX entry as a <pre class="bibtex">
//   collection-publication  the article that describes the collection (a <p>)
#pragma once

#include <ostream>

#include "site/collection.hpp"
#include "site/collection_metadata.hpp"
#include "site/molecule_table.hpp"

namespace molsite {

/// The files of `site` that its metadata names: the index page, LIST.json and, when the site has
/// it, LIST.zip.
DatasetFiles dataset_files(const SiteList& site);

/// Writes the block of the collection and, after it, its JSON-LD as
/// <script type="application/ld+json">...</script>, the Dataset naming `files`. Leaves out what
/// the collection does not give.
void write_collection_block(std::ostream& out, const Collection& collection, const DatasetFiles& files);

/// The catalogue page's part: the block of the site's collection, or nothing when the site has
/// none.
void write_collection_block(std::ostream& out, const SiteList& site);

/// LIST.json's part, for the place right after the object's "{": the member
/// `"collection": {...}, ` (see write_collection_json), or nothing when the site has no
/// collection.
void write_collection_member(std::ostream& out, const SiteList& site);

}  // namespace molsite
