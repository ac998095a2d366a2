// The collection's block of the catalogue page: its HTML as it stands, the JSON-LD after it read
// back by a JSON parser with every field given, hostile texts kept as text (no tag, attribute,
// script or style of theirs reaches the page), and the member of LIST.json.
#include "site/collection_block.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/collection_fixture.hpp"

namespace molsite {
namespace {

using nlohmann::json;

const DatasetFiles files{.index_page = "water.html", .catalogue_data = "water.json", .archive = "water.zip"};

std::string block_of(const Collection& collection, const DatasetFiles& site_files = files) {
  std::ostringstream out;
  write_collection_block(out, collection, site_files);
  return out.str();
}

constexpr std::string_view json_ld_start = "<script type=\"application/ld+json\">\n";

// The block's HTML before its JSON-LD, and the JSON-LD.
std::pair<std::string, std::string> parts_of(const std::string& block) {
  const std::size_t start = block.find(json_ld_start);
  const std::size_t end = block.rfind("</script>");
  if (start == std::string::npos || end == std::string::npos || end < start) return {block, ""};
  return {block.substr(0, start),
          block.substr(start + json_ld_start.size(), end - start - json_ld_start.size())};
}

TEST(CollectionBlock, ShowsTheCollectionAtTheTopOfTheCatalogue) {
  const auto [html, json_ld] = parts_of(block_of(testing::water_clusters()));
  EXPECT_EQ(html, R"(<section class="collection">
<h2 class="collection-title">Water clusters</h2>
<p class="collection-authors"><span>Ada Lovelace (Analytical Engine Laboratory) <a class="orcid" href="https://orcid.org/0000-0002-1825-0097">https://orcid.org/0000-0002-1825-0097</a></span>; <span>Johannes Diderik van der Waals</span></p>
<p class="collection-facts"><span>Version 1.2</span> &middot; <span>Published 2026-05-01</span> &middot; <span>Licence: <a href="https://spdx.org/licenses/CC-BY-4.0.html">CC-BY-4.0</a></span> &middot; <span>DOI: <a href="https://doi.org/10.5281/zenodo.1234567">https://doi.org/10.5281/zenodo.1234567</a></span> &middot; <span>Keywords: water, clusters</span></p>
<p class="collection-description">Optimised geometries.
Second line.</p>
<p class="collection-download">Everything in one file: <a href="water.zip">water.zip</a> (the data sets, the coordinate files, all molecules in one extended-XYZ file, the catalogue as JSON, CITATION.cff and the SHA-256 of every file)</p>
<div class="collection-cite">
<h3>How to cite</h3>
<p class="citation">Lovelace, Ada; van der Waals, Johannes Diderik (2026). Water clusters. Version 1.2. https://example.org/water/ https://doi.org/10.5281/zenodo.1234567</p>
<pre class="bibtex">@misc{lovelace2026water,
  author = {Lovelace, Ada and van der Waals, Johannes Diderik},
  title = {{Water clusters}},
  year = {2026},
  note = {Version 1.2},
  doi = {10.5281/zenodo.1234567},
  url = {https://example.org/water/},
  keywords = {water, clusters}
}
</pre>
<p class="collection-publication">The article that describes the collection: A. Lovelace, J. Phys. Chem. A 120, 1 (2026) <a href="https://doi.org/10.1021/acs.jpca.6b00001">https://doi.org/10.1021/acs.jpca.6b00001</a></p>
</div>
</section>
)");
  const json dataset = json::parse(json_ld);
  EXPECT_EQ(dataset["@type"], "Dataset");
  for (const char* field : {"name", "description", "url", "identifier", "version", "datePublished", "license",
                            "keywords", "creator", "citation", "distribution"})
    EXPECT_TRUE(dataset.contains(field)) << field;
  EXPECT_EQ(dataset["creator"][0]["@id"], "https://orcid.org/0000-0002-1825-0097");
  EXPECT_EQ(dataset["distribution"].size(), 2u);
  EXPECT_EQ(dataset["distribution"][1]["contentUrl"], "https://example.org/water/water.zip");

  // What the collection does not give is left out, the archive too.
  const auto [bare, bare_json_ld] =
      parts_of(block_of({.title = "T"}, {.index_page = "t.html", .catalogue_data = "t.json"}));
  EXPECT_EQ(bare, R"(<section class="collection">
<h2 class="collection-title">T</h2>
<div class="collection-cite">
<h3>How to cite</h3>
<p class="citation">T.</p>
<pre class="bibtex">@misc{t,
  title = {{T}}
}
</pre>
</div>
</section>
)");
  EXPECT_EQ(json::parse(bare_json_ld)["distribution"].size(), 1u);
}

TEST(CollectionBlock, TextsOfTheFileAreTextOnThePage) {
  const std::string attack = "</section><script>alert(1)</script><img src=x onerror=\"alert(2)\" style='x'>";
  Collection collection{
      .title = attack,
      .description = "</script><!-- " + attack,
      .version = "<i>1</i>",
      .licence = "LicenseRef-<b>",  // not a licence that collection.toml takes; the writer holds anyway
      .keywords = {attack, "a & b"},
      .authors = {{attack, std::nullopt, "\"quoted\" & 'single' " + attack}},
      .publication = Publication{std::nullopt, attack},
  };
  const auto [html, json_ld] = parts_of(block_of(collection));
  // Every tag on the page is one of the block's own, with its own attributes.
  const std::set<std::string> own_tags = {"section", "p", "span", "a", "div", "h2", "h3", "pre"};
  static const std::regex tag(R"(<(/?)([A-Za-z][A-Za-z0-9]*)([^>]*)>)");
  static const std::regex attribute(R"(\s+([A-Za-z-]+)=\"[^\"<>]*\")");
  int tags = 0;
  for (auto it = std::sregex_iterator(html.begin(), html.end(), tag); it != std::sregex_iterator(); ++it) {
    ++tags;
    SCOPED_TRACE(it->str());
    EXPECT_TRUE(own_tags.contains((*it)[2].str()));
    const std::string attributes = (*it)[3].str();
    for (auto at = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
         at != std::sregex_iterator(); ++at)
      EXPECT_TRUE((*at)[1] == "class" || (*at)[1] == "href");
    EXPECT_EQ(std::regex_replace(attributes, attribute, ""), "");
  }
  EXPECT_GT(tags, 10);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<img"), std::string::npos);
  EXPECT_NE(
      html.find(
          "&lt;/section&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;img src=x onerror=&quot;alert(2)&quot;"),
      std::string::npos);
  EXPECT_NE(html.find("&quot;quoted&quot; &amp; &#39;single&#39;"), std::string::npos) << html;

  // The JSON-LD ends where its element ends, and holds the texts as they were.
  EXPECT_EQ(json_ld.find('<'), std::string::npos);
  const json dataset = json::parse(json_ld);
  EXPECT_EQ(dataset["name"], attack);
  EXPECT_EQ(dataset["creator"][0]["name"], attack);
  EXPECT_EQ(dataset["keywords"][0], attack);
}

TEST(CollectionBlock, TheSitesPartsAreThereOnlyWithACollection) {
  SiteList site;
  site.list_name = "small & co";
  std::ostringstream page;
  std::ostringstream data;
  write_collection_block(page, site);
  write_collection_member(data, site);
  EXPECT_EQ(page.str(), "");
  EXPECT_EQ(data.str(), "");

  site.collection = testing::water_clusters();
  site.with_archive = true;
  write_collection_block(page, site);
  EXPECT_NE(page.str().find("<a href=\"small%20%26%20co.zip\">small &amp; co.zip</a>"), std::string::npos)
      << page.str();
  const json dataset = json::parse(parts_of(page.str()).second);
  EXPECT_EQ(dataset["url"], "https://example.org/water/small%20%26%20co.html");
  EXPECT_EQ(dataset["distribution"][0]["contentUrl"], "https://example.org/water/small%20%26%20co.json");

  // The member goes right after the "{" of LIST.json.
  data << '{';
  write_collection_member(data, site);
  data << "\"list\": \"small & co\"}";
  const json read = json::parse(data.str());
  EXPECT_EQ(read["list"], "small & co");
  EXPECT_EQ(read["collection"]["title"], "Water clusters");
  EXPECT_EQ(read["collection"]["authors"][0]["orcid"], "0000-0002-1825-0097");
  EXPECT_EQ(read["collection"]["publication"]["doi"], "10.1021/acs.jpca.6b00001");
}

}  // namespace
}  // namespace molsite
