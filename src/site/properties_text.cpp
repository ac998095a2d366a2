// Numbers and atoms of the properties as text.
#include "site/properties_text.hpp"

#include <charconv>
#include <cmath>

#include "common/fields.hpp"
#include "geometry/elements.hpp"

namespace molsite {

namespace {

void append_chars(std::string& out, double x, std::chars_format format, int precision) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, x, format, precision).ptr;
  out.append(buffer, end);
}

}  // namespace

std::string decimal_text(double x, int places) {
  std::string text;
  append_chars(text, x, std::chars_format::fixed, places);
  return text;
}

void append_rounded(std::string& out, double x, int places) {
  append(out, short_number(x, places));
}

// From 0.01 up, six figures are a number of decimals that the fields' short numbers write (and
// several times faster than a general conversion); smaller numbers, and very large ones, take
// the general one.
void append_six_figures(std::string& out, double x) {
  if (x >= 0.01 && x < 1e12) {
    const int places = 5 - static_cast<int>(std::floor(std::log10(x)));
    append(out, short_number(x, places < 0 ? 0 : places));
  } else {
    append_chars(out, x, std::chars_format::general, 6);
  }
}

std::string six_figures(double x) {
  std::string text;
  append_six_figures(text, x);
  return text;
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
