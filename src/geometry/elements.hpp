// The element table: two-character symbols of elements 1 to 107, in a printing form (mixed
// case, one-letter symbols right-justified: " H") and a reading form (upper case, one-letter
// symbols left-justified: "H "). Rows 98 to 107 are pseudo-elements: 99 is the dummy atom and
// 107 the translation vector "Tv".
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace molsite {

inline constexpr int element_count = 107;
inline constexpr int dummy_atom = 99;
inline constexpr int translation_vector = 107;

// Row 0 is unused so that row Z belongs to element Z.
// clang-format off
inline constexpr std::array<std::string_view, element_count + 1> element_symbols = {
    "  ",                                                        // unused
    " H", "He", "Li", "Be", " B", " C", " N", " O", " F", "Ne",  // 1-10
    "Na", "Mg", "Al", "Si", " P", " S", "Cl", "Ar", " K", "Ca",  // 11-20
    "Sc", "Ti", " V", "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn",  // 21-30
    "Ga", "Ge", "As", "Se", "Br", "Kr", "Rb", "Sr", " Y", "Zr",  // 31-40
    "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd", "In", "Sn",  // 41-50
    "Sb", "Te", " I", "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd",  // 51-60
    "Pm", "Sm", "Eu", "Gd", "Tb", "Dy", "Ho", "Er", "Tm", "Yb",  // 61-70
    "Lu", "Hf", "Ta", " W", "Re", "Os", "Ir", "Pt", "Au", "Hg",  // 71-80
    "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th",  // 81-90
    "Pa", " U", "Np", "Pu", "Am", "Cm", "Bk",                    // 91-97
    "Mi", "XX", "+3", "-3", "Cb", "++", " +", "--", " -", "Tv",  // 98-107
};

inline constexpr std::array<std::string_view, element_count + 1> element_input_symbols = {
    "  ",                                                        // unused
    "H ", "HE", "LI", "BE", "B ", "C ", "N ", "O ", "F ", "NE",  // 1-10
    "NA", "MG", "AL", "SI", "P ", "S ", "CL", "AR", "K ", "CA",  // 11-20
    "SC", "TI", "V ", "CR", "MN", "FE", "CO", "NI", "CU", "ZN",  // 21-30
    "GA", "GE", "AS", "SE", "BR", "KR", "RB", "SR", "Y ", "ZR",  // 31-40
    "NB", "MO", "TC", "RU", "RH", "PD", "AG", "CD", "IN", "SN",  // 41-50
    "SB", "TE", "I ", "XE", "CS", "BA", "LA", "CE", "PR", "ND",  // 51-60
    "PM", "SM", "EU", "GD", "TB", "DY", "HO", "ER", "TM", "YB",  // 61-70
    "LU", "HF", "TA", "W ", "RE", "OS", "IR", "PT", "AU", "HG",  // 71-80
    "TL", "PB", "BI", "PO", "AT", "RN", "FR", "RA", "AC", "TH",  // 81-90
    "PA", "U ", "NP", "PU", "AM", "CM", "BK",                    // 91-97
    "MI", "XX", "+T", "-T", "CB", "++", "+ ", "--", "- ", "TV",  // 98-107
};

// clang-format on

static_assert(element_symbols[1] == " H" && element_symbols[97] == "Bk");
static_assert(element_symbols[99] == "XX" && element_symbols[107] == "Tv");
static_assert(element_symbols[100] == "+3" && element_input_symbols[100] == "+T");
static_assert(element_symbols[101] == "-3" && element_input_symbols[101] == "-T");
static_assert(element_input_symbols[104] == "+ " && element_input_symbols[106] == "- ");

/// True when `z` is a row of the tables, 0 (the blank row) included.
inline bool in_element_table(int z) {
  return z >= 0 && z <= element_count;
}

/// Printing form of element `z` (0..107; row 0 is two blanks).
inline std::string_view printing_symbol(int z) {
  assert(in_element_table(z));
  return element_symbols[static_cast<std::size_t>(z)];
}

/// Reading form of element `z` (0..107; row 0 is two blanks).
inline std::string_view reading_symbol(int z) {
  assert(in_element_table(z));
  return element_input_symbols[static_cast<std::size_t>(z)];
}

namespace detail {

// The row of every two-character code of 7-bit characters, indexed by 128 times its first
// character plus its second; 0 where no row matches. Filled from the last row up, so that where
// two rows shared a code the first one would win.
inline constexpr std::array<std::uint8_t, 128 * 128> element_of_code = [] {
  std::array<std::uint8_t, 128 * 128> rows{};
  for (int z = element_count; z >= 1; --z) {
    const std::string_view code = element_input_symbols[static_cast<std::size_t>(z)];
    rows[static_cast<std::size_t>(code[0]) * 128 + static_cast<std::size_t>(code[1])] =
        static_cast<std::uint8_t>(z);
  }
  return rows;
}();

}  // namespace detail

/// Element number 1..107 of a two-character reading-form code, or 0 when no row matches.
/// The first row whose code matches exactly wins.
inline int find_element(std::string_view code) {
  if (code.size() != 2) return 0;
  const auto first = static_cast<unsigned char>(code[0]);
  const auto second = static_cast<unsigned char>(code[1]);
  if (first >= 128 || second >= 128) return 0;
  return detail::element_of_code[first * 128u + second];
}

}  // namespace molsite
