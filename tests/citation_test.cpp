// Citations of a collection: names split into their parts, the plain text with what the
// collection gives, the BibTeX entry read back by a small BibTeX reader (its braces balance and
// its fields hold the texts, hostile ones escaped for TeX), and CITATION.cff read back by
// Python's YAML reader with every text as it was.
#include "site/citation.hpp"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/collection_fixture.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

using testing::water_clusters;

// A collection whose every text holds what could break a citation's file.
Collection hostile() {
  return {
      .title =
          "50% of {H2O}_n & \"more\" #1 ~ ^ \\end{document} \xE2\x80\xA8 \xC2\x85 tab\tline\nbreak: - [x]",
      .description = "'quoted' \x01 \x7F \xEF\xBB\xBF and: {a: b}",
      .version = "v1 # not a comment",
      .keywords = {"- dash", "null", "yes", "@ref",
                   "Jure\xC4\x8D"
                   "ka"},
      .authors = {{"Smith and Sons, Jr., Ann", std::nullopt, "Dept. of \"Chemistry\"\n& Physics"},
                  {"Ng", std::nullopt, std::nullopt}},
  };
}

TEST(Citation, SplitsNames) {
  struct Case {
    std::string written;
    PersonName name;
  };
  const std::vector<Case> cases = {
      {"Ada Lovelace", {"Ada", "", "Lovelace", ""}},
      {"  Ada   King  Lovelace ", {"Ada King", "", "Lovelace", ""}},
      {"Lovelace, Ada", {"Ada", "", "Lovelace", ""}},
      {"Johannes Diderik van der Waals", {"Johannes Diderik", "van der", "Waals", ""}},
      {"van der Waals, Johannes Diderik", {"Johannes Diderik", "van der", "Waals", ""}},
      {"Martin Luther King Jr.", {"Martin Luther", "", "King", "Jr."}},
      {"King, Jr., Martin Luther", {"Martin Luther", "", "King", "Jr."}},
      {"Ludwig van Beethoven", {"Ludwig", "van", "Beethoven", ""}},
      {"Petr Jure\xC4\x8D"
       "ka",
       {"Petr", "",
        "Jure\xC4\x8D"
        "ka",
        ""}},
      {"Plato", {"", "", "Plato", ""}},
      {"de Broglie", {"de", "", "Broglie", ""}},
      {", Ada", {"", "", "Ada", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(split_name(c.written), c.name);
  }
}

TEST(Citation, PlainTextGivesWhatTheCollectionGives) {
  Collection no_authors = water_clusters();
  no_authors.authors.clear();
  Collection question;
  question.title = "Where are\nthe protons?";
  question.date_published = CalendarDate{2025, 1, 2};
  const std::vector<std::pair<Collection, std::string>> cases = {
      {water_clusters(),
       "Lovelace, Ada; van der Waals, Johannes Diderik (2026). Water clusters. Version 1.2. "
       "https://example.org/water/ https://doi.org/10.5281/zenodo.1234567"},
      {no_authors,
       "(2026). Water clusters. Version 1.2. https://example.org/water/ "
       "https://doi.org/10.5281/zenodo.1234567"},
      {question, "(2025). Where are the protons?"},
      {Collection{.doi = "10.1000/x"}, "https://doi.org/10.1000/x"},
      {Collection{}, ""},
  };
  for (const auto& [collection, text] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(plain_citation(collection), text);
  }
}

// The fields of a BibTeX entry "@type{key, name = {value}, ...}", read as BibTeX reads them:
// a value ends at the brace that closes its opening one, escaped braces counted too. Empty when
// the entry is not well formed.
struct BibtexEntry {
  std::string type, key;
  std::map<std::string, std::string> fields;
};

std::optional<BibtexEntry> read_bibtex(std::string_view text) {
  BibtexEntry entry;
  std::size_t at = 0;
  const auto skip_blanks = [&] {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\n'))
      ++at;
  };
  const auto name = [&] {
    const std::size_t start = at;
    while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
      ++at;
    return std::string(text.substr(start, at - start));
  };
  if (text.empty() || text[at++] != '@') return std::nullopt;
  entry.type = name();
  if (at >= text.size() || text[at++] != '{') return std::nullopt;
  entry.key = name();
  for (;;) {
    skip_blanks();
    if (at < text.size() && text[at] == '}') break;
    if (at >= text.size() || text[at++] != ',') return std::nullopt;
    skip_blanks();
    const std::string field = name();
    skip_blanks();
    if (at >= text.size() || text[at++] != '=') return std::nullopt;
    skip_blanks();
    if (at >= text.size() || text[at++] != '{') return std::nullopt;
    const std::size_t start = at;
    for (int depth = 1; depth > 0; ++at) {
      if (at >= text.size()) return std::nullopt;
      if (text[at] == '{') ++depth;
      if (text[at] == '}') --depth;
    }
    if (!entry.fields.emplace(field, text.substr(start, at - 1 - start)).second) return std::nullopt;
  }
  if (text.substr(at) != "}\n") return std::nullopt;
  return entry;
}

std::string bibtex_of(const Collection& collection) {
  std::ostringstream out;
  write_bibtex(out, collection);
  return out.str();
}

TEST(Citation, BibtexEntry) {
  EXPECT_EQ(bibtex_of(water_clusters()), R"(@misc{lovelace2026water,
  author = {Lovelace, Ada and van der Waals, Johannes Diderik},
  title = {{Water clusters}},
  year = {2026},
  note = {Version 1.2},
  doi = {10.5281/zenodo.1234567},
  url = {https://example.org/water/},
  keywords = {water, clusters}
}
)");
  EXPECT_EQ(bibtex_of(Collection{}), "@misc{collection\n}\n");
  EXPECT_EQ(bibtex_key(Collection{.title = "  (H2O)2 dimer", .date_published = CalendarDate{2026, 1, 1}}),
            "collection2026h2o2");
  EXPECT_EQ(bibtex_key(Collection{.title = "\xC3\x9C"
                                           "ber alles",
                                  .authors = {{"\xC3\x85ngstr\xC3\xB6m", {}, {}}}}),
            "ngstrmber");
}

TEST(Citation, BibtexOfHostileTextsReadsBack) {
  Collection collection = hostile();
  collection.doi = "10.1000/a{b}c%";
  const std::string text = bibtex_of(collection);
  const std::optional<BibtexEntry> entry = read_bibtex(text);
  ASSERT_TRUE(entry) << text;
  EXPECT_EQ(entry->type, "misc");
  EXPECT_EQ(entry->key, "smithandsons50");
  const std::map<std::string, std::string> expected = {
      {"author", "{Smith and Sons}, Jr., Ann and Ng"},
      {"title",
       "{50\\% of \\textbraceleft{}H2O\\textbraceright{}\\_n \\& \"more\" \\#1 \\textasciitilde{} "
       "\\textasciicircum{} \\textbackslash{}end\\textbraceleft{}document\\textbraceright{} \xE2\x80\xA8 "
       "\xC2\x85 "
       "tab line break: - [x]}"},
      {"note", "Version v1 \\# not a comment"},
      {"doi", "10.1000/a%7Bb%7Dc%"},
      {"keywords",
       "- dash, null, yes, @ref, Jure\xC4\x8D"
       "ka"},
  };
  EXPECT_EQ(entry->fields, expected);
}

std::string cff_of(const Collection& collection) {
  std::ostringstream out;
  write_citation_cff(out, collection);
  return out.str();
}

TEST(Citation, CitationFileFormat) {
  EXPECT_EQ(cff_of(water_clusters()), R"cff(# How to cite this collection, in the Citation File Format 1.2.0
# (https://citation-file-format.github.io/); written by molsite from collection.toml.
cff-version: 1.2.0
message: "If you use this collection, please cite the article that describes it (preferred-citation)."
type: dataset
title: "Water clusters"
abstract: "Optimised geometries.\nSecond line."
authors:
  - family-names: "Lovelace"
    given-names: "Ada"
    orcid: "https://orcid.org/0000-0002-1825-0097"
    affiliation: "Analytical Engine Laboratory"
  - family-names: "Waals"
    given-names: "Johannes Diderik"
    name-particle: "van der"
version: "1.2"
doi: "10.5281/zenodo.1234567"
date-released: "2026-05-01"
license: "CC-BY-4.0"
url: "https://example.org/water/"
keywords:
  - "water"
  - "clusters"
preferred-citation:
  type: article
  title: "A. Lovelace, J. Phys. Chem. A 120, 1 (2026)"
  authors:
    - family-names: "Lovelace"
      given-names: "Ada"
      orcid: "https://orcid.org/0000-0002-1825-0097"
      affiliation: "Analytical Engine Laboratory"
    - family-names: "Waals"
      given-names: "Johannes Diderik"
      name-particle: "van der"
  doi: "10.1021/acs.jpca.6b00001"
)cff");
}

// Reads a YAML file with Python's YAML reader and prints it as JSON, non-ASCII characters as
// escapes, so that the comparison sees exactly what the reader read.
constexpr const char* yaml_reader = R"(
import json, sys, yaml
print(json.dumps(yaml.safe_load(open(sys.argv[1], encoding="utf-8"))))
)";

TEST(Citation, CitationFileFormatReadsBackWithHostileTexts) {
  Collection collection = hostile();
  collection.doi = "10.1000/<a>#1";
  collection.publication = Publication{"10.1021/x_(1)", std::nullopt};
  testing::TempSite temp;
  temp.write("CITATION.cff", cff_of(collection));
  temp.write("read.py", yaml_reader);
  const testing::RunResult read =
      testing::run_program("/usr/bin/python3", temp.work(), {"read.py", "CITATION.cff"});
  ASSERT_EQ(read.exit_status, 0) << read.err << "\n(python3-yaml, which ./setup.sh installs, reads the file)";
  const nlohmann::json cff = nlohmann::json::parse(read.out);
  EXPECT_EQ(cff["cff-version"], "1.2.0");
  EXPECT_EQ(cff["type"], "dataset");
  EXPECT_EQ(cff["title"], *collection.title);
  EXPECT_EQ(cff["abstract"], *collection.description);
  EXPECT_EQ(cff["version"], *collection.version);
  EXPECT_EQ(cff["keywords"], nlohmann::json(collection.keywords));
  // A DOI of a form the format does not take for one is an identifier of the collection.
  EXPECT_FALSE(cff.contains("doi"));
  EXPECT_EQ(cff["identifiers"],
            nlohmann::json::parse(R"([{"type": "url", "value": "https://doi.org/10.1000/%3Ca%3E%231"}])"));
  EXPECT_EQ(cff["preferred-citation"]["doi"], "10.1021/x_(1)");
  EXPECT_EQ(cff["preferred-citation"]["title"], *collection.title);
  EXPECT_EQ(cff["preferred-citation"]["authors"], cff["authors"]);
  const nlohmann::json authors = nlohmann::json::array({{{"family-names", "Smith and Sons"},
                                                         {"given-names", "Ann"},
                                                         {"name-suffix", "Jr."},
                                                         {"affiliation", *collection.authors[0].affiliation}},
                                                        {{"family-names", "Ng"}}});
  EXPECT_EQ(cff["authors"], authors);
  EXPECT_FALSE(cff.contains("license"));

  // Without authors the format's required list names an entity.
  temp.write("CITATION.cff",
             cff_of(Collection{.title = "T", .licence = "LicenseRef-Ours", .keywords = {"a", "b", "a"}}));
  const testing::RunResult bare =
      testing::run_program("/usr/bin/python3", temp.work(), {"read.py", "CITATION.cff"});
  ASSERT_EQ(bare.exit_status, 0) << bare.err;
  EXPECT_EQ(nlohmann::json::parse(bare.out)["authors"], nlohmann::json::parse(R"([{"name": "anonymous"}])"));
  EXPECT_FALSE(nlohmann::json::parse(bare.out).contains("license"));
  EXPECT_EQ(nlohmann::json::parse(bare.out)["keywords"], nlohmann::json::parse(R"(["a", "b"])"));
}

}  // namespace
}  // namespace molsite
