// The saved record of a build: what is kept comes back, and a record that is damaged anywhere,
// cut short, or made by another program is not trusted at all.
#include "run/build_record.hpp"

#include <gtest/gtest.h>

#include <string>

namespace molsite {
namespace {

// The program identity the sample is made with; from_text has to be given the same value to accept
// the text.
constexpr std::uint64_t program = 0x1234;

// A stamp with every field set, negative times included (before 1970).
constexpr FileStamp page_stamp{.device = 2049,
                               .inode = 1234567,
                               .size = 6,
                               .modified_seconds = 1'800'000'000,
                               .modified_nanoseconds = 999'999'999,
                               .changed_seconds = -5,
                               .changed_nanoseconds = 1};
// The fields left out keep their defaults, so a partly filled stamp makes the round trip as well.
constexpr FileStamp folder_stamp{.device = 2049, .inode = 2, .size = 4096, .modified_seconds = 7};

RecordedFile printed(std::string_view content) {
  return {FilePrint::of(content), {}};
}

BuildRecord sample() {
  BuildRecord record(program, 3);
  record.set_folder(folder_stamp);
  record.keep(1, {.inputs = 11,
                  .files = {.coordinates = printed("3\n \n"), .page = printed("<HTML>")},
                  .messages = "molsite: molecule 1 (Water): formula \"H2O2\" does not match\n",
                  .summary = "H2O\t3",
                  .with_faults = false,
                  .dataset_missing = false});
  record.stamp(1, MoleculeFile::page, page_stamp);       // the coordinate file's stamp could not be taken
  record.stamp(1, MoleculeFile::thumbnail, page_stamp);  // a file the molecule has not: no stamp kept
  record.keep(3, {.inputs = 33,
                  .files = {.coordinates = printed(""),
                            .coordinate_script = printed("s"),
                            .thumbnail = printed("x"),
                            .page = printed("<HTML>\n"),
                            .with_coordinate_script = true,
                            .with_thumbnail = true},
                  .messages = {},
                  .summary = {},
                  .with_faults = true,
                  .dataset_missing = true});
  record.stamp(3, MoleculeFile::thumbnail, page_stamp);
  return record;
}

TEST(BuildRecord, WhatIsKeptComesBack) {
  BuildRecord read = BuildRecord::from_text(sample().text(), program, 3);
  const MoleculeRecord* first = read.find(1, 11);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->files,
            (RecordedFiles{.coordinates = printed("3\n \n"), .page = {FilePrint::of("<HTML>"), page_stamp}}));
  EXPECT_EQ(first->summary, "H2O\t3");
  EXPECT_EQ(read.folder(), folder_stamp);
  EXPECT_EQ(first->messages, "molsite: molecule 1 (Water): formula \"H2O2\" does not match\n");
  EXPECT_FALSE(first->with_faults);
  const MoleculeRecord* third = read.find(3, 33);
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(third->with_faults);
  EXPECT_TRUE(third->dataset_missing);
  EXPECT_EQ(third->files, (RecordedFiles{.coordinates = printed(""),
                                         .coordinate_script = printed("s"),
                                         .thumbnail = {FilePrint::of("x"), page_stamp},
                                         .page = printed("<HTML>\n"),
                                         .with_coordinate_script = true,
                                         .with_thumbnail = true}));
  EXPECT_EQ(read.text(), sample().text());

  EXPECT_EQ(read.find(1, 12), nullptr);  // other inputs
  EXPECT_EQ(read.find(2, 0), nullptr);   // never kept
  EXPECT_EQ(read.find(3, 11), nullptr);
  // A list grown shorter keeps the molecules it still has.
  EXPECT_NE(BuildRecord::from_text(sample().text(), program, 1).find(1, 11), nullptr);
  EXPECT_EQ(BuildRecord::from_text(sample().text(), program, 2).find(3, 33), nullptr);
}

TEST(BuildRecord, OnlyAnIntactRecordOfTheSameProgramIsTrusted) {
  const std::string text = sample().text();
  auto trusted = [](const std::string& saved) {
    return BuildRecord::from_text(saved, program, 3).find(1, 11) != nullptr;
  };
  ASSERT_TRUE(trusted(text));
  EXPECT_FALSE(BuildRecord::from_text(text, program + 1, 3).find(1, 11));
  EXPECT_FALSE(BuildRecord::from_text(text, 0, 3).find(1, 11));
  EXPECT_FALSE(trusted(""));
  EXPECT_FALSE(trusted("molsite build record 5\n"));
  for (std::size_t at = 0; at < text.size(); ++at) {
    SCOPED_TRACE(at);
    std::string damaged = text;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    EXPECT_FALSE(trusted(damaged));
    EXPECT_FALSE(trusted(text.substr(0, at)));
  }
  EXPECT_FALSE(trusted(text + "x"));
}

}  // namespace
}  // namespace molsite
