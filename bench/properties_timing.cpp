// Times the properties read off a geometry (point group, masses, moments and rotational
// constants, fragments and the closest non-bonded pair) over the molecules of a reference.xyz
// that bench/generate.py wrote, and prints the milliseconds per molecule, whole and by part.
//
//   python3 bench/generate.py /tmp/w40 2000 30 60 1
//   python3 bench/generate.py /tmp/w1000 50 1000 1000 1
//   g++ -std=c++20 -O3 -DNDEBUG -ffp-contract=off -Isrc -Itests bench/properties_timing.cpp
//       build/libmolsite_core.a -o /tmp/properties_timing      (one line)
//   /tmp/properties_timing /tmp/w40/reference.xyz /tmp/w1000/reference.xyz
//
// The element facts are the tests' hand-typed ones (tests/support/textbook_molecules.hpp),
// which hold every element the generator uses (its molecules have no symmetry: they are built
// with a little scatter). Besides the files it times the textbook molecules of the tests
// (water to C60) and two symmetric clusters of 1000 atoms, where the search for symmetry has
// the most to do: a cube of 10 x 10 x 10 atoms (Oh) and the same with one corner another
// element (C3v).
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/molecular_properties.hpp"
#include "support/textbook_molecules.hpp"

namespace {

using namespace molsite;

std::vector<std::vector<MolecularAtom>> read_xyz(const char* path) {
  const std::map<std::string, int> elements{{"H", 1},   {"C", 6},  {"N", 7},  {"O", 8},   {"F", 9},
                                            {"Ne", 10}, {"P", 15}, {"S", 16}, {"Cl", 17}, {"Br", 35}};
  std::ifstream in(path);
  std::vector<std::vector<MolecularAtom>> molecules;
  std::string line;
  while (std::getline(in, line)) {
    const int count = std::stoi(line);
    std::getline(in, line);  // title
    std::vector<MolecularAtom> atoms;
    for (int a = 0; a < count && std::getline(in, line); ++a) {
      std::istringstream fields(line);
      std::string symbol;
      Vec3 p{};
      fields >> symbol >> p[0] >> p[1] >> p[2];
      MolecularAtom atom = testing::make_atom(elements.at(symbol), p);
      atom.number = a + 1;
      atoms.push_back(atom);
    }
    molecules.push_back(atoms);
  }
  return molecules;
}

template <class Work>
double milliseconds_per_molecule(const std::vector<std::vector<MolecularAtom>>& molecules, int rounds,
                                 Work work) {
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r)
    for (const auto& atoms : molecules)
      work(atoms);
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
  return took.count() / (static_cast<double>(rounds) * static_cast<double>(molecules.size()));
}

}  // namespace

std::vector<std::vector<MolecularAtom>> cubes() {
  std::vector<MolecularAtom> cube;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      for (int k = 0; k < 10; ++k)
        cube.push_back(testing::make_atom(6, {1.6 * i, 1.6 * j, 1.6 * k}));
  std::vector<MolecularAtom> corner = cube;
  corner.front() = testing::make_atom(7, corner.front().position);
  return {cube, corner};
}

std::vector<std::vector<MolecularAtom>> textbook() {
  std::vector<std::vector<MolecularAtom>> out;
  for (const testing::TextbookMolecule& m : testing::textbook_molecules())
    out.push_back(m.atoms);
  return out;
}

int main(int argc, char** argv) {
  for (int file = 1; file <= argc + 1; ++file) {
    const auto molecules = file < argc ? read_xyz(argv[file]) : file == argc ? textbook() : cubes();
    const char* name = file < argc    ? argv[file]
                       : file == argc ? "the textbook molecules of the tests"
                                      : "cubes of 1000 atoms";
    std::size_t atoms = 0;
    std::map<std::string, int> groups;
    for (const auto& m : molecules) {
      atoms += m.size();
      ++groups[molecular_properties(m, testing::test_bond_rule)->point_group];
    }
    const int rounds = atoms / molecules.size() > 500 ? 5 : 20;
    volatile double sink = 0;
    const double whole = milliseconds_per_molecule(molecules, rounds, [&](const auto& m) {
      sink = sink + molecular_properties(m, testing::test_bond_rule)->molecular_mass;
    });
    const double symmetry = milliseconds_per_molecule(molecules, rounds, [&](const auto& m) {
      sink = sink + static_cast<double>(find_point_group(testing::symmetry_atoms(m)).operations.size());
    });
    const double bonds = milliseconds_per_molecule(molecules, rounds, [&](const auto& m) {
      sink = sink + find_bonding(m, testing::test_bond_rule).fragments;
    });
    const double cells = milliseconds_per_molecule(molecules, rounds, [&](const auto& m) {
      sink = sink + find_bonding_by_cells(m, testing::test_bond_rule).fragments;
    });
    const double pairs = milliseconds_per_molecule(molecules, rounds, [&](const auto& m) {
      sink = sink + find_bonding_pairwise(m, testing::test_bond_rule).fragments;
    });
    std::printf("%s: %zu molecules, %.0f atoms each on average\n", name, molecules.size(),
                static_cast<double>(atoms) / static_cast<double>(molecules.size()));
    std::printf("  all properties      %.4f ms per molecule\n", whole);
    std::printf("  point group         %.4f ms\n", symmetry);
    std::printf("  bonding             %.4f ms (every pair up to %zu atoms, else by cells)\n", bonds,
                every_pair_up_to);
    std::printf("  bonding, by cells   %.4f ms\n", cells);
    std::printf("  bonding, every pair %.4f ms\n", pairs);
    std::printf("  groups:");
    for (const auto& [group, count] : groups)
      std::printf(" %s %d", group.c_str(), count);
    std::printf("\n");
  }
}
