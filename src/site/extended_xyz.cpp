// Writes the extended-XYZ frames of a collection's molecules from their coordinate files.
#include "site/extended_xyz.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "geometry/elements.hpp"

namespace molsite {

namespace {

// The atoms are real elements, the rows 1 to 97 of the element table: whether each code of one
// or two 7-bit characters is the printing symbol of one ("O", "Cl"), indexed by 128 times its
// first character plus its second (0 for a symbol of one letter).
constexpr int last_element = 97;

constexpr std::array<bool, 128 * 128> element_symbol_codes = [] {
  std::array<bool, 128 * 128> codes{};
  for (int z = 1; z <= last_element; ++z) {
    const std::string_view printed = element_symbols[static_cast<std::size_t>(z)];
    codes[printed[0] == ' '
              ? static_cast<std::size_t>(printed[1]) * 128
              : static_cast<std::size_t>(printed[0]) * 128 + static_cast<std::size_t>(printed[1])] = true;
  }
  return codes;
}();

bool is_element_symbol(std::string_view symbol) {
  if (symbol.empty() || symbol.size() > 2) return false;
  const auto first = static_cast<unsigned char>(symbol[0]);
  const auto second = symbol.size() == 2 ? static_cast<unsigned char>(symbol[1]) : 0u;
  return first < 128 && second < 128 && element_symbol_codes[first * 128u + second];
}

// The blank-separated words of a line.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" \t\r", at)) != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

bool is_finite_number(std::string_view word) {
  double value = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc() && end == word.data() + word.size() && std::isfinite(value);
}

// An atom line: an element's symbol and three finite numbers.
bool is_atom_line(std::string_view line) {
  const std::vector<std::string_view> words = words_of(line);
  return words.size() == 4 && is_element_symbol(words[0]) && is_finite_number(words[1]) &&
         is_finite_number(words[2]) && is_finite_number(words[3]);
}

// Writes the text as a quoted value of an extended-XYZ comment line.
void write_quoted(std::ostream& out, std::string_view text) {
  out << '"';
  for (char c : text) {
    if (c == '"' || c == '\\')
      out << '\\' << c;
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      out << ' ';
    else
      out << c;
  }
  out << '"';
}

// Writes " key=VALUE" for a value that is known and finite: the shortest digits that read back
// as the same number, whatever the locale, with a decimal point, so that a reader takes a whole
// number for a real number too.
void write_real(std::ostream& out, std::string_view key, std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return;
  char digits[32];
  const auto [end, error] = std::to_chars(digits, digits + sizeof digits, *value);
  if (error != std::errc()) return;
  const std::string_view number(digits, static_cast<std::size_t>(end - digits));
  out << ' ' << key << '=' << number << (number.find_first_of(".e") == std::string_view::npos ? ".0" : "");
}

}  // namespace

bool write_extended_xyz_frame(std::ostream& out, const XyzMolecule& molecule) {
  // The atom lines follow the count line and the comment line.
  std::vector<std::string_view> atoms;
  std::string_view rest = molecule.coordinates;
  for (int line = 1; !rest.empty(); ++line) {
    const std::size_t end = rest.find('\n');
    const std::string_view text = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line > 2 && is_atom_line(text))
      atoms.push_back(text.ends_with('\r') ? text.substr(0, text.size() - 1) : text);
  }
  if (atoms.empty()) return false;

  out << atoms.size() << "\nnumber=" << molecule.number << " name=";
  write_quoted(out, molecule.name);
  out << " formula=";
  write_quoted(out, molecule.formula);
  if (molecule.point_group) {
    out << " point_group=";
    write_quoted(out, *molecule.point_group);
  }
  write_real(out, "mass", molecule.mass);
  write_real(out, "monoisotopic_mass", molecule.monoisotopic_mass);
  out << " Properties=species:S:1:pos:R:3\n";
  for (std::string_view atom : atoms)
    out << atom << '\n';
  return true;
}

int write_extended_xyz(std::ostream& out, std::span<const XyzMolecule> molecules) {
  int frames = 0;
  for (const XyzMolecule& molecule : molecules)
    if (write_extended_xyz_frame(out, molecule)) ++frames;
  return frames;
}

}  // namespace molsite
