// collection.toml: a full file read into its collection, both spellings of the licence and both
// forms of a date, DOI and ORCID iD; every fault as the one line the run prints, naming the
// first faulty line of the file and its key; unknown keys as warnings in the order of the file.
#include "site/collection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace molsite {
namespace {

TEST(Collection, ReadsEveryKey) {
  const CollectionReading reading = read_collection(R"toml(# The collection of the paper
title = "Water clusters: geometries of (H2O)n, n = 2-20"
description = """
Optimised geometries of water clusters.
Energies in the paper."""
version = "1.2"
date_published = 2026-05-01
licence = "CC-BY-4.0"
doi = "10.5281/zenodo.1234567"
url = "https://example.org/water"
keywords = ["water", "clusters",
            "hydrogen bonds"]

[[authors]]
name = "Ada Lovelace"
orcid = "0000-0002-1825-0097"
affiliation = "Analytical Engine Laboratory"

[[authors]]
name = "Babbage, Charles"
orcid = "https://orcid.org/0000-0002-1694-233X"

[publication]
doi = "https://doi.org/10.1021/acs.jpca.6b00001"
citation = "A. Lovelace, C. Babbage, J. Phys. Chem. A 120, 1 (2026)"
)toml");
  ASSERT_FALSE(reading.fault) << *reading.fault;
  EXPECT_TRUE(reading.warnings.empty());
  const Collection expected{
      .title = "Water clusters: geometries of (H2O)n, n = 2-20",
      .description = "Optimised geometries of water clusters.\nEnergies in the paper.",
      .version = "1.2",
      .date_published = CalendarDate{2026, 5, 1},
      .licence = "CC-BY-4.0",
      .doi = "10.5281/zenodo.1234567",
      .url = "https://example.org/water/",
      .keywords = {"water", "clusters", "hydrogen bonds"},
      .authors = {{"Ada Lovelace", "0000-0002-1825-0097", "Analytical Engine Laboratory"},
                  {"Babbage, Charles", "0000-0002-1694-233X", std::nullopt}},
      .publication =
          Publication{"10.1021/acs.jpca.6b00001", "A. Lovelace, C. Babbage, J. Phys. Chem. A 120, 1 (2026)"},
  };
  EXPECT_EQ(reading.collection, expected);
  EXPECT_EQ(reading.collection.date_published->text(), "2026-05-01");
}

TEST(Collection, AnEmptyFileGivesAnEmptyCollection) {
  const CollectionReading reading = read_collection("# nothing yet\n");
  EXPECT_FALSE(reading.fault);
  EXPECT_EQ(reading.collection, Collection{});
}

TEST(Collection, AcceptedSpellings) {
  struct Case {
    std::string file;
    Collection expected;
  };
  const std::vector<Case> cases = {
      {"license = \"MIT\"", {.licence = "MIT"}},
      {"licence = \"GPL-2.0+\"", {.licence = "GPL-2.0+"}},
      {"licence = \"LicenseRef-Our-Terms.1\"", {.licence = "LicenseRef-Our-Terms.1"}},
      {"date_published = \"2024-02-29\"", {.date_published = CalendarDate{2024, 2, 29}}},
      {"doi = \"10.1000.10/abc<def>;(x)\"", {.doi = "10.1000.10/abc<def>;(x)"}},
      {"url = \"http://localhost:8000/site/\"", {.url = "http://localhost:8000/site/"}},
      {"keywords = []\nauthors = []", {}},
      {"authors = [{name = \"Jure\xC4\x8D"
       "ka, Petr\"}]",
       {.authors = {{"Jure\xC4\x8D"
                     "ka, Petr",
                     {},
                     {}}}}},
      {"publication.citation = \"Phys. Chem. Chem. Phys. 8, 1985 (2006)\"",
       {.publication = Publication{{}, "Phys. Chem. Chem. Phys. 8, 1985 (2006)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const CollectionReading reading = read_collection(c.file);
    ASSERT_FALSE(reading.fault) << *reading.fault;
    EXPECT_EQ(reading.collection, c.expected);
  }
}

TEST(Collection, FaultsNameTheLineAndTheKey) {
  struct Case {
    std::string file;
    std::string fault;
  };
  const std::vector<Case> cases = {
      // TOML itself
      {"title = \"Water\"\nversion = \n",
       "collection.toml line 2: error while parsing key-value pair: expected value, saw '\\n'"},
      {"title = \"a\"\ntitle = \"b\"\n",
       "collection.toml line 2: error while parsing key-value pair: cannot redefine existing string 'title'"},
      {"title = \"W\xFF\"\n", "collection.toml line 1: encountered invalid utf-8 sequence"},
      // kinds and forms
      {"\n\ntitle = 3\n", "collection.toml line 3: 'title' must be text in quotes"},
      {"description = \"\"\n", "collection.toml line 1: 'description' is empty"},
      {"version = 1.2\n", "collection.toml line 1: 'version' must be text in quotes"},
      {"title = \"W\"\n\n\n\ndate_published = \"1 May 2026\"\n",
       "collection.toml line 5: 'date_published' must be a date such as 2026-05-01"},
      {"date_published = \"2026-02-29\"\n",
       "collection.toml line 1: 'date_published' must be a date such as 2026-05-01"},
      {"date_published = 2026-05-01T10:00:00Z\n",
       "collection.toml line 1: 'date_published' must be a date such as 2026-05-01"},
      {"date_published = 0000-01-01\n",
       "collection.toml line 1: 'date_published' must be a date such as 2026-05-01"},
      {"licence = \"CC BY 4.0\"\n",
       "collection.toml line 1: 'licence' must be an SPDX licence identifier such as CC-BY-4.0"},
      {"license = \"MIT OR Apache-2.0\"\n",
       "collection.toml line 1: 'license' must be an SPDX licence identifier such as CC-BY-4.0"},
      {"license = \"MIT\"\nlicence = \"MIT\"\n",
       "collection.toml line 2: 'licence' and 'license' are the same key: give one of them"},
      {"doi = \"10.123/abc\"\n",
       "collection.toml line 1: 'doi' must be a DOI such as 10.5281/zenodo.1234567"},
      {"doi = \"doi:10.5281/zenodo.1\"\n",
       "collection.toml line 1: 'doi' must be a DOI such as 10.5281/zenodo.1234567"},
      {"doi = \"10.5281/zenodo 1\"\n",
       "collection.toml line 1: 'doi' must be a DOI such as 10.5281/zenodo.1234567"},
      {"doi = \"10.5281/\"\n", "collection.toml line 1: 'doi' must be a DOI such as 10.5281/zenodo.1234567"},
      {"url = \"ftp://example.org/\"\n",
       "collection.toml line 1: 'url' must be the address of the site's folder, such as "
       "https://example.org/molecules/ "
       "(http or https, without blanks, quotes, '?' or '#')"},
      {"url = \"https://example.org/a b/\"\n",
       "collection.toml line 1: 'url' must be the address of the site's folder, such as "
       "https://example.org/molecules/ "
       "(http or https, without blanks, quotes, '?' or '#')"},
      {"url = \"https://example.org/?page=1\"\n",
       "collection.toml line 1: 'url' must be the address of the site's folder, such as "
       "https://example.org/molecules/ "
       "(http or https, without blanks, quotes, '?' or '#')"},
      {"url = \"https:///x\"\n",
       "collection.toml line 1: 'url' must be the address of the site's folder, such as "
       "https://example.org/molecules/ "
       "(http or https, without blanks, quotes, '?' or '#')"},
      {"keywords = \"water\"\n",
       "collection.toml line 1: 'keywords' must be a list of texts such as [\"water\", \"clusters\"]"},
      {"keywords = [\n  \"water\",\n  2,\n]\n", "collection.toml line 3: 'keywords' must be text in quotes"},
      // authors and publication
      {"authors = \"Ada Lovelace\"\n",
       "collection.toml line 1: 'authors' must be a list of tables, one [[authors]] with its name per "
       "author"},
      {"[authors]\nname = \"Ada\"\n",
       "collection.toml line 1: 'authors' must be a list of tables, one [[authors]] with its name per "
       "author"},
      {"[[authors]]\nname = \"Ada\"\n\n[[authors]]\norcid = \"0000-0002-1825-0097\"\n",
       "collection.toml line 4: 'authors.name' is missing: every author needs a name"},
      {"[[authors]]\nname = \"Ada\"\norcid = \"0000-0002-1825-0098\"\n",
       "collection.toml line 3: 'authors.orcid' 0000-0002-1825-0098 has a wrong check digit: it is not an "
       "ORCID iD"},
      {"[[authors]]\nname = \"Ada\"\norcid = \"0000-0002-1694-2330\"\n",
       "collection.toml line 3: 'authors.orcid' 0000-0002-1694-2330 has a wrong check digit: it is not an "
       "ORCID iD"},
      {"[[authors]]\nname = \"Ada\"\norcid = \"0000-0002-1825-009\"\n",
       "collection.toml line 3: 'authors.orcid' must be an ORCID iD such as 0000-0002-1825-0097"},
      {"[[authors]]\nname = \"Ada\"\norcid = \"0000 0002 1825 0097\"\n",
       "collection.toml line 3: 'authors.orcid' must be an ORCID iD such as 0000-0002-1825-0097"},
      {"[[authors]]\nname = \"Ada\"\naffiliation = 7\n",
       "collection.toml line 3: 'authors.affiliation' must be text in quotes"},
      {"publication = \"J. Chem. Phys. 1, 1\"\n",
       "collection.toml line 1: 'publication' must be a table: [publication] with its doi and citation"},
      {"[publication]\ncitation = \"x\"\ndoi = \"10.1021\"\n",
       "collection.toml line 3: 'publication.doi' must be a DOI such as 10.5281/zenodo.1234567"},
      // the first of several faults, whatever the order of the keys' names
      {"version = 2\ntitle = 1\n", "collection.toml line 1: 'version' must be text in quotes"},
      {"title = 1\nversion = 2\n", "collection.toml line 1: 'title' must be text in quotes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const CollectionReading reading = read_collection(c.file);
    ASSERT_TRUE(reading.fault);
    EXPECT_EQ(*reading.fault, c.fault);
  }
}

TEST(Collection, UnknownKeysAreWarningsInTheOrderOfTheFile) {
  const CollectionReading reading = read_collection(
      "title = \"Water\"\nzz_colour = \"blue\"\nabstract = \"...\"\n\"bell\\u0007\" = 1\n[[authors]]\nname = "
      "\"Ada\"\n"
      "email = \"ada@example.org\"\n[publication]\nyear = 2026\n");
  EXPECT_FALSE(reading.fault);
  EXPECT_EQ(reading.collection.title, "Water");
  const std::vector<std::string> expected = {
      "collection.toml line 2: unknown key 'zz_colour' is ignored",
      "collection.toml line 3: unknown key 'abstract' is ignored",
      "collection.toml line 4: unknown key 'bell?' is ignored",
      "collection.toml line 7: unknown key 'authors.email' is ignored",
      "collection.toml line 9: unknown key 'publication.year' is ignored",
  };
  EXPECT_EQ(reading.warnings, expected);
}

TEST(Collection, Addresses) {
  EXPECT_EQ(doi_address("10.5281/zenodo.1234567"), "https://doi.org/10.5281/zenodo.1234567");
  EXPECT_EQ(doi_address("10.1002/(SICI)1097-0258(199802)17:3<313::AID>3.0.CO;2-X"),
            "https://doi.org/10.1002/(SICI)1097-0258(199802)17%3A3%3C313%3A%3AAID%3E3.0.CO%3B2-X");
  EXPECT_EQ(orcid_address("0000-0002-1825-0097"), "https://orcid.org/0000-0002-1825-0097");
  EXPECT_EQ(licence_address("CC-BY-4.0"), "https://spdx.org/licenses/CC-BY-4.0.html");
  EXPECT_EQ(licence_address("LicenseRef-Ours"), std::nullopt);
  EXPECT_EQ(site_address("https://example.org/w\xC3\xA4sser/", "data_molecules/A & B #1_jmol.html"),
            "https://example.org/w%C3%A4sser/data_molecules/A%20%26%20B%20%231_jmol.html");
  EXPECT_EQ(site_address("https://example.org/", "LIST.html"), "https://example.org/LIST.html");
}

}  // namespace
}  // namespace molsite
