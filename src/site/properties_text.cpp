// Numbers and atoms of the properties as text.
#include "site/properties_text.hpp"

#include <charconv>

#include "geometry/elements.hpp"

namespace molsite {

namespace {

std::string chars_of(double x, std::chars_format format, int precision) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x, format, precision).ptr;
  return std::string(buffer, end);
}

}  // namespace

std::string decimal_text(double x, int places) {
  return chars_of(x, std::chars_format::fixed, places);
}

std::string significant_text(double x, int digits) {
  return chars_of(x, std::chars_format::general, digits);
}

std::string atom_label(int element, int number) {
  return std::string(element_symbol(element)) + std::to_string(number);
}

double covalent_radii_sum(const Contact& pair) {
  return covalent_radius(pair.first_element) + covalent_radius(pair.second_element);
}

double covalent_share(const Contact& pair) {
  return pair.distance / covalent_radii_sum(pair);
}

}  // namespace molsite
