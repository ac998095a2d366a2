// Reads the symmetry block of a data set: each line names a reference atom, a symmetry function
// and the dependent atoms whose coordinate follows the reference atom's (for function 19, the
// multiple of the reference bond length comes before the dependent atoms).
#include "dataset/symmetry.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "common/fields.hpp"
#include "common/line_reader.hpp"
#include "common/text.hpp"
#include "dataset/text_utils.hpp"

namespace molsite {
namespace {

constexpr std::size_t line_cut = 1000;
constexpr int max_words = 40;  // further words of a line are ignored

// A multiple written with a few decimals that is the square root of a simple fraction (thirds,
// sixths, eighths or twelfths) becomes that square root exactly; its sign is dropped.
double snapped_multiplier(double x) {
  for (int denominator : {3, 6, 8, 12}) {
    double scaled = x * x * denominator;
    double whole = std::round(scaled);
    if (std::fabs(whole - scaled) < 0.0001 * denominator) return std::sqrt(whole / denominator);
  }
  return x;
}

// The words of one relation line: where each starts (1-based), its value and nearest integer.
struct Words {
  int count = 0;
  std::array<int, max_words> starts{};
  std::array<double, max_words> values{};
  std::array<int, max_words> integers{};
};

void split_words(const std::string& line, Words& words) {
  words.count = 0;
  for (std::size_t k = 0; k < line.size() && words.count < max_words; ++k) {
    if (line[k] != ' ' && (k == 0 || line[k - 1] == ' '))
      words.starts[static_cast<std::size_t>(words.count++)] = static_cast<int>(k) + 1;
  }
  for (std::size_t w = 0; w < static_cast<std::size_t>(words.count); ++w) {
    words.values[w] = read_number(line, words.starts[w]);
    words.integers[w] = nearest_int(words.values[w]);
  }
}

// A function that the reference atom's kind of coordinates does not allow: the block ends.
void report_function_not_allowed(Workspace& ws, int reference_atom, std::string_view text) {
  ws.faults.add(GeometryFault::symmetry_function_not_allowed);
  ws.listing << " Atom " << int_field(reference_atom, 12) << text << '\n';
}

}  // namespace

void read_symmetry_data(Workspace& ws) {
  Geometry& g = ws.geometry;
  const int max_relations = g.coordinate_capacity();
  const int atoms = g.atom_count();
  g.set_sym_count(0);
  int multiplier_count = 0;

  // Stores one relation; relations beyond the room of the tables are dropped.
  auto store = [&](int reference_atom, int function, int dependent_atom, double multiplier) {
    if (g.sym_count() >= max_relations) return;
    const int k = g.sym_count() + 1;
    g.set_sym_count(k);
    g.sym_reference_atoms[k] = reference_atom;
    g.sym_functions[k] = function;
    g.sym_dependent_atoms[k] = dependent_atom;
    if (function == 19) g.sym_multipliers[++multiplier_count] = multiplier;
  };

  std::string& line = ws.scratch_text;
  Words words;
  for (;;) {
    if (read_line(ws.dataset, line, line_cut) != LineRead::ok) break;
    upper_case_line(line, static_cast<int>(line.size()));
    if (trimmed_length(line) == 0) break;
    std::replace_if(
        line.begin(), line.end(), [](char c) { return c == '\t' || c == ','; }, ' ');
    split_words(line, words);
    if (words.count == 0) break;
    if (words.count < 3) continue;  // no relation on this line
    if (std::fabs(words.values[2]) < 1e-20) break;

    const int reference_atom = words.integers[0];
    const int function = words.integers[1];
    // A relation with an unknown function or reference atom cannot be kept: the block ends.
    if (function < 1 || function > symmetry_function_count || reference_atom < 1 || reference_atom > atoms)
      return;
    const bool internal_reference = g.NA[reference_atom] != 0;
    const std::size_t count = static_cast<std::size_t>(words.count);

    if (function == 19) {
      if (!internal_reference) {
        report_function_not_allowed(ws, reference_atom, " is Cartesian.  Function 19 cannot be used here.");
        return;
      }
      double multiplier = snapped_multiplier(words.values[2]);
      for (std::size_t w = 3; w < count && words.integers[w] != 0; ++w)
        store(reference_atom, function, words.integers[w], multiplier);
      continue;
    }
    if (internal_reference && function == 18) {
      report_function_not_allowed(ws, reference_atom, " is internal.  Function 18 cannot be used here.");
      return;
    }
    bool names_missing_atom = false;
    for (std::size_t w = 2; w < count && words.integers[w] != 0; ++w) {
      store(reference_atom, function, words.integers[w], 0.0);
      if (words.integers[w] > atoms) names_missing_atom = true;
    }
    // A dependent atom that the geometry does not have: keep this line's relations, read no more.
    if (names_missing_atom) return;
  }
  ws.listing << '\n';
}

}  // namespace molsite
