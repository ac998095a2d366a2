// Writes the viewer kit's element table, element_table.js, from molsite's element table
// (src/geometry/elements.hpp): the symbol, covalent radius, colour and van der Waals radius of the
// elements 1 to 97 and the two distances of the bond rule, so that the viewer bonds and colours
// atoms exactly as the thumbnails do. The build runs it (cmake/viewer_kit.cmake): make_element_table OUTPUT.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "geometry/elements.hpp"

namespace {

using namespace molsite;

// The shortest text that reads back as the same double: "0.76", "0.4".
std::string number(double value) {
  std::array<char, 32> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), value);
  return {text.data(), written.ptr};
}

std::string css_colour(std::uint32_t colour) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%06x", static_cast<unsigned>(colour));
  return text.data();
}

// The table's script, with @ROWS@, @LAST@, @SHORTEST@ and @TOLERANCE@ to be filled in.
constexpr std::string_view script =
    R"(// The viewer kit's element table: the symbol, covalent radius (Å), colour and van der Waals
// radius (Å) of the elements 1 to 97, and the two distances of the bond rule. Written when
// molsite is built, by viewer/make_element_table.cpp from molsite's element table
// (src/geometry/elements.hpp), which names the sources: change the values there.
(function (make) {
  if (typeof module === "object" && module && module.exports) module.exports = make();
  else molsiteKit.elements = make();
})(function () {
  "use strict";

  // Elements 1 to 97 in order: symbol, covalent radius, colour, van der Waals radius.
  var rows = [@ROWS@
  ];
  var bySymbol = Object.create(null);
  rows.forEach(function (row) { bySymbol[row[0]] = row; });

  return {
    lastElement: @LAST@,
    /// Atoms are bonded when shortestBond < d <= r_i + r_j + bondTolerance (Å).
    shortestBond: @SHORTEST@,
    bondTolerance: @TOLERANCE@,
    /// Symbol of element z (1 to 97): "Cl".
    symbol: function (z) { return rows[z - 1] ? rows[z - 1][0] : undefined; },
    /// Covalent radius (Å) of the element with this symbol ("Cl"); undefined for none.
    radius: function (symbol) { var row = bySymbol[symbol]; return row ? row[1] : undefined; },
    /// Colour ("#rrggbb") of the element with this symbol; undefined for none.
    colour: function (symbol) { var row = bySymbol[symbol]; return row ? row[2] : undefined; },
    /// Van der Waals radius (Å) of the element with this symbol; undefined for none.
    vanDerWaalsRadius: function (symbol) { var row = bySymbol[symbol]; return row ? row[3] : undefined; }
  };
});
)";

void fill_in(std::string& text, std::string_view placeholder, std::string_view value) {
  text.replace(text.find(placeholder), placeholder.size(), value);
}

std::string element_table() {
  std::string rows;
  for (int z = 1; z <= last_real_element; ++z) {
    rows += (z - 1) % 3 == 0 ? "\n    " : " ";
    rows.append("[\"").append(element_symbol(z)).append("\", ").append(number(covalent_radius(z)));
    rows.append(", \"").append(css_colour(element_colour(z))).append("\", ");
    rows.append(number(van_der_waals_radius(z))).append("]");
    if (z < last_real_element) rows += ',';
  }
  std::string text(script);
  fill_in(text, "@ROWS@", rows);
  fill_in(text, "@LAST@", std::to_string(last_real_element));
  fill_in(text, "@SHORTEST@", number(shortest_bond));
  fill_in(text, "@TOLERANCE@", number(bond_tolerance));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_element_table OUTPUT\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << element_table();
  out.close();
  if (!out) {
    std::cerr << "make_element_table: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
