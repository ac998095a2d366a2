// A collection's metadata for machines: a schema.org Dataset in JSON-LD, which the catalogue
// page carries for the dataset search of search engines, the same metadata as a plain JSON object
// for LIST.json, and sitemap.xml, the list of the site's pages for a crawler. Every text from
// collection.toml and every name is escaped for the file it goes into.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "site/collection.hpp"

namespace molsite {

/// The files of a site that its metadata points to, by their names relative to the site's
/// folder, as written (not escaped).
struct DatasetFiles {
  std::string index_page{};              ///< "LIST.html", the page the Dataset's url is
  std::string catalogue_data{};          ///< "LIST.json"
  std::optional<std::string> archive{};  ///< "LIST.zip", when the site has one
};

/// Writes the collection as a schema.org Dataset in JSON-LD: name, description, url, identifier
/// (the DOI's address), version, datePublished, license (the SPDX page of the licence),
/// keywords, creator (a Person per author, the ORCID iD's address as @id and sameAs, the
/// affiliation as an Organization), citation (the article of [publication]) and distribution
/// (a DataDownload for the JSON catalogue and one for the archive), leaving out what the
/// collection does not give. Addresses are absolute when the collection gives its url, else
/// relative to the page. The text is valid JSON that can stand as it is inside
/// <script type="application/ld+json"> ... </script>: every "<" is written as \u003c, so no
/// text can end the script or open a comment in it.
void write_dataset_json_ld(std::ostream& out, const Collection& collection, const DatasetFiles& files);

/// Writes the collection's metadata as one JSON object, for LIST.json:
///   {"title": ..., "description": ..., "version": ..., "date_published": "2026-05-01",
///    "licence": "CC-BY-4.0", "licence_url": ..., "doi": ..., "doi_url": ..., "url": ...,
///    "keywords": [...], "authors": [{"name": ..., "orcid": ..., "affiliation": ...}],
///    "publication": {"doi": ..., "citation": ...}, "citation": "the plain-text citation"}
/// with null for what the collection does not give (an empty list for keywords and authors).
void write_collection_json(std::ostream& out, const Collection& collection);

/// Writes sitemap.xml (sitemaps.org, schema 0.9) listing the pages, given by their names
/// relative to the site's folder, as absolute addresses under `url` (the address of the site's
/// folder, ending in "/"), each with `lastmod` when it is given.
void write_sitemap(std::ostream& out, std::string_view url, std::span<const std::string> pages,
                   std::optional<CalendarDate> lastmod = std::nullopt);

}  // namespace molsite
