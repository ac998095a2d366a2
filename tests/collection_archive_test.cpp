// The archive of a collection: safe member names, refused names, and an archive of odd names
// (beyond ASCII, blanks, quotes, "..", a data set that two molecules share) that `unzip -t`
// tests, that unpacks to the files given and passes `sha256sum -c`, whose members Python's zip
// reader finds dated 1980-01-01 with mode rw-r--r-- and no time in their extra fields, and whose
// bytes are the same in a second build, in another time zone and in another locale.
#include "site/collection_archive.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

TEST(CollectionArchive, MemberNames) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"files.txt", "files.txt"},
      {"data_sets/Water dimer.kvi", "data_sets/Water dimer.kvi"},
      {"/etc/passwd", "etc/passwd"},
      {"data_sets/../../x.kvi", "data_sets/__/__/x.kvi"},
      {"a//./b/", "a/b"},
      {"back\\slash\ttab", "back_slash_tab"},
      {"Jure\xC4\x8D"
       "ka \xFF.kvi",
       "Jure\xC4\x8D"
       "ka \xEF\xBF\xBD.kvi"},
  };
  for (const auto& [path, name] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(archive_member_name(path), name);
  }
}

TEST(CollectionArchive, RefusesUnsafeAndRepeatedNames) {
  for (const std::string name : {"", "../x", "/x", "a/./b", "a\\b"}) {
    SCOPED_TRACE(name);
    const ArchiveMember members[] = {{name, "x"}};
    EXPECT_THROW(zip_archive(members), ArchiveError);
  }
  const ArchiveMember twice[] = {{"a", "x"}, {"a", "y"}};
  EXPECT_THROW(zip_archive(twice), ArchiveError);
}

// What the test archive is made of; the views of `archive` point into the strings here.
struct Inputs {
  std::string files_txt = "++++\n++++\nH2O\nWater dimer\n";
  std::string toml = "title = \"Water\"\n";
  std::string water = "AM1\nWater\n\nO\nH 0.96\n";
  std::string other = std::string("binary \0\x01\xFF bytes\n", 17);
  std::string xyz = "    1\n \n O     0.00000     0.00000     0.00000\n";
  std::string big = std::string(300000, 'x') + "\n";
  std::string list_xyz = "1\nnumber=1\n O 0 0 0\n";
  std::string json = "{\"list\": \"Wasser & Eis\"}\n";
  std::string cff = "cff-version: 1.2.0\n";
  std::string readme = "Water\n=====\n";
  CollectionArchive archive;

  Inputs() {
    archive = {
        .list_name = "Wasser & Eis",
        .control_file = files_txt,
        .collection_file = toml,
        .notes = {{"Water_dimer.txt", water}},
        .datasets = {{"Water dimer.kvi", water},
                     {"Jure\xC4\x8D"
                      "ka 'odd' #1.kvi",
                      other},
                     {"../shared/Water dimer.kvi", big},
                     {"Water dimer.kvi", water}},
        .coordinate_files = {{"data_molecules/Water_dimer.xyz", xyz}, {"data_molecules/odd_.xyz", xyz}},
        .extended_xyz = list_xyz,
        .catalogue_data = json,
        .citation_cff = cff,
        .readme = readme};
  }
};

TEST(CollectionArchive, MembersInTheirOrder) {
  const Inputs inputs;
  std::string sums;
  std::vector<std::string> names;
  for (const ArchiveMember& member : collection_archive_members(inputs.archive, sums))
    names.push_back(member.name);
  const std::vector<std::string> expected = {
      "Wasser & Eis/README.txt",
      "Wasser & Eis/CITATION.cff",
      "Wasser & Eis/files.txt",
      "Wasser & Eis/collection.toml",
      "Wasser & Eis/Water_dimer.txt",
      "Wasser & Eis/data_sets/Water dimer.kvi",
      "Wasser & Eis/data_sets/Jure\xC4\x8D"
      "ka 'odd' #1.kvi",
      "Wasser & Eis/data_sets/__/shared/Water dimer.kvi",
      "Wasser & Eis/data_molecules/Water_dimer.xyz",
      "Wasser & Eis/data_molecules/odd_.xyz",
      "Wasser & Eis/Wasser & Eis.xyz",
      "Wasser & Eis/Wasser & Eis.json",
      "Wasser & Eis/SHA256SUMS",
  };
  EXPECT_EQ(names, expected);
  EXPECT_EQ(testing::split_lines(sums).size(), expected.size() - 1);
  EXPECT_EQ(testing::split_lines(sums)[0],
            "04c6ed9ead2f1a23e99d8f0dbbae9a8655d380690c2a2d25b35ca445f882a8f8  README.txt");
}

// Lists each member of a zip archive as Python's zip reader reads it: name, date, mode, flags
// for UTF-8 names, and whether an extra field holds a time.
constexpr const char* zip_reader = R"(
import struct, sys, zipfile
for info in zipfile.ZipFile(sys.argv[1]).infolist():
    extra, times = info.extra, False
    while len(extra) >= 4:
        kind, size = struct.unpack("<HH", extra[:4])
        if kind == 0x5455 and size > 1:
            times = True
        extra = extra[4 + size:]
    print(info.filename, info.date_time, oct(info.external_attr >> 16), info.compress_type,
          bool(info.flag_bits & 0x800), times)
)";

TEST(CollectionArchive, UnpacksToItsFilesWithTheirChecksums) {
  const Inputs inputs;
  const std::string zip = collection_archive(inputs.archive);
  EXPECT_EQ(collection_archive(inputs.archive), zip);
  {
    // Neither the time zone nor the locale of the run changes a byte.
    const char* zone = std::getenv("TZ");
    const std::string old_zone = zone != nullptr ? zone : "";
    ::setenv("TZ", "Pacific/Kiritimati", 1);
    ::tzset();
    std::setlocale(LC_ALL, "C.UTF-8");
    EXPECT_EQ(collection_archive(inputs.archive), zip);
    std::setlocale(LC_ALL, "C");
    if (zone != nullptr)
      ::setenv("TZ", old_zone.c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

  testing::TempSite temp;
  temp.write("LIST.zip", zip);
  const testing::RunResult tested =
      testing::run_program("/usr/bin/env", temp.work(), {"unzip", "-t", "LIST.zip"});
  ASSERT_EQ(tested.exit_status, 0) << tested.out << tested.err;
  EXPECT_NE(tested.out.find("No errors detected"), std::string::npos) << tested.out;

  const testing::RunResult unpacked =
      testing::run_program("/usr/bin/env", temp.work(), {"unzip", "-q", "LIST.zip", "-d", "out"});
  ASSERT_EQ(unpacked.exit_status, 0) << unpacked.out << unpacked.err;
  const std::filesystem::path folder = temp.work() / "out" / "Wasser & Eis";
  EXPECT_EQ(testing::read_file(folder / "files.txt"), inputs.files_txt);
  EXPECT_EQ(testing::read_file(folder / "collection.toml"), inputs.toml);
  EXPECT_EQ(testing::read_file(folder / "data_sets" /
                               "Jure\xC4\x8D"
                               "ka 'odd' #1.kvi"),
            inputs.other);
  EXPECT_EQ(testing::read_file(folder / "data_sets" / "__" / "shared" / "Water dimer.kvi"), inputs.big);
  EXPECT_EQ(testing::read_file(folder / "Wasser & Eis.json"), inputs.json);
  const testing::RunResult checked =
      testing::run_program("/usr/bin/env", folder, {"sha256sum", "--strict", "-c", "SHA256SUMS"});
  ASSERT_EQ(checked.exit_status, 0) << checked.out << checked.err;
  EXPECT_EQ(testing::split_lines(checked.out).size(), 12u) << checked.out;

  temp.write("read.py", zip_reader);
  const testing::RunResult listed =
      testing::run_program("/usr/bin/python3", temp.work(), {"read.py", "LIST.zip"});
  ASSERT_EQ(listed.exit_status, 0) << listed.err;
  const std::vector<std::string> lines = testing::split_lines(listed.out);
  ASSERT_EQ(lines.size(), 13u) << listed.out;
  EXPECT_EQ(lines[0], "Wasser & Eis/README.txt (1980, 1, 1, 0, 0, 0) 0o100644 8 False False");
  EXPECT_EQ(lines[6],
            "Wasser & Eis/data_sets/Jure\xC4\x8D"
            "ka 'odd' #1.kvi (1980, 1, 1, 0, 0, 0) 0o100644 8 True False");
  for (const std::string& line : lines)
    EXPECT_TRUE(line.ends_with("(1980, 1, 1, 0, 0, 0) 0o100644 8 False False") ||
                line.ends_with("(1980, 1, 1, 0, 0, 0) 0o100644 8 True False"))
        << line;
}

TEST(CollectionArchive, FilesReadFromTheirSourcesAsTheArchiveComesToThem) {
  const Inputs inputs;
  CollectionArchive sourced = inputs.archive;
  for (CollectionFile& dataset : sourced.datasets)
    dataset = {dataset.name, {}, "sets/" + dataset.name};
  sourced.notes.push_back({"Lost.txt", {}, "lost"});
  const std::map<std::string, std::string_view> files = {{"sets/Water dimer.kvi", inputs.water},
                                                         {"sets/Jure\xC4\x8D"
                                                          "ka 'odd' #1.kvi",
                                                          inputs.other},
                                                         {"sets/../shared/Water dimer.kvi", inputs.big}};
  std::vector<std::string> read;
  std::string buffer;
  const std::string zip =
      collection_archive(sourced, [&](const std::string& source) -> std::optional<std::string_view> {
        read.push_back(source);
        const auto file = files.find(source);
        if (file == files.end()) return std::nullopt;
        buffer = file->second;  // valid until the next read only
        return std::string_view(buffer);
      });
  // Each file read once, in the archive's order; one that cannot be read is left out, of
  // SHA256SUMS too: the archive is the one of the files that could be read.
  EXPECT_EQ(read, (std::vector<std::string>{"lost", "sets/Water dimer.kvi",
                                            "sets/Jure\xC4\x8D"
                                            "ka 'odd' #1.kvi",
                                            "sets/../shared/Water dimer.kvi"}));
  EXPECT_EQ(zip, collection_archive(inputs.archive));
}

TEST(CollectionArchive, Readme) {
  const Collection collection{
      .title = "Water \xC3\x85 clusters",
      .description = "Geometries.",
      .licence = "CC-BY-4.0",
      .doi = "10.5281/zenodo.1",
      .authors = {{"Ada Lovelace", std::nullopt, std::nullopt}},
      .publication = Publication{"10.1021/x", "J. Chem. 1, 1 (2026)"},
  };
  std::ostringstream out;
  write_archive_readme(out, collection, "Ada's list", "1.0.0");
  EXPECT_EQ(out.str(), R"(Water Å clusters
================

Geometries.

This archive holds the collection as molsite 1.0.0 published it:

  README.txt        this file
  CITATION.cff      how to cite the collection (Citation File Format 1.2.0)
  files.txt         the list of the molecules, as molsite read it
  collection.toml   the collection's metadata (when it has any)
  data_sets/        the data sets of the molecules, as molsite read them
  data_molecules/   one coordinate file (.xyz, in Å) per molecule with atoms
  Ada's list.xyz    all molecules in one extended-XYZ file, one frame each
  Ada's list.json   the catalogue: each molecule with its formula, atoms and faults
  SHA256SUMS        the SHA-256 of every other file; check them with
                    sha256sum -c SHA256SUMS

Licence: CC-BY-4.0 (https://spdx.org/licenses/CC-BY-4.0.html)

How to cite:
  Lovelace, Ada. Water Å clusters. https://doi.org/10.5281/zenodo.1
and the article that describes the collection:
  J. Chem. 1, 1 (2026) https://doi.org/10.1021/x

To build the site again, run in this folder:
  molsite 'Ada'\''s list' data_sets
)");

  std::ostringstream bare;
  write_archive_readme(bare, Collection{}, "L", "1.0.0");
  EXPECT_NE(bare.str().find("Licence: none is given; ask the authors before you reuse the collection.\n"),
            std::string::npos);
  EXPECT_TRUE(bare.str().starts_with("L\n=\n\n"));
}

}  // namespace
}  // namespace molsite
