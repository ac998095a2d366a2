// The properties read off a geometry as the catalogue, the JSON catalogue and the quality report
// write them: numbers rounded to what they mean, in the C locale, and atoms named as the viewer
// labels them.
#pragma once

#include <string>

#include "geometry/molecular_properties.hpp"

namespace molsite {

/// `x` with `places` decimals (0..8) and no exponent ("1.000"), as the report shows it. `x` finite.
std::string decimal_text(double x, int places);

/// `x` rounded to `places` decimals (0..8), without the zeros that end its decimals ("18.015",
/// "44", "0.96"), as the JSON catalogue and the catalogue's data write it (common/fields.hpp's
/// short numbers). `x` finite.
void append_rounded(std::string& out, double x, int places);

/// `x` (>= 0) to six significant figures in its shortest form ("822483", "0.0948459",
/// "1.23457e-05"): a JSON number. `x` finite.
void append_six_figures(std::string& out, double x);
std::string six_figures(double x);

/// An atom as the viewer labels it: its element's symbol and its number ("O1", "Cl12").
std::string atom_label(int element, int number);

/// The sum of the covalent radii of a pair's two elements (Å, the element table's), and the
/// pair's distance as a share of it.
double covalent_radii_sum(const Contact& pair);
double covalent_share(const Contact& pair);

}  // namespace molsite
