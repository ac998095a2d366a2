// The properties read off a geometry as the catalogue, the JSON catalogue and the quality report
// write them: numbers rounded to what they mean, in the C locale, and atoms named as the viewer
// labels them.
#pragma once

#include <string>

#include "geometry/molecular_properties.hpp"

namespace molsite {

/// `x` with `places` decimals and no exponent ("18.015"); also a JSON number. `x` finite.
std::string decimal_text(double x, int places);

/// `x` to `digits` significant digits in its shortest form ("822483", "0.0948459", "1.2e-05");
/// also a JSON number. `x` finite.
std::string significant_text(double x, int digits);

/// An atom as the viewer labels it: its element's symbol and its number ("O1", "Cl12").
std::string atom_label(int element, int number);

/// The sum of the covalent radii of a pair's two elements (Å, the element table's), and the
/// pair's distance as a share of it.
double covalent_radii_sum(const Contact& pair);
double covalent_share(const Contact& pair);

}  // namespace molsite
