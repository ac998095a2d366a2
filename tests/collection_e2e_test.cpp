// collection.toml as the built program reads it: each fault one line naming the line and the
// key, the run ended before anything is written (the site exactly as it was, the report
// written); unknown keys as warnings; the catalogue page's block and JSON-LD, its BibTeX read by
// an outside parser, LIST.json's metadata and the sitemap; and a rebuild after an edit of the
// file that touches only the catalogue and the sitemap.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::files_below;
using testing::FileState;
using testing::read_file;
using testing::run_molsite;
using testing::RunResult;
using testing::TempSite;

// A site of two water molecules, built once.
void build_small_site(const TempSite& site) {
  site.write("files.txt", "h\n++++\n++++\nH2O\nW1\nWater\nH2O\nW2\nWater again\n");
  site.write("sets/W1.kvi", testing::water("W1"));
  site.write("sets/W2.kvi", testing::water("W2"));
  const RunResult built = run_molsite(site.work(), {"list", "sets"});
  ASSERT_EQ(built.exit_status, 0) << built.err;
}

TEST(CollectionSite, AFaultInCollectionTomlEndsTheRunBeforeAnythingIsWritten) {
  const struct {
    const char* what;
    std::string file;
    std::string line;
  } cases[] = {
      {"a syntax error", "title = \"Water\"\nversion = \n",
       "collection.toml line 2: error while parsing key-value pair: expected value, saw '\\n'"},
      {"a key of the wrong kind", "title = 1.5\n", "collection.toml line 1: 'title' must be text in quotes"},
      {"a day that is not in the calendar", "title = \"W\"\ndate_published = \"2026-02-30\"\n",
       "collection.toml line 2: 'date_published' must be a date such as 2026-05-01"},
      {"an ORCID iD with a wrong check digit",
       "title = \"W\"\n\n[[authors]]\nname = \"Ada\"\norcid = \"0000-0002-1825-0098\"\n",
       "collection.toml line 5: 'authors.orcid' 0000-0002-1825-0098 has a wrong check digit: it is not an "
       "ORCID iD"},
      {"the first of two faults", "url = \"ftp://example.org/\"\ndoi = \"10.12/x\"\n",
       "collection.toml line 1: 'url' must be the address of the site's folder, such as "
       "https://example.org/molecules/ (http or https, without blanks, quotes, '?' or '#')"},
      {"both spellings of the licence", "licence = \"MIT\"\nlicense = \"MIT\"\n",
       "collection.toml line 2: 'licence' and 'license' are the same key: give one of them"},
      {"an author without a name", "[[authors]]\norcid = \"0000-0002-1825-0097\"\n",
       "collection.toml line 1: 'authors.name' is missing: every author needs a name"},
      {"a folder in its place", "", "cannot read 'collection.toml': not a regular file"},
  };
  TempSite site;
  build_small_site(site);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(site.work() / "collection.toml");
    if (c.file.empty())
      fs::create_directory(site.work() / "collection.toml");
    else
      site.write("collection.toml", c.file);
    fs::remove(site.work() / "report.json");
    const std::map<std::string, FileState> before = files_below(site.root());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const RunResult run = run_molsite(site.work(), {"--archive", "--report", "report.json", "list", "sets"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "molsite: " + c.line + "\n");
    std::map<std::string, FileState> after = files_below(site.root());
    after.erase("work/report.json");
    EXPECT_EQ(after, before);

    const json report = json::parse(read_file(site.work() / "report.json"));
    EXPECT_EQ(report["exit_status"], 1);
    EXPECT_EQ(report["completed"], false);
    EXPECT_EQ(report["ended"], "molsite: " + c.line);
    EXPECT_EQ(report["warnings"], json::array());
    EXPECT_EQ(report["molecules"], json::array());
  }

  // A first build that stops there creates no folder either.
  TempSite fresh;
  fresh.write("files.txt", "h\n++++\n++++\nH2O\nW1\nWater\n");
  fresh.write("sets/W1.kvi", testing::water("W1"));
  fresh.write("collection.toml", "title = 1\n");
  EXPECT_EQ(run_molsite(fresh.work(), {"list", "sets"}).exit_status, 1);
  EXPECT_FALSE(fs::exists(fresh.html()));
}

TEST(CollectionSite, UnknownKeysAreWarnedOfAndTheRunGoesOn) {
  TempSite site;
  site.write("files.txt", "h\n++++\n++++\nH2O\nW1\nWater\n");
  site.write("sets/W1.kvi", testing::water("W1"));
  site.write("collection.toml",
             "title = \"W\"\ncolour = \"blue\"\n\n[[authors]]\nname = \"A\"\nemail = \"a@b\"\n");
  const RunResult run = run_molsite(site.work(), {"list", "sets"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err,
            "molsite: collection.toml line 2: unknown key 'colour' is ignored\n"
            "molsite: collection.toml line 6: unknown key 'authors.email' is ignored\n"
            "molsite: 1 molecule, 1 page written, 0 with geometry faults, 0 data sets missing\n");
}

// The example site with a collection whose texts hold markup, quotes and ampersands.
constexpr std::string_view example_collection = R"toml(title = "Small molecules & <b>friends</b>"
description = "Ten small molecules, \"optimised\"."
version = "1.0"
date_published = 2026-05-01
licence = "CC-BY-4.0"
doi = "10.5555/example.1"
url = "https://example.org/molecules/"
keywords = ["small molecules", "<geometries>"]

[[authors]]
name = "Josiah Carberry"
orcid = "0000-0002-1825-0097"
affiliation = "Brown University"

[[authors]]
name = "O'Brien, Ada"
)toml";

void copy_example(const TempSite& site) {
  fs::copy(testing::source_dir() / "examples" / "site", site.work(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  site.write("collection.toml", std::string(example_collection));
}

// The JSON-LD of a page: the text of its <script type="application/ld+json"> element.
std::string json_ld_of(const std::string& page) {
  constexpr std::string_view start = "<script type=\"application/ld+json\">";
  const std::size_t from = page.find(start);
  if (from == std::string::npos) return {};
  const std::size_t to = page.find("</script>", from);
  return page.substr(from + start.size(), to - from - start.size());
}

// Reads the BibTeX entry on the catalogue page, as a browser shows it, with Debian's BibTeX
// parser (python3-bibtexparser), and prints what it read as JSON.
constexpr const char* bibtex_reader = R"(
import html, json, re, sys, bibtexparser
page = open(sys.argv[1], encoding="utf-8").read()
text = html.unescape(re.search(r'<pre class="bibtex">(.*?)</pre>', page, re.S).group(1))
print(json.dumps(bibtexparser.loads(text).entries))
)";

// Lists the addresses of sitemap.xml as Python's XML reader reads them.
constexpr const char* sitemap_reader = R"(
import sys, xml.etree.ElementTree as tree
for loc in tree.parse(sys.argv[1]).getroot().iter("{http://www.sitemaps.org/schemas/sitemap/0.9}loc"):
    print(loc.text)
)";

TEST(CollectionSite, TheCatalogueAndItsJsonCarryTheCollection) {
  TempSite site;
  copy_example(site);
  const RunResult run = run_molsite(site.work(), {"molecules.txt", "data_sets"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string page = read_file(site.html() / "molecules_catalogue.html");

  // At the top of the page, under its heading and before the list, the block with the texts
  // escaped; after it, the Dataset.
  const std::size_t block = page.find("<section class=\"collection\">");
  ASSERT_NE(block, std::string::npos);
  EXPECT_LT(page.find("<h1>"), block);
  EXPECT_LT(block, page.find("<p id=\"filter\">"));
  EXPECT_NE(page.find("<h2 class=\"collection-title\">Small molecules &amp; &lt;b&gt;friends&lt;/b&gt;</h2>"),
            std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  const json dataset = json::parse(json_ld_of(page));
  EXPECT_EQ(dataset["@type"], "Dataset");
  EXPECT_EQ(dataset["name"], "Small molecules & <b>friends</b>");
  EXPECT_EQ(dataset["description"], "Ten small molecules, \"optimised\".");
  EXPECT_EQ(dataset["url"], "https://example.org/molecules/molecules.html");
  EXPECT_EQ(dataset["identifier"], "https://doi.org/10.5555/example.1");
  EXPECT_EQ(dataset["version"], "1.0");
  EXPECT_EQ(dataset["datePublished"], "2026-05-01");
  EXPECT_EQ(dataset["license"], "https://spdx.org/licenses/CC-BY-4.0.html");
  EXPECT_EQ(dataset["keywords"], json({"small molecules", "<geometries>"}));
  EXPECT_EQ(dataset["creator"][0]["@id"], "https://orcid.org/0000-0002-1825-0097");
  EXPECT_EQ(dataset["creator"][0]["affiliation"]["name"], "Brown University");
  EXPECT_EQ(dataset["creator"][1]["familyName"], "O'Brien");
  // Without --archive, the JSON catalogue is the one download.
  EXPECT_EQ(dataset["distribution"],
            json::parse(R"([{"@type": "DataDownload", "encodingFormat": "application/json",
                             "contentUrl": "https://example.org/molecules/molecules.json"}])"));

  site.write("read_bibtex.py", bibtex_reader);
  const RunResult bibtex =
      testing::run_program("/usr/bin/python3", site.work(),
                           {"read_bibtex.py", (site.html() / "molecules_catalogue.html").string()});
  ASSERT_EQ(bibtex.exit_status, 0) << bibtex.err << "\n(python3-bibtexparser, which ./setup.sh installs)";
  const json entries = json::parse(bibtex.out);
  ASSERT_EQ(entries.size(), 1u) << bibtex.out;
  EXPECT_EQ(entries[0]["ENTRYTYPE"], "misc");
  EXPECT_EQ(entries[0]["ID"], "carberry2026small");
  EXPECT_EQ(entries[0]["author"], "Carberry, Josiah and O'Brien, Ada");
  EXPECT_EQ(entries[0]["title"], "{Small molecules \\& <b>friends</b>}");
  EXPECT_EQ(entries[0]["year"], "2026");
  EXPECT_EQ(entries[0]["doi"], "10.5555/example.1");

  // LIST.json: the same metadata, and the molecules as before.
  const json data = json::parse(read_file(site.html() / "molecules.json"));
  const json& collection = data["collection"];
  EXPECT_EQ(collection["title"], "Small molecules & <b>friends</b>");
  EXPECT_EQ(collection["licence_url"], "https://spdx.org/licenses/CC-BY-4.0.html");
  EXPECT_EQ(collection["doi_url"], "https://doi.org/10.5555/example.1");
  EXPECT_EQ(collection["authors"][0],
            json::parse(R"({"name": "Josiah Carberry", "orcid": "0000-0002-1825-0097",
                            "affiliation": "Brown University"})"));
  EXPECT_EQ(collection["publication"], nullptr);
  EXPECT_EQ(collection["citation"],
            "Carberry, Josiah; O'Brien, Ada (2026). Small molecules & <b>friends</b>. Version 1.0. "
            "https://example.org/molecules/ https://doi.org/10.5555/example.1");
  EXPECT_EQ(data["list"], "molecules");
  EXPECT_EQ(data["molecules"].size(), 10u);

  // With the collection's url, the sitemap of the site's pages beside the index page.
  site.write("read_sitemap.py", sitemap_reader);
  const RunResult sitemap = testing::run_program("/usr/bin/python3", site.work(),
                                                 {"read_sitemap.py", (site.html() / "sitemap.xml").string()});
  ASSERT_EQ(sitemap.exit_status, 0) << sitemap.err;
  const std::vector<std::string> addresses = testing::split_lines(sitemap.out);
  ASSERT_EQ(addresses.size(), 12u) << sitemap.out;
  EXPECT_EQ(addresses[0], "https://example.org/molecules/molecules.html");
  EXPECT_EQ(addresses[1], "https://example.org/molecules/molecules_catalogue.html");
  EXPECT_EQ(addresses[6], "https://example.org/molecules/data_molecules/Acetic%20acid_jmol.html");
}

// The files of the site that a run put in place anew or touched, besides the index page and the
// record of the files the list wrote.
std::vector<std::string> touched(const std::map<std::string, FileState>& before,
                                 const std::map<std::string, FileState>& after) {
  std::vector<std::string> names;
  for (const auto& [name, file] : after)
    if (name != "molecules.html" && name != ".molecules.molsite-files" &&
        (!before.contains(name) || before.at(name) != file))
      names.push_back(name);
  for (const auto& [name, file] : before)
    if (!after.contains(name)) names.push_back(name + " (gone)");
  return names;
}

TEST(CollectionSite, AnEditOfCollectionTomlTouchesOnlyTheCatalogueAndTheSitemap) {
  TempSite site;
  copy_example(site);
  ASSERT_EQ(run_molsite(site.work(), {"molecules.txt", "data_sets"}).exit_status, 0);
  const std::map<std::string, FileState> built = files_below(site.html());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  site.write("collection.toml", "title = \"Another title\"\nurl = \"https://example.org/other/\"\n");
  const RunResult edited = run_molsite(site.work(), {"molecules.txt", "data_sets"});
  ASSERT_EQ(edited.exit_status, 0) << edited.err;
  // No molecule's file shows the collection.
  const std::map<std::string, FileState> after_edit = files_below(site.html());
  EXPECT_EQ(touched(built, after_edit),
            (std::vector<std::string>{"molecules.json", "molecules_catalogue.html", "sitemap.xml"}));

  // Without the file, the catalogue is the one of a site that never had one, and the sitemap that
  // an earlier run wrote is gone with the address it was made for.
  fs::remove(site.work() / "collection.toml");
  ASSERT_EQ(run_molsite(site.work(), {"molecules.txt", "data_sets"}).exit_status, 0);
  TempSite plain;
  fs::copy(testing::source_dir() / "examples" / "site", plain.work(), fs::copy_options::recursive);
  fs::remove(plain.work() / "collection.toml");
  ASSERT_EQ(run_molsite(plain.work(), {"molecules.txt", "data_sets"}).exit_status, 0);
  for (const char* name : {"molecules.json", "molecules_catalogue.html"})
    EXPECT_EQ(read_file(site.html() / name), read_file(plain.html() / name)) << name;
  EXPECT_FALSE(fs::exists(site.html() / "sitemap.xml"));
}

}  // namespace
}  // namespace molsite
