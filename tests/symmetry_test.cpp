// Reading the symmetry block: relation lines, the end of the block, the multiple of function 19
// and the lines that cannot be used.
#include "dataset/symmetry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace molsite {
namespace {

using Relation = std::tuple<int, int, int>;  // reference atom, function, dependent atom

// What read_symmetry_data leaves behind, copied out of the geometry and the streams so that a case
// can compare it by value.
struct Result {
  std::vector<Relation> relations;
  std::vector<double> multipliers;
  std::string listing;
  std::string unread;  // what is left of the data set
};

// Reads `block` for a geometry of `atoms` atoms; atoms 2 to 5 are given by internal coordinates,
// the others by Cartesian coordinates.
Result read_block(const std::string& block, int atoms = 10, int capacity = 40) {
  Geometry g(capacity);
  g.set_atom_count(atoms);
  for (int i : g.atoms())
    g.NA[i] = i >= 2 && i <= 5 ? 1 : 0;
  // A stale count: a block without relations gives an empty list only if the reader sets the count
  // anew.
  g.set_sym_count(99);
  std::istringstream dataset(block);
  std::ostringstream listing, errors;
  Workspace ws{g, dataset, listing, errors, " SYM ", {}};
  read_symmetry_data(ws);

  Result r;
  // Multipliers have their own numbering, which advances only at a relation with function 19; the
  // relation number k would pick the wrong entry.
  int function_19 = 0;
  for (int k : g.sym_relations()) {
    r.relations.emplace_back(g.sym_reference_atoms[k], g.sym_functions[k], g.sym_dependent_atoms[k]);
    if (g.sym_functions[k] == 19) r.multipliers.push_back(g.sym_multipliers[++function_19]);
  }
  r.listing = listing.str();
  std::ostringstream rest;
  // Copying the buffer works even when the reader has left the stream at its end or failed,
  // because it bypasses the stream's state.
  rest << dataset.rdbuf();
  r.unread = rest.str();
  return r;
}

// A line gives a reference atom, a function and then the dependent atoms, each of which makes one
// relation. Halves round away from zero, so 4.5 becomes 5 and -2.5 becomes -3. A dependent atom
// beyond the geometry is still stored, though it ends the block, while a bad reference atom or
// function stores nothing from its line.
TEST(ReadSymmetryData, RelationLinesAndTheEndOfTheBlock) {
  struct Case {
    const char* name;
    std::string block;
    std::vector<Relation> relations;
    // An ordinary end of the block, by an ending line or the end of the data, lists one empty
    // line; a relation that cannot be used ends it with nothing listed.
    std::string listing;
    // The line that ends the block is itself consumed, so what is left starts at the line after
    // it.
    std::string unread;
  } cases[] = {
      {"commas", "3,1,5,7\n", {{3, 1, 5}, {3, 1, 7}}, "\n", ""},
      {"blanks", "3 1 5 7\n", {{3, 1, 5}, {3, 1, 7}}, "\n", ""},
      {"tab and blanks", "  3\t 1  5 \t7  \n", {{3, 1, 5}, {3, 1, 7}}, "\n", ""},
      {"no block", "", {}, "\n", ""},
      {"several lines, then an empty line",
       "3 1 5\n2 2 4 6\n\n9 1 10\n",
       {{3, 1, 5}, {2, 2, 4}, {2, 2, 6}},
       "\n",
       "9 1 10\n"},
      {"third number zero ends the block", "1 2 0\n3 1 5\n", {}, "\n", "3 1 5\n"},
      {"a zero ends the dependent atoms", "3 1 5 0 7\n", {{3, 1, 5}}, "\n", ""},
      {"nearest integers, negative dependent kept",
       "3 1 4.5 -2.5 6.4\n",
       {{3, 1, 5}, {3, 1, -3}, {3, 1, 6}},
       "\n",
       ""},
      {"line of blanks, commas and tabs ends the block", " ,\t,\n3 1 5\n", {}, "\n", "3 1 5\n"},
      {"fewer than three numbers: no relation, block goes on", "3 1\n7\n3 1 5\n", {{3, 1, 5}}, "\n", ""},
      {"function 19 without dependent atoms", "2 19 1.5\n3 1 5\n", {{3, 1, 5}}, "\n", ""},
      {"dependent atom beyond the geometry", "1 1 2 11\n3 1 5\n", {{1, 1, 2}, {1, 1, 11}}, "", "3 1 5\n"},
      {"reference atom beyond the geometry", "3 1 5\n11 1 5\n3 1 6\n", {{3, 1, 5}}, "", "3 1 6\n"},
      {"reference atom 0", "0 1 5\n3 1 6\n", {}, "", "3 1 6\n"},
      {"negative reference atom", "-3 1 5\n", {}, "", ""},
      {"function 20", "3 20 5\n3 1 6\n", {}, "", "3 1 6\n"},
      {"function 0", "3 0 5\n", {}, "", ""},
      {"function 18 of a Cartesian atom", "6 18 7\n", {{6, 18, 7}}, "\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = read_block(c.block);
    EXPECT_EQ(r.relations, c.relations);
    EXPECT_EQ(r.listing, c.listing);
    EXPECT_EQ(r.unread, c.unread);
  }
}

// Function 18 needs a reference atom given by Cartesian coordinates and function 19 one given by
// internal coordinates; in read_block's geometry atom 4 is internal and atom 6 Cartesian.
// Relations from earlier lines stay, and the message stands in place of the empty line.
TEST(ReadSymmetryData, FunctionThatDoesNotFitTheReferenceAtomEndsTheBlock) {
  struct Case {
    const char* name;
    std::string block;
    std::vector<Relation> relations;
    std::string listing;
  } cases[] = {
      {"function 18 of an internal atom",
       "3 1 5\n4 18 9\n3 1 6\n",
       {{3, 1, 5}},
       " Atom            4 is internal.  Function 18 cannot be used here.\n"},
      {"function 19 of a Cartesian atom",
       "6 19 1.5 7\n3 1 6\n",
       {},
       " Atom            6 is Cartesian.  Function 19 cannot be used here.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = read_block(c.block);
    EXPECT_EQ(r.relations, c.relations);
    EXPECT_EQ(r.listing, c.listing);
    EXPECT_EQ(r.unread, "3 1 6\n");
  }
}

// For function 19 the third number is the multiple, and the dependent atoms start at the fourth. A
// rounded root is replaced by the exact one: 0.70711 squared is about 0.500005, so the root of 1/2
// is stored, without the sign if it was negative. 1.1 squared is 1.21 and stays as written.
TEST(ReadSymmetryData, MultipleOfTheReferenceBondLength) {
  struct Case {
    const char* written;
    double stored;
  } cases[] = {
      {"0.70711", std::sqrt(3.0 / 6.0)},  // square root of 1/2
      {"-0.70711", std::sqrt(3.0 / 6.0)},
      {"0.57735", std::sqrt(1.0 / 3.0)},
      {"1.22474", std::sqrt(9.0 / 6.0)},  // square root of 3/2
      {"0.35355", std::sqrt(1.0 / 8.0)},
      {"1.1", 1.1},
      {"1.5", 1.5},  // exact already: the square of 1.5 is 18/8
      {"2", 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::string block = "2 19 ";
    block.append(c.written).append(" 4 6\n");
    Result r = read_block(block);
    EXPECT_EQ(r.relations, (std::vector<Relation>{{2, 19, 4}, {2, 19, 6}}));
    // Each dependent atom gets its own entry, so two atoms on one line store the same multiple
    // twice. The comparison is exact, to the last bit.
    EXPECT_EQ(r.multipliers, (std::vector<double>{c.stored, c.stored}));
  }

  // Multiples are numbered among the function-19 relations only.
  Geometry g(40);
  g.set_atom_count(10);
  // Atom 2 has to be internal, or its first function 19 line would end the block.
  g.NA[2] = 1;
  std::istringstream dataset("2 1 5\n2 19 1.1 4\n2 3 6\n2 19 1.5 7\n");
  std::ostringstream listing, errors;
  Workspace ws{g, dataset, listing, errors, " SYM ", {}};
  read_symmetry_data(ws);
  ASSERT_EQ(g.sym_count(), 4);
  // The function 19 relations are the second and fourth of the four, yet their multiples are
  // entries 1 and 2.
  EXPECT_EQ(g.sym_multipliers[1], 1.1);
  EXPECT_EQ(g.sym_multipliers[2], 1.5);
}

TEST(ReadSymmetryData, LimitsOfWordsAndRelations) {
  std::ostringstream line;
  line << "3 1";
  // k % 9 + 1 stays within 1 to 9, so no zero cuts the list short and no atom lies beyond the ten
  // of the geometry; only the word limit can stop it.
  for (int k = 0; k < 45; ++k)
    line << ' ' << k % 9 + 1;
  line << '\n';
  Result words = read_block(line.str());
  EXPECT_EQ(words.relations.size(), 38u);  // 40 words, the first two name atom and function

  // The first line offers eight dependent atoms, but a capacity of 2 has room for 2 x 3 = 6
  // relations. The surplus is dropped and the block still ends with its empty line.
  Result relations = read_block("1 1 2 2 2 2 2 2 2 2\n1 2 2\n", 2, 2);
  EXPECT_EQ(relations.relations.size(), 6u);  // room for three relations per atom
  EXPECT_EQ(relations.listing, "\n");
}

// Any text: the reader ends, stores only relations with a known function and reference atom,
// and stays inside its tables.
TEST(ReadSymmetryData, HostileLinesNeitherCrashNorStoreUnknownRelations) {
  const std::string alphabet = " ,\t0123456789.-+eEdDxX1e999\r";
  // The fixed seed gives the same texts on every run with the same library, so a failing round can
  // be repeated.
  std::mt19937 random(5);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 1100), lines(0, 6), small(1, 12);
  for (int round = 0; round < 400; ++round) {
    std::string block;
    for (int l = lines(random); l > 0; --l) {
      // Even rounds write random characters, with lines up to 1100 long. Odd rounds write up to
      // twelve whole numbers from -1 to 10, which form usable relations far more often and also
      // name atoms outside the four of the geometry.
      if (round % 2 == 0) {
        for (int k = length(random); k > 0; --k)
          block += alphabet[pick(random)];
      } else {
        for (int k = small(random); k > 0; --k)
          block += std::to_string(small(random) - 2) + " ";
      }
      block += '\n';
    }
    Geometry g(4);
    g.set_atom_count(4);
    std::istringstream dataset(block);
    std::ostringstream listing, errors;
    Workspace ws{g, dataset, listing, errors, " SYM ", {}};
    read_symmetry_data(ws);
    // Three relations for each of the four atoms. Dependent atoms are not checked below, since the
    // reader may store one that lies outside the geometry.
    ASSERT_LE(g.sym_count(), 12);
    for (int k : g.sym_relations()) {
      ASSERT_GE(g.sym_reference_atoms[k], 1);
      ASSERT_LE(g.sym_reference_atoms[k], 4);
      ASSERT_GE(g.sym_functions[k], 1);
      ASSERT_LE(g.sym_functions[k], 19);
    }
  }
}

}  // namespace
}  // namespace molsite
