// Tests of one molecule's step: a rebuild with nothing changed takes every molecule from the
// record of the last build and reads nothing off its geometry again (counted through the
// builds' window on the properties they compute), with the summary the catalogue needs; a
// changed data set is built, and read, again alone.
#include "run/molecule_step.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;

// Works in `folder` while it lives, as a run works in its working folder.
class InFolder {
 public:
  explicit InFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(before_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path before_;
};

TEST(MoleculeStep, ARebuildWithNothingChangedReadsNothingOffTheGeometries) {
  testing::TempSite site;
  site.write("sets/Water.kvi", testing::water());
  site.write("sets/Ethyne.kvi",
             "PM7\nethyne\n\nC 0.0 0.0 0.0\nC 1.2 0.0 0.0\nH -1.06 0.0 0.0\nH 2.26 0.0 0.0\n\n");
  InFolder in(site.work());
  fs::create_directories(std::string(page_folder));

  SiteList list;
  list.list_name = "gas";
  list.dataset_folder = "sets";
  for (const char* name : {"Water", "Missing", "Ethyne"}) {
    Molecule& m = list.table.molecules.emplace_back();
    m.formula = "H2O";
    m.dataset_name = name;
    m.species = m.species_line = name;
    m.page_stem = make_page_stem(name);
  }
  std::atomic<int> computed = 0;
  const std::vector<bool> shares_files(3, false);

  // Each molecule's step in turn, its files put in place; the record of the build and the
  // summaries come back.
  auto build = [&](const BuildRecord& last, std::vector<MoleculeSummary>& summaries) {
    BuildRecord record(1, 3);
    DatasetsAhead ahead(3, 4, [&list](int i) { return dataset_path(list, list.table.slot(i)); });
    const MoleculeSteps steps{
        .build = {.site = list, .manual_address = "file:///m/", .properties_computed = &computed},
        .shares_files = shares_files,
        .site_inputs = 42,
        .last_build = last,
        .this_build = record,
        .datasets_ahead = ahead};
    MoleculeWork work;
    summaries.clear();
    for (int i = 1; i <= 3; ++i) {
      BuiltMolecule built;
      make_molecule_step(steps, work, i, built);
      for (const OutputFile& file : built.step.files)
        if (!file.in_place) std::ofstream(file.path, std::ios::binary) << file.content;
      summaries.push_back(built.summary);
    }
    return record;
  };

  // The record as the run saves it, with the summaries the run holds, and as the next run reads it.
  auto saved = [](const BuildRecord& record, const std::vector<MoleculeSummary>& summaries) {
    std::ostringstream out;
    record.write(
        out, [&summaries](int molecule) { return summaries[static_cast<std::size_t>(molecule - 1)].text(); });
    return BuildRecord::from_text(out.str(), 1, 3);
  };

  std::vector<MoleculeSummary> first, again;
  const BuildRecord record = build(BuildRecord(1, 0), first);
  EXPECT_EQ(computed, 2);  // water and ethyne; no data set, no geometry
  ASSERT_TRUE(first[0].properties && first[2].properties);
  EXPECT_EQ(first[2].properties->point_group, "D\u221Eh");

  const BuildRecord rebuilt = build(saved(record, first), again);
  EXPECT_EQ(computed, 2);
  EXPECT_EQ(again, first);  // the catalogue's summaries, properties included, from the record

  site.write("sets/Water.kvi", testing::water("Water", "0.97"));
  const BuildRecord last = saved(rebuilt, again);
  build(last, again);
  EXPECT_EQ(computed, 3);
  EXPECT_NE(again[0].properties, first[0].properties);
  EXPECT_EQ(again[2], first[2]);
}

}  // namespace
}  // namespace molsite
