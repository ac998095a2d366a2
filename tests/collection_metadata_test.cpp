// A collection's metadata for machines: the JSON-LD Dataset and the JSON object read back by a
// JSON parser with every field given, texts that try to end the script element kept inside it,
// and the sitemap read back by Python's XML reader with the pages' addresses.
#include "site/collection_metadata.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/collection_fixture.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

using nlohmann::json;

using testing::water_clusters;

const DatasetFiles files{.index_page = "Water clusters.html",
                         .catalogue_data = "Water clusters.json",
                         .archive = "Water clusters.zip"};

std::string json_ld_of(const Collection& collection, const DatasetFiles& site_files) {
  std::ostringstream out;
  write_dataset_json_ld(out, collection, site_files);
  return out.str();
}

TEST(CollectionMetadata, JsonLdDatasetHoldsEveryField) {
  const json expected = json::parse(R"json({
    "@context": "https://schema.org/",
    "@type": "Dataset",
    "name": "Water clusters",
    "description": "Optimised geometries.\nSecond line.",
    "url": "https://example.org/water/Water%20clusters.html",
    "identifier": "https://doi.org/10.5281/zenodo.1234567",
    "version": "1.2",
    "datePublished": "2026-05-01",
    "license": "https://spdx.org/licenses/CC-BY-4.0.html",
    "keywords": ["water", "clusters"],
    "creator": [
      {"@type": "Person", "@id": "https://orcid.org/0000-0002-1825-0097", "name": "Ada Lovelace",
       "givenName": "Ada", "familyName": "Lovelace", "sameAs": "https://orcid.org/0000-0002-1825-0097",
       "affiliation": {"@type": "Organization", "name": "Analytical Engine Laboratory"}},
      {"@type": "Person", "name": "Johannes Diderik van der Waals", "givenName": "Johannes Diderik",
       "familyName": "van der Waals"}
    ],
    "citation": {"@type": "ScholarlyArticle", "@id": "https://doi.org/10.1021/acs.jpca.6b00001",
                 "name": "A. Lovelace, J. Phys. Chem. A 120, 1 (2026)", "identifier": "https://doi.org/10.1021/acs.jpca.6b00001"},
    "distribution": [
      {"@type": "DataDownload", "encodingFormat": "application/json",
       "contentUrl": "https://example.org/water/Water%20clusters.json"},
      {"@type": "DataDownload", "encodingFormat": "application/zip",
       "contentUrl": "https://example.org/water/Water%20clusters.zip"}
    ]
  })json");
  EXPECT_EQ(json::parse(json_ld_of(water_clusters(), files)), expected);
}

TEST(CollectionMetadata, JsonLdWithoutAddressOrArchive) {
  const Collection collection{.title = "T", .licence = "LicenseRef-Ours"};
  const json expected = json::parse(R"({
    "@context": "https://schema.org/", "@type": "Dataset", "name": "T", "url": "L%26L.html",
    "distribution": [{"@type": "DataDownload", "encodingFormat": "application/json", "contentUrl": "L%26L.json"}]
  })");
  EXPECT_EQ(json::parse(json_ld_of(collection, {.index_page = "L&L.html", .catalogue_data = "L&L.json"})),
            expected);
}

TEST(CollectionMetadata, JsonLdTextsCannotLeaveTheScriptElement) {
  Collection collection;
  collection.title = "</script><script>alert(1)</script>";
  collection.description = "<!-- <script> \xE2\x80\xA8 \"quoted\" \\ \x01 \xFF";
  collection.keywords = {"</SCRIPT >", "<!--"};
  collection.authors = {{"</script", std::nullopt, "<b>"}};
  const std::string text =
      json_ld_of(collection, {.index_page = "<i>.html", .catalogue_data = "a</script>.json"});
  EXPECT_EQ(text.find('<'), std::string::npos) << text;
  EXPECT_EQ(text.find("\xE2\x80\xA8"), std::string::npos) << text;
  const json read = json::parse(text);
  EXPECT_EQ(read["name"], *collection.title);
  EXPECT_EQ(read["description"], "<!-- <script> \xE2\x80\xA8 \"quoted\" \\ \x01 \xEF\xBF\xBD");
  EXPECT_EQ(read["keywords"], json(collection.keywords));
  EXPECT_EQ(read["creator"][0]["name"], "</script");
  EXPECT_EQ(read["creator"][0]["affiliation"]["name"], "<b>");
  EXPECT_EQ(read["url"], "%3Ci%3E.html");
}

TEST(CollectionMetadata, CollectionJson) {
  std::ostringstream full;
  write_collection_json(full, water_clusters());
  const json expected = json::parse(R"json({
    "title": "Water clusters", "description": "Optimised geometries.\nSecond line.", "version": "1.2",
    "date_published": "2026-05-01", "licence": "CC-BY-4.0", "licence_url": "https://spdx.org/licenses/CC-BY-4.0.html",
    "doi": "10.5281/zenodo.1234567", "doi_url": "https://doi.org/10.5281/zenodo.1234567",
    "url": "https://example.org/water/", "keywords": ["water", "clusters"],
    "authors": [{"name": "Ada Lovelace", "orcid": "0000-0002-1825-0097", "affiliation": "Analytical Engine Laboratory"},
                {"name": "Johannes Diderik van der Waals", "orcid": null, "affiliation": null}],
    "publication": {"doi": "10.1021/acs.jpca.6b00001", "citation": "A. Lovelace, J. Phys. Chem. A 120, 1 (2026)"},
    "citation": "Lovelace, Ada; van der Waals, Johannes Diderik (2026). Water clusters. Version 1.2. https://example.org/water/ https://doi.org/10.5281/zenodo.1234567"
  })json");
  EXPECT_EQ(json::parse(full.str()), expected);

  std::ostringstream empty;
  write_collection_json(empty, Collection{});
  EXPECT_EQ(json::parse(empty.str()), json::parse(R"({
    "title": null, "description": null, "version": null, "date_published": null, "licence": null,
    "licence_url": null, "doi": null, "doi_url": null, "url": null, "keywords": [], "authors": [],
    "publication": null, "citation": ""
  })"));
}

TEST(CollectionMetadata, Sitemap) {
  const std::vector<std::string> pages = {"Water.html", "data_molecules/Water_jmol.html"};
  std::ostringstream out;
  write_sitemap(out, "https://example.org/water/", pages, CalendarDate{2026, 5, 1});
  EXPECT_EQ(out.str(), R"(<?xml version="1.0" encoding="UTF-8"?>
<urlset xmlns="http://www.sitemaps.org/schemas/sitemap/0.9">
<url><loc>https://example.org/water/Water.html</loc><lastmod>2026-05-01</lastmod></url>
<url><loc>https://example.org/water/data_molecules/Water_jmol.html</loc><lastmod>2026-05-01</lastmod></url>
</urlset>
)");
}

// Prints the addresses of a sitemap as Python's XML reader reads them, one a line.
constexpr const char* sitemap_reader = R"(
import sys, xml.etree.ElementTree as tree
ns = "{http://www.sitemaps.org/schemas/sitemap/0.9}"
for url in tree.parse(sys.argv[1]).getroot().findall(ns + "url"):
    print(url.find(ns + "loc").text)
)";

TEST(CollectionMetadata, SitemapOfOddNamesReadsBack) {
  const std::vector<std::string> pages = {"A & B <1>.html",
                                          "data_molecules/Jure\xC4\x8D"
                                          "ka's \"dimer\"_jmol.html",
                                          "data_molecules/100%_jmol.html"};
  std::ostringstream out;
  write_sitemap(out, "https://example.org/w\xC3\xA4sser&co/", pages);
  testing::TempSite temp;
  temp.write("sitemap.xml", out.str());
  temp.write("read.py", sitemap_reader);
  const testing::RunResult read =
      testing::run_program("/usr/bin/python3", temp.work(), {"read.py", "sitemap.xml"});
  ASSERT_EQ(read.exit_status, 0) << read.err;
  EXPECT_EQ(read.out,
            "https://example.org/w%C3%A4sser&co/A%20%26%20B%20%3C1%3E.html\n"
            "https://example.org/w%C3%A4sser&co/data_molecules/Jure%C4%8Dka%27s%20%22dimer%22_jmol.html\n"
            "https://example.org/w%C3%A4sser&co/data_molecules/100%25_jmol.html\n");
}

}  // namespace
}  // namespace molsite
