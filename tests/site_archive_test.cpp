// The site's archive step: made when there is no record of an earlier archive, kept (nothing
// read, nothing deflated) when everything it would hold is as the last build's record says and
// the zip is still as written, and made again when any of that changed.
#include "run/site_archive.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;

// Runs a test inside the working folder of a site, as a run does.
class InWorkingFolder {
 public:
  explicit InWorkingFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
  ~InWorkingFolder() { fs::current_path(before_); }
  InWorkingFolder(const InWorkingFolder&) = delete;
  InWorkingFolder& operator=(const InWorkingFolder&) = delete;

 private:
  fs::path before_;
};

TEST(SiteArchive, KeptWhileEverythingItHoldsIsAsTheLastBuildLeftIt) {
  testing::TempSite site;
  const std::string dataset = testing::water("W1");
  const std::string coordinates = "    3\n \n O 0 0 0\n H 0.96 0 0\n H -0.24 0.93 0\n";
  site.write("sets/W1.kvi", dataset);
  site.write("../HTML Files/data_molecules/W1.xyz", coordinates);
  const InWorkingFolder here(site.work());

  StartedSite started;
  started.list.list_name = "list";
  started.list.dataset_folder = "sets";
  started.list.table.molecules = {{.formula = "H2O",
                                   .dataset_name = "W1",
                                   .species = "Water",
                                   .species_line = "Water",
                                   .reference_lines = {},
                                   .page_stem = make_page_stem("W1"),
                                   .name_cut = false,
                                   .page_stem_cut = false}};
  started.control_text = "h\n++++\n++++\nH2O\nW1\nWater\n";
  const std::vector<MoleculeSummary> summaries = {
      summarize(true, ReadOutcome::geometry, {}, std::vector<int>{8, 1, 1}, false)};
  const std::vector<MoleculeForArchive> molecules = {
      {.notes = {}, .dataset = FilePrint::of(dataset), .coordinates = FilePrint::of(coordinates)}};
  const SiteArchive archive{.started = started,
                            .summaries = summaries,
                            .molecules = molecules,
                            .catalogue_data = "{}\n",
                            .program = 7,
                            .version = "1.0.0"};
  const auto nothing = [] {};

  // A first build: made, and put in place as the writer puts it, with its stamps recorded.
  BuildRecord last(7, 1);
  Step made = archive_step(archive, BuildRecord(7, 1), last, nothing);
  ASSERT_EQ(made.files.size(), 1u);
  EXPECT_EQ(made.files[0].path, "../HTML Files/list.zip");
  EXPECT_FALSE(made.files[0].in_place);
  ASSERT_TRUE(made.files[0].content.starts_with("PK"));
  EXPECT_NE(last.archive().inputs, 0u);
  FileReplacer files;
  files.replace(made.files[0].path, made.files[0].content);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  site.write("../HTML Files/list.html", "the index page, which goes last");
  ArchiveRecord record = last.archive();
  record.file.stamp = files.last_stamp();
  record.folder = stamp_of("../HTML Files/");
  last.set_archive(record);

  BuildRecord kept_record(7, 1);
  const Step kept = archive_step(archive, last, kept_record, nothing);
  EXPECT_TRUE(kept.files[0].in_place);
  EXPECT_TRUE(kept.files[0].content.empty());
  EXPECT_EQ(kept_record.archive().inputs, record.inputs);
  EXPECT_EQ(kept_record.archive().file, record.file);

  // Anything it holds changed, another program, or the zip touched: made again.
  std::vector<MoleculeForArchive> other_dataset = molecules;
  other_dataset[0].dataset = FilePrint::of(dataset + "\n");
  std::vector<MoleculeForArchive> with_notes = molecules;
  with_notes[0].notes = FilePrint::of("notes");
  StartedSite with_collection;
  with_collection.list = started.list;
  with_collection.control_text = started.control_text;
  with_collection.collection_text = "title = \"W\"\n";
  SiteArchive changed[] = {archive, archive, archive, archive};
  changed[0].molecules = other_dataset;
  changed[1].molecules = with_notes;
  changed[2].catalogue_data = "{\"list\": \"list\"}\n";
  changed[3].program = 8;
  const SiteArchive collection_added{.started = with_collection,
                                     .summaries = summaries,
                                     .molecules = molecules,
                                     .catalogue_data = archive.catalogue_data,
                                     .program = 7,
                                     .version = "1.0.0"};
  for (const SiteArchive* c : std::vector<const SiteArchive*>{&changed[0], &changed[1], &changed[2],
                                                              &changed[3], &collection_added}) {
    BuildRecord next(7, 1);
    EXPECT_FALSE(archive_step(*c, last, next, nothing).files[0].in_place);
    EXPECT_NE(next.archive().inputs, record.inputs);
  }
  site.write("../HTML Files/list.zip", "PK but not the archive");
  BuildRecord next(7, 1);
  const Step touched = archive_step(archive, last, next, nothing);
  EXPECT_FALSE(touched.files[0].in_place);
  EXPECT_EQ(touched.files[0].content, made.files[0].content);
}

}  // namespace
}  // namespace molsite
