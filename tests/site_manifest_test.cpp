// The record of a list's files in the site: what it saves reads back the same, whatever the
// names hold, and a record damaged in any way, or naming a file outside the site's two folders,
// is not trusted at all.
#include "site/site_manifest.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace molsite {
namespace {

const std::vector<ListFile> sample = {
    {"data_molecules/Water dimer, 2_jmol.html", FilePrint::of("<HTML>")},
    {"data_molecules/100%.xyz", FilePrint::of("3\n")},
    {std::string("odd\n\x7f\x01 name.json"), FilePrint::of("{}")},
    {"list_catalogue.html", FilePrint::of("")},
};

TEST(SiteManifest, ReadsBackWhatItSaves) {
  const std::string text = site_manifest_text(sample);
  // In the order given; every name is one line: a line feed, a control character and "%" are
  // escaped.
  EXPECT_TRUE(text.starts_with("molsite site files 1\n6 ")) << text;
  EXPECT_NE(text.find(" data_molecules/100%25.xyz\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" odd%0A%7F%01 name.json\n"), std::string::npos) << text;
  SiteFiles files;
  for (const ListFile& file : sample)
    files[file.name] = file.print;
  EXPECT_EQ(read_site_manifest(text), files);
  EXPECT_EQ(read_site_manifest(site_manifest_text(std::string_view())), SiteFiles{});
  // A file that two molecules share is written twice; the later one is what stays in place.
  const std::vector<ListFile> shared = {{"a.xyz", {1, 1}}, {"a.xyz", {2, 2}}};
  EXPECT_EQ(read_site_manifest(site_manifest_text(shared)), (SiteFiles{{"a.xyz", {2, 2}}}));
}

TEST(SiteManifest, ADamagedRecordIsNotTrusted) {
  const std::string good = site_manifest_text(sample);
  // A record made by hand, with a correct fingerprint, of the lines given.
  auto made = [](const std::string& lines) {
    const std::string body = "molsite site files 1\n" + lines;
    char check[17];
    std::snprintf(check, sizeof check, "%016llx", static_cast<unsigned long long>(fingerprint_of(body)));
    return body + check + "\n";
  };
  ASSERT_EQ(read_site_manifest(made("2 0000000000000001 a.html\n")),
            (SiteFiles{{"a.html", FilePrint{2, 1}}}));
  std::string one_byte_changed = good;
  one_byte_changed[30] ^= 1;
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut short", good.substr(0, good.size() - 5)},
      {"cut at a line", good.substr(0, good.find('\n', 30) + 1)},
      {"a byte changed", one_byte_changed},
      {"another heading", "molsite site files 2" + good.substr(good.find('\n'))},
      {"a file outside the site", made("2 0000000000000001 ../work/files.txt\n")},
      {"a file of another folder", made("2 0000000000000001 data_molecules/x/y.html\n")},
      {"an absolute path", made("2 0000000000000001 /etc/passwd\n")},
      {"the site's folder itself", made("2 0000000000000001 data_molecules/..\n")},
      {"no name", made("2 0000000000000001 \n")},
      {"a NUL escaped", made("2 0000000000000001 a%00b\n")},
      {"an escape cut short", made("2 0000000000000001 a%4\n")},
      {"an escape of a plain byte", made("2 0000000000000001 a%41\n")},
      {"a raw control character", made("2 0000000000000001 a\tb\n")},
      {"a size that is no number", made("x 0000000000000001 a.html\n")},
      {"a fingerprint in capitals", made("2 000000000000000A a.html\n")},
      {"a short fingerprint", made("2 01 a.html\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_site_manifest(c.text), std::nullopt);
  }
}

// What tells a rebuild at a glance that nothing is stale: the same names in the same order.
TEST(SiteManifest, TwoRecordsNameTheSameFiles) {
  const std::string record = site_manifest_text(sample);
  std::vector<ListFile> changed = sample;
  changed[1].print = FilePrint::of("4\n");
  std::vector<ListFile> more = sample;
  more.push_back({"data_molecules/New.xyz", {}});
  std::vector<ListFile> fewer(sample.begin(), sample.end() - 1);
  std::vector<ListFile> reordered = sample;
  std::swap(reordered[0], reordered[1]);
  EXPECT_TRUE(name_the_same_files(record, site_manifest_text(changed)));
  EXPECT_TRUE(
      name_the_same_files(site_manifest_text(std::string_view()), site_manifest_text(std::string_view())));
  for (const auto* other : {&more, &fewer, &reordered}) {
    EXPECT_FALSE(name_the_same_files(record, site_manifest_text(*other)));
    EXPECT_FALSE(name_the_same_files(site_manifest_text(*other), record));
  }
}

TEST(SiteManifest, NamesOfTheRecords) {
  EXPECT_EQ(site_manifest_name("gas"), ".gas.molsite-files");
  EXPECT_TRUE(is_site_manifest_name(".gas.molsite-files"));
  for (const char* other : {"gas.molsite-files", ".molsite-files", ".gas.molsite-cache", "gas.html"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(is_site_manifest_name(other));
  }
}

}  // namespace
}  // namespace molsite
