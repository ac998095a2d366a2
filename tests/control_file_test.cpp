// Reading the control file: head blocks, molecule records with their references and species,
// transition states left out, the limits, the file stems and the wrap-around of the table.
#include "site/control_file.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

struct ReadResult {
  ControlFileStatus status;
  std::vector<std::string> index_lines;
  SiteList site;
};

ReadResult read_text(const std::string& text, bool transition_list = false) {
  std::istringstream control(text);
  ReadResult result;
  // This must be set before the reading, which looks at it to decide whether transition states are
  // kept.
  result.site.transition_list = transition_list;
  result.status = read_control_file(control, result.site);
  result.index_lines = result.site.index_head_lines;
  return result;
}

// Lines are numbered from 1, so the last line stored also tells how many were taken.
std::string numbered_lines(const std::string& word, int count) {
  std::string text;
  for (int k = 1; k <= count; ++k)
    text += word + std::to_string(k) + "\n";
  return text;
}

// A line with "++++" anywhere in it ends a block and is not stored, even with other text around
// it. Trailing blanks go and leading ones stay; an empty line is kept. Index lines are cut at 240
// characters and page lines at 180.
TEST(ControlFileHeads, IndexHeadIsCopiedTrimmedAndPageHeadStored) {
  std::string long_line(300, 'x');
  ReadResult r = read_text("<HTML head>   \n" + long_line + "\n\nend ++++ here\n  page   \n" +
                           std::string(200, 'p') + "\n++++\n");
  EXPECT_EQ(r.status, ControlFileStatus::ok);
  EXPECT_EQ(r.index_lines, (std::vector<std::string>{"<HTML head>", std::string(240, 'x'), ""}));
  EXPECT_EQ(r.site.page_head_lines, (std::vector<std::string>{"  page", std::string(180, 'p')}));
  EXPECT_EQ(r.site.table.count(), 0);
}

TEST(ControlFileHeads, FaultsAndLimitsOfTheHeadBlocks) {
  // An index head without a single line is a fault of its own, whether the text is empty or starts
  // with a separator.
  EXPECT_EQ(read_text("").status, ControlFileStatus::no_lines);
  EXPECT_EQ(read_text("++++\nhead\n++++\n").status, ControlFileStatus::no_lines);
  EXPECT_EQ(read_text("x++++x\n").status, ControlFileStatus::no_lines);

  // The separator must come within the first 1000 lines.
  ReadResult too_long = read_text(numbered_lines("line ", 1000) + "++++\n");
  EXPECT_EQ(too_long.status, ControlFileStatus::no_separator);
  EXPECT_EQ(too_long.index_lines.size(), 1000u);
  EXPECT_EQ(too_long.index_lines.back(), "line 1000");

  ReadResult last_chance = read_text(numbered_lines("line ", 999) + "++++\n++++\nF\nN\nS\n");
  EXPECT_EQ(last_chance.status, ControlFileStatus::ok);
  EXPECT_EQ(last_chance.index_lines.size(), 999u);
  EXPECT_EQ(last_chance.site.table.count(), 1);

  // A short file without a separator: everything is index head, no molecule, no fault.
  ReadResult short_file = read_text("a\nb\n");
  EXPECT_EQ(short_file.status, ControlFileStatus::ok);
  EXPECT_EQ(short_file.index_lines, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(short_file.site.table.count(), 0);
}

TEST(ControlFileHeads, PageHeadWithoutSeparatorTakesOneHundredLines) {
  // The records then begin right after the hundredth line.
  ReadResult r = read_text("++x\n++++\n" + numbered_lines("page ", 100) + "F\nWater\nS\n");
  EXPECT_EQ(r.status, ControlFileStatus::ok);
  ASSERT_EQ(r.site.page_head_lines.size(), 100u);
  EXPECT_EQ(r.site.page_head_lines.back(), "page 100");
  ASSERT_EQ(r.site.table.count(), 1);
  EXPECT_EQ(r.site.table.slot(1).dataset_name, "Water");

  // A file that ends inside the page head reads blank lines up to the hundredth.
  ReadResult ended = read_text("x\n++++\nonly\n");
  // The page head has 100 lines in this case too, 99 of them blank after the one that was read.
  ASSERT_EQ(ended.site.page_head_lines.size(), 100u);
  EXPECT_EQ(ended.site.page_head_lines[0], "only");
  EXPECT_EQ(ended.site.page_head_lines[99], "");
}

// What one record should give. Reference lines beyond those listed are expected to be empty.
struct Expected {
  std::string formula, dataset_name, species;
  std::vector<std::string> references;
  std::string page_stem;
  bool name_cut = false;  ///< the data-set name line held more than 120 characters
};

// A record is a formula, a data-set name, up to four lines starting with "REF:" and a species
// line. A fourth reference doubles as the species line, with its "REF:" kept. In a species the
// first > becomes a minus and the first double quote a blank. Names are cut at 120 characters
// before leading blanks go, so three blanks and 119 letters leave 117. A transition state is known
// by " TS" or "transition" in any case, and "TS" alone, with no blank left before it, is kept.
TEST(ControlFileRecords, RecordsAreReadAsTheFormatSays) {
  struct Case {
    const char* name;
    std::string records;
    bool transition_list;
    std::vector<Expected> expected;
  } cases[] = {
      {"leading blanks of names",
       "H2O\n  Water\nw\nW\n W\nw\nX\nX\nx\n  C  \n   \ns\n",
       false,
       {{"H2O", "Water", "w", {}, "Water"},
        {"W", "W", "w", {}, "W"},
        {"X", "X", "x", {}, "X"},
        {"  C", "", "s", {}, ""}}},
      {"formula and data-set name cut at 120 characters",
       std::string(130, 'f') + "\n" + std::string(125, 'n') + "\ns\nf\n   " + std::string(119, 'n') +
           "    \ns\n",
       false,
       {{std::string(120, 'f'), std::string(120, 'n'), "s", {}, std::string(120, 'n'), true},
        {"f", std::string(117, 'n'), "s", {}, std::string(117, 'n'), true}}},
      {"references, a lower-case ref: is the species",
       "F\nN\nREF:one  \nREF: two\nref: lower\nF2\nN2\nREF:\nS2\n",
       false,
       {{"F", "N", "ref: lower", {"one", " two"}, "N"}, {"F2", "N2", "S2", {""}, "N2"}}},
      {"four references: the fourth is also the species",
       "F\nN\nREF:a\nREF:b\nREF:c\nREF:d -> \"e\"\nF2\nN2\nS2\n",
       false,
       {{"F", "N", "REF:d --  e\"", {"a", "b", "c", "d -> \"e\""}, "N"}, {"F2", "N2", "S2", {}, "N2"}}},
      {"species: first > and first double quote",
       "F\nN\nA -> B > C\nF\nN2\nsay \"hi\" \n",
       false,
       {{"F", "N", "A -- B > C", {}, "N"}, {"F", "N2", "say  hi\"", {}, "N2"}}},
      {"reference and species lines up to 340 characters",
       "F\nN\nREF:" + std::string(400, 'r') + "\n" + std::string(400, 's') + "\n",
       false,
       {{"F", "N", std::string(340, 's'), {std::string(336, 'r')}, "N"}}},
      {"transition states left out with all their lines",
       "F1\nEthane TS\nREF:r\nREF:q\nts species\nF2\nHCN transition\nt\nF3\nethane ts2\nt\n"
       "F4\nTSA\nkept\nF5\n TS\nkept too\n",
       false,
       {{"F4", "TSA", "kept", {}, "TSA"}, {"F5", "TS", "kept too", {}, "TS"}}},
      {"transition list keeps transition states",
       "F1\nEthane TS\nREF:r\nts species\nF2\nHCN transition\nt\n",
       true,
       {{"F1", "Ethane TS", "ts species", {"r"}, "Ethane TS"},
        {"F2", "HCN transition", "t", {}, "HCN transition"}}},
      {"a record cut short by the end of the file is not counted",
       "F\nN\nS\nF2\nN2\nREF:r\n",
       false,
       {{"F", "N", "S", {}, "N"}}},
      {"carriage returns before line feeds",
       "F\r\nN\r\nREF:r\r\nS\r\n",
       false,
       {{"F", "N", "S", {"r"}, "N"}}},
      {"stems",
       "F\n[Cu(NH3)4]2+\ns\nF\nC6H6+\ns\nF\na/b\\c\ns\n",
       false,
       {{"F", "[Cu(NH3)4]2+", "s", {}, "(Cu(NH3)4)2plus"},
        {"F", "C6H6+", "s", {}, "C6H6plus"},
        {"F", "a/b\\c", "s", {}, "a_b_c"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both head blocks are put before the records, so that the first line of each case is read as
    // a formula.
    ReadResult r = read_text("head\n++++\npage\n++++\n" + c.records, c.transition_list);
    ASSERT_EQ(r.status, ControlFileStatus::ok);
    // The counts must agree before the loop, since each expected molecule is used as an index into
    // the table.
    ASSERT_EQ(r.site.table.count(), static_cast<int>(c.expected.size()));
    for (std::size_t k = 0; k < c.expected.size(); ++k) {
      SCOPED_TRACE("molecule " + std::to_string(k + 1));
      const Molecule& got = r.site.table.molecules[k];
      const Expected& want = c.expected[k];
      EXPECT_EQ(got.formula, want.formula);
      EXPECT_EQ(got.dataset_name, want.dataset_name);
      EXPECT_EQ(got.species, want.species);
      // All four places are checked, so a reference carried over from the record before would show
      // up.
      for (std::size_t l = 0; l < 4; ++l) {
        EXPECT_EQ(got.reference_lines[l], l < want.references.size() ? want.references[l] : "");
      }
      EXPECT_EQ(got.page_stem, want.page_stem);
      EXPECT_EQ(got.name_cut, want.name_cut);
    }
  }
}

TEST(ControlFileRecords, LinesThatPutTheRecordsOutOfStepAreNamed) {
  const std::string blank = " is blank, inside the molecule records; the records after it may be out of step";
  // The warning quotes the start of the line as it was written, so the wrong case can be seen.
  auto reference = [](const std::string& start) {
    return " begins with '" + start +
           "' rather than 'REF:', so it is not read as a reference; the records after it may be out of step";
  };
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> warnings;
  } cases[] = {
      {"a blank line between records",
       "h\n++++\np\n++++\nF\nN\nS\n\nF2\nN2\nS2\n",
       {"line 8 of 'files.txt'" + blank}},
      {"blank lines at the end are harmless", "h\n++++\np\n++++\nF\nN\nS\n\n  \n", {}},
      {"blank and tab-only lines with carriage returns",
       "h\n++++\np\n++++\nF\r\nN\r\n \r\n\t\r\nS\r\n",
       {"line 7 of 'files.txt'" + blank, "line 8 of 'files.txt'" + blank}},
      {"a blank line right after the page head",
       "h\n++++\n++++\n\nF\nN\nS\n",
       {"line 4 of 'files.txt'" + blank}},
      {"blank lines in the heads are not records", "h\n\n++++\n\np\n++++\nF\nN\nS\n", {}},
      {"REF: in other cases",
       "h\n++++\n++++\nF\nN\nREF:a\nRef: b\nS\nF\nN\nref:c\nS\nrEf:\n",
       {"line 7 of 'files.txt'" + reference("Ref:"), "line 11 of 'files.txt'" + reference("ref:"),
        "line 13 of 'files.txt'" + reference("rEf:")}},
      {"a transition state left out still shifts",
       "h\n++++\n++++\nF\nEthane TS\n\nS\nF\nN\nS\n",
       {"line 6 of 'files.txt'" + blank}},
      {"no record mistakes", "h\n++++\n++++\nF\nN\nREF: Ref: ref:\nREFERENCE\n", {}},
  };
  // Blank lines at the end shift nothing and give no warning. A record that is left out as a
  // transition state is still checked, because its lines take part in the count like any others.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream control(c.text);
    SiteList site;
    std::vector<RecordWarning> warnings;
    // The list of warnings is an optional third argument; read_text() calls the same function
    // without it, which is what the comparison below relies on.
    ASSERT_EQ(read_control_file(control, site, &warnings), ControlFileStatus::ok);
    std::vector<std::string> texts;
    for (const RecordWarning& warning : warnings)
      texts.push_back(warning_text(warning));
    EXPECT_EQ(texts, c.warnings);
    // The warnings change nothing in what is read.
    ReadResult plain = read_text(c.text);
    // The loop reads both tables with one index, so their counts must match first.
    ASSERT_EQ(plain.site.table.count(), site.table.count());
    for (int i = 1; i <= site.table.count(); ++i)
      EXPECT_EQ(plain.site.table.slot(i).species, site.table.slot(i).species);
  }
}

// Each record has three lines and no references, and its number is joined directly to the name: "X
// TS" gives "X TS1", which is still read as a transition state.
std::string records(int count, const std::string& name) {
  std::string text;
  for (int k = 1; k <= count; ++k)
    text += "F\n" + name + std::to_string(k) + "\nS\n";
  return text;
}

TEST(ControlFileRecords, MoleculeAndRecordLimits) {
  // The limit itself is allowed, and one molecule more is a fault rather than a silent cut.
  ReadResult full = read_text("h\n++++\n++++\n" + records(max_molecules, "M"));
  EXPECT_EQ(full.status, ControlFileStatus::ok);
  EXPECT_EQ(full.site.table.count(), max_molecules);

  ReadResult over = read_text("h\n++++\n++++\n" + records(max_molecules + 1, "M"));
  EXPECT_EQ(over.status, ControlFileStatus::too_many_molecules);
  // The number is written out here, so this text has to change along with max_molecules.
  EXPECT_EQ(fault_text(over.status), " Too many molecules: at most 9989 are allowed");

  // Reading stops after 100000 records, kept or left out.
  ReadResult many = read_text("h\n++++\n++++\n" + records(100000, "X TS") + records(1, "Kept"));
  EXPECT_EQ(many.status, ControlFileStatus::ok);
  EXPECT_EQ(many.site.table.count(), 0);
}

TEST(MoleculeStems, PageCoordinateAndNotesStems) {
  std::string sixty_plus;  // 100 "+" grow to 400 characters; the page stem keeps 240
  for (int k = 0; k < 60; ++k)
    sixty_plus += "plus";
  struct Case {
    std::string dataset_name, page, coordinate, notes;
    bool cut = false;
  } cases[] = {
      {"C6H6+", "C6H6plus", "C6H6plus", "C6H6+"},
      {"[Cu(NH3)4]2+", "(Cu(NH3)4)2plus", "_Cu_NH3_4_2plus", "[Cu(NH3)4]2+"},
      {"ethyl acetate", "ethyl acetate", "ethyl_acetate", "ethyl_acetate"},
      {"1,2-di'ol x  ", "1,2-di_ol x", "1_2-di_ol_x", "1,2-di'ol_x"},
      {"a/b\\c d", "a_b_c d", "a_b_c_d", "a/b\\c_d"},
      // Characters that would break a file name, a link or the viewer's script string.
      {std::string("q\"a#b?c%d<e>f\tg\0h\x7f", 18), "q_a_b_c_d_e_f_g_h_", "q_a_b_c_d_e_f_g_h_",
       std::string("q\"a#b?c%d<e>f\tg\0h\x7f", 18)},
      {"caf\xc3\xa9 & co", "caf\xc3\xa9 & co", "caf\xc3\xa9_&_co", "caf\xc3\xa9_&_co"},  // UTF-8 stays
      {std::string(60, '+'), sixty_plus, sixty_plus, std::string(60, '+')},
      {std::string(100, '+'), sixty_plus, sixty_plus, std::string(100, '+'), true},
      // A cut that ends in a blank: the page is named, and linked to, without it.
      {std::string(59, '+') + "abc d", sixty_plus.substr(4) + "abc", sixty_plus.substr(4) + "abc",
       std::string(59, '+') + "abc_d", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dataset_name);
    bool was_cut = false;
    std::string page = make_page_stem(c.dataset_name, &was_cut);
    EXPECT_EQ(page, c.page);
    EXPECT_EQ(was_cut, c.cut);
    EXPECT_EQ(coordinate_stem(page), c.coordinate);
    EXPECT_EQ(notes_stem(c.dataset_name), c.notes);
  }
}

// Every name of a molecule's files, seen from the working folder and from the index page.
TEST(MoleculeStems, NamesOfAMoleculesFiles) {
  SiteList site;
  site.dataset_folder = "sets";
  Molecule molecule;
  molecule.dataset_name = "[Cu(NH3)4]2+ a";
  molecule.page_stem = make_page_stem(molecule.dataset_name);
  const std::string pages = "../HTML Files/data_molecules/";
  struct Case {
    MoleculeFile file;
    std::string name;
  } cases[] = {
      {MoleculeFile::coordinates, "_Cu_NH3_4_2plus_a.xyz"},
      {MoleculeFile::coordinate_script, "_Cu_NH3_4_2plus_a.xyz.js"},
      {MoleculeFile::thumbnail, "_Cu_NH3_4_2plus_a.svg"},
      {MoleculeFile::page, "(Cu(NH3)4)2plus a_jmol.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(molecule_file_name(molecule, c.file), c.name);
    EXPECT_EQ(molecule_file_path(molecule, c.file), pages + c.name);
  }
  EXPECT_EQ(viewer_page_name(molecule), "data_molecules/(Cu(NH3)4)2plus a_jmol.html");
  EXPECT_EQ(coordinate_file_name(molecule), "data_molecules/_Cu_NH3_4_2plus_a.xyz");
  EXPECT_EQ(thumbnail_name(molecule), "data_molecules/_Cu_NH3_4_2plus_a.svg");
  EXPECT_EQ(notes_path(molecule), "[Cu(NH3)4]2+_a.txt");
  EXPECT_EQ(dataset_path(site, molecule), "sets/[Cu(NH3)4]2+ a.kvi");
  EXPECT_EQ(index_page_path("gas"), "../HTML Files/gas.html");
  EXPECT_EQ(catalogue_page_name("gas"), "gas_catalogue.html");
  EXPECT_EQ(catalogue_data_name("gas"), "gas.json");
}

// Slots count from 1, so the number is the remainder of slot - 1 by the list length, plus 1. For
// slot -9 of 12 that is -10, which wraps to 2 and gives 3. The remainder must be brought above
// zero first, since in C++ it takes the sign of the left side.
TEST(MoleculeTable, EverySlotWrapsAroundTheList) {
  MoleculeTable twelve;
  twelve.molecules.resize(12);
  struct Case {
    int slot, number;
  } cases[] = {{0, 12}, {-9, 3}, {13, 1}, {23, 11}, {1, 1}, {12, 12}};
  for (const Case& c : cases)
    EXPECT_EQ(twelve.number(c.slot), c.number) << "slot " << c.slot;

  // Short lists wrap all the way round: every neighbour slot is a molecule of the list.
  MoleculeTable three;
  three.molecules.resize(3);
  std::vector<int> numbers;
  // The slots reach more than three lengths below a list of three, so adding the length just once
  // would not be enough: slot -10 has to come out as 2.
  for (int m = -10; m <= 14; ++m)
    numbers.push_back(three.number(m));
  EXPECT_EQ(numbers,
            (std::vector<int>{2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2}));
  MoleculeTable one;
  one.molecules.resize(1);
  // With a single molecule each slot leads back to it, so its neighbours are the molecule itself.
  EXPECT_EQ(one.number(-10), 1);
  EXPECT_EQ(one.number(11), 1);
}

}  // namespace
}  // namespace molsite
