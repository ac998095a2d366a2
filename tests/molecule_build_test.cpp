// One molecule's build on texts alone: the files it gives by name, its lines for standard error,
// its summary and tally, a data set or notes file that was not read, a fault that ends the run,
// the coordinate script with --offline and no thumbnail without the catalogue; and buffers and a
// store used for an earlier molecule change nothing of the next one.
#include "site/molecule_build.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <sstream>
#include <string>

#include "site/coordinate_script.hpp"
#include "site/thumbnail.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

using testing::water;

// A list of three molecules: water, a molecule whose third atom cannot be placed, and benzene,
// whose list formula does not match the geometry given for it.
SiteList three_molecules() {
  SiteList site;
  site.list_name = "gas";
  site.dataset_folder = "sets";
  auto add = [&site](std::string formula, std::string name, std::string species) {
    Molecule& molecule = site.table.molecules.emplace_back();
    molecule.formula = std::move(formula);
    molecule.dataset_name = name;
    molecule.page_stem = make_page_stem(name);
    molecule.species = std::move(species);
  };
  add("H2O", "water (gas)", "Water");
  add("H2O", "bad water", "Water, faulty");
  add("C6H6", "benzene", "Benzene");
  return site;
}

// Atom 3 refers to itself for its angle: it cannot be placed, and the run ends.
const std::string ill_defined = "PM7\nWater\n\nO\nH 0.96 1 0.0 0 0.0 0 1 0 0\nH 1.0 1 120 1 0.0 0 3\n\n";

constexpr Input read_input{.status = InputStatus::read};
constexpr Input missing_input{.status = InputStatus::missing};

struct Builder {
  SiteList site = three_molecules();
  BuildSettings settings{.site = site, .manual_address = "file:///manual/"};
  Geometry geometry{40};
  MoleculeBuild built;

  const MoleculeBuild& build(int i, const std::string& dataset, Input dataset_read = read_input,
                             const std::string& notes = {}, Input notes_read = missing_input) {
    build_molecule(settings, i, {notes_read, notes, dataset_read, dataset}, geometry, built);
    return built;
  }
};

TEST(MoleculeBuild, AGoodMoleculeGivesItsFilesByNameAndItsSummary) {
  Builder b;
  const MoleculeBuild& built = b.build(1, water(), read_input, "Measured in the gas phase.\n", read_input);
  const MoleculeFiles& files = built.files;
  EXPECT_EQ(files.coordinates.path, "../HTML Files/data_molecules/water__gas_.xyz");
  EXPECT_EQ(files.page.path, "../HTML Files/data_molecules/water (gas)_jmol.html");
  EXPECT_EQ(files.thumbnail.path, "../HTML Files/data_molecules/water__gas_.svg");
  EXPECT_EQ(files.coordinates.content,
            "    3\n \n"
            " O     0.00000     0.00000     0.00000\n"
            " H     0.96000     0.00000     0.00000\n"
            " H    -0.24000     0.93000     0.00000\n");
  const std::string& page = files.page.content;
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n"));
  EXPECT_NE(page.find("Measured in the gas phase.<BR>\n"), std::string::npos);
  EXPECT_NE(page.find("<PRE>  \nPM7\nWater\n"), std::string::npos);
  EXPECT_TRUE(page.ends_with("</PRE>\n<BR></HTML>\n")) << page;
  EXPECT_TRUE(files.thumbnail.content.starts_with("<svg")) << files.thumbnail.content;
  EXPECT_TRUE(files.with_thumbnail);
  EXPECT_FALSE(files.with_coordinate_script);
  EXPECT_EQ(built.messages, "");
  MoleculeSummary summary = built.summary;
  ASSERT_TRUE(summary.properties.has_value());
  EXPECT_EQ(summary.properties->point_group, "C2v");
  summary.properties.reset();
  EXPECT_EQ(summary, (MoleculeSummary{.dataset_missing = false,
                                      .thumbnail = true,
                                      .elements = {{1, 2}, {8, 1}},
                                      .faults = {},
                                      .properties = {}}));
  EXPECT_EQ(built.tally.molecules, 1);
  EXPECT_EQ(built.tally.with_faults, 0);
  EXPECT_EQ(built.tally.datasets_not_read, 0);
  EXPECT_FALSE(built.ends_run);

  // A formula of the list that the geometry does not give is said, and the molecule counts as
  // without fault.
  const std::string benzene = "PM7\nBenzene\n\nC 0 0 0\nC 1.4 0 0\n\n";
  b.build(3, benzene);
  EXPECT_TRUE(b.built.messages.starts_with("molsite: molecule 3 (Benzene): ")) << b.built.messages;
  EXPECT_EQ(b.built.tally.with_faults, 0);
}

// A data set or a notes file that was not read: one line each, and the page goes on as for an
// empty data set or no notes.
TEST(MoleculeBuild, InputsNotReadAreSaidAndThePageGoesOn) {
  struct Case {
    const char* what;
    Input dataset, notes;
    std::string messages;
  } cases[] = {
      {"data set missing", missing_input, missing_input,
       "molsite: data set 'sets/water (gas).kvi' not found; listed as empty\n"},
      {"data set a folder",
       {.status = InputStatus::not_regular},
       missing_input,
       "molsite: data set 'sets/water (gas).kvi' cannot be read: not a regular file; listed as empty\n"},
      {"data set not readable",
       {.status = InputStatus::unreadable, .error = EACCES},
       missing_input,
       "molsite: data set 'sets/water (gas).kvi' cannot be read: Permission denied; listed as empty\n"},
      {"notes a folder",
       missing_input,
       {.status = InputStatus::not_regular},
       "molsite: notes file 'water_(gas).txt' left out: not a regular file\n"
       "molsite: data set 'sets/water (gas).kvi' not found; listed as empty\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Builder b;
    // Texts that were not read are never looked at.
    const MoleculeBuild& built = b.build(1, water(), c.dataset, "not to be shown\n", c.notes);
    EXPECT_EQ(built.messages, c.messages);
    EXPECT_EQ(built.files.coordinates.content, "");
    EXPECT_EQ(built.files.page.content.find("not to be shown"), std::string::npos);
    EXPECT_TRUE(built.files.page.content.ends_with("<PRE>  \n</PRE>\n<BR></HTML>\n"));
    EXPECT_FALSE(built.files.with_thumbnail);
    EXPECT_EQ(
        built.summary,
        (MoleculeSummary{
            .dataset_missing = true, .thumbnail = false, .elements = {}, .faults = {}, .properties = {}}));
    EXPECT_EQ(built.tally.molecules, 1);
    EXPECT_EQ(built.tally.datasets_not_read, 1);
    EXPECT_FALSE(built.ends_run);
  }
}

// The fault ends the run; the page ends with its report, the coordinate file (and with --offline
// its script) holds the empty file, and there is no thumbnail. --quiet keeps the report on the
// console and leaves out the line that names the faults.
TEST(MoleculeBuild, AFaultThatEndsTheRunLeavesThePageAtItsReport) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "not quiet");
    Builder b;
    b.settings.quiet = quiet;
    b.settings.offline = true;
    const MoleculeBuild& built = b.build(2, ill_defined);
    EXPECT_TRUE(built.ends_run);
    const std::string report = "\n\n           ATOM NUMBER  3 IS ILL-DEFINED\n";
    EXPECT_EQ(built.messages, report + (quiet ? ""
                                              : "molsite: molecule 2 (Water, faulty, data set "
                                                "'sets/bad water.kvi'): an atom that its connectivity cannot "
                                                "place (the run ends)\n"));
    const std::string& page = built.files.page.content;
    EXPECT_NE(page.find(" ATOM NUMBER  3 IS ILL-DEFINED"), std::string::npos);
    EXPECT_NE(page.find("file:///manual/geometry_specification.html"), std::string::npos);
    EXPECT_EQ(page.find("</PRE>"), std::string::npos);
    EXPECT_FALSE(page.ends_with("</HTML>\n"));
    EXPECT_EQ(built.files.coordinates.content, "");
    ASSERT_TRUE(built.files.with_coordinate_script);
    EXPECT_EQ(built.files.coordinate_script.content, "molsiteCoordinates(\"bad_water.xyz\", \"\");\n");
    EXPECT_FALSE(built.files.with_thumbnail);
    EXPECT_EQ(built.tally.molecules, 0);
    EXPECT_EQ(built.tally.with_faults, 1);
  }
}

// The properties are read once per geometry with atoms and without fault, for the catalogue
// only: dummy atoms and pseudo-atoms do not count, the thumbnail draws the bonds their search
// found and names the point group, and a geometry with a fault gets none.
TEST(MoleculeBuild, PropertiesOfAGeometryWithoutFaultAndTheThumbnailThatNamesItsGroup) {
  const std::string sparkle_between =
      "PM7\nWater\n\nO 0.0 0.0 0.0\nXX 0.0 0.0 1.0\nH 0.757 0.0 0.586\n+3 5.0 5.0 5.0\n"
      "H -0.757 0.0 0.586\n\n";
  // Letters where optimisation flags belong: a fault that leaves the geometry in place.
  const std::string flag_letters = "PM7\nWater\n\nO 0.0 1 0.0 1 0.0 1\nH 0.96 T 0.0 T 0.0 T\n\n";
  const struct {
    const char* what;
    std::string dataset;
    bool catalogue;
    const char* group;  // nullptr: no properties
    const char* title;
  } cases[] = {
      {"water, its dummy atom and a sparkle left out", sparkle_between, true, "C2v",
       "<title>Water, point group C2v</title>"},
      {"a fault, and no properties", flag_letters, true, nullptr, "<title>Water</title>"},
      {"no catalogue: nothing read off the geometry", sparkle_between, false, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Builder b;
    std::atomic<int> computed = 0;
    b.settings.catalogue = c.catalogue;
    b.settings.properties_computed = &computed;
    b.site.table.molecules[0].species_line = "<b>Water</b>";
    const MoleculeBuild& built = b.build(1, c.dataset);
    EXPECT_EQ(built.summary.properties.has_value(), c.group != nullptr);
    EXPECT_EQ(computed, c.group != nullptr ? 1 : 0);
    if (c.group) {
      EXPECT_EQ(built.summary.properties->point_group, c.group);
      EXPECT_NEAR(built.summary.properties->molecular_mass, 18.015, 1e-9);
      EXPECT_EQ(built.summary.properties->bonding.fragments, 1);  // the sparkle is not an atom
      EXPECT_EQ(built.summary.atom_count(), 3);
    }
    if (!c.title) {
      EXPECT_FALSE(built.files.with_thumbnail);
      continue;
    }
    // The picture is the one drawn from its own atoms and their bonds.
    const std::string& picture = built.files.thumbnail.content;
    EXPECT_NE(picture.find(c.title), std::string::npos) << picture;
    const int atoms_read = c.group ? 5 : 2;
    const std::vector<DrawnAtom> atoms = atoms_to_draw(b.geometry, atoms_read, false);
    std::ostringstream expected;
    write_thumbnail(expected, atoms, find_bonds(atoms), c.group ? "Water, point group C2v" : "Water");
    EXPECT_EQ(picture, expected.str());
  }
}

TEST(MoleculeBuild, OfflineAddsTheCoordinateScriptAndNoCatalogueDrawsNoThumbnail) {
  Builder b;
  b.settings.offline = true;
  b.settings.catalogue = false;
  const MoleculeBuild& built = b.build(1, water());
  ASSERT_TRUE(built.files.with_coordinate_script);
  EXPECT_EQ(built.files.coordinate_script.path, "../HTML Files/data_molecules/water__gas_.xyz.js");
  std::ostringstream script;
  write_coordinate_script(script, "water__gas_.xyz", built.files.coordinates.content);
  EXPECT_EQ(built.files.coordinate_script.content, script.str());
  EXPECT_FALSE(built.files.with_thumbnail);
  EXPECT_FALSE(built.summary.thumbnail);
  EXPECT_EQ(built.summary.atom_count(), 3);
}

// The build's buffers and the geometry store keep what the molecules before left in them; none
// of it reaches the next molecule.
TEST(MoleculeBuild, NothingOfAnEarlierMoleculeReachesTheNext) {
  Builder fresh;
  fresh.settings.offline = true;
  const MoleculeBuild alone = fresh.build(1, "", missing_input);

  Builder reused;
  reused.settings.offline = true;
  reused.build(1, water(), read_input, "A note.\n", read_input);
  reused.build(2, ill_defined);
  const MoleculeBuild& after = reused.build(1, "", missing_input);
  EXPECT_EQ(after.files, alone.files);
  EXPECT_EQ(after.messages, alone.messages);
  EXPECT_EQ(after.summary, alone.summary);
  EXPECT_EQ(after.tally.datasets_not_read, 1);
  EXPECT_FALSE(after.ends_run);
}

}  // namespace
}  // namespace molsite
