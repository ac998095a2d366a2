// The element table, the one place where molsite keeps what it knows of the elements. Rows 1
// to 107 hold each element's two-character symbol in a printing form (mixed case, one-letter
// symbols right-justified: " H") and a reading form (upper case, one-letter symbols
// left-justified: "H "); rows 98 to 107 are pseudo-elements: 99 is the dummy atom and 107 the
// translation vector "Tv". The real elements 1 to 97 also have their standard atomic weight, the
// mass of their most abundant isotope, their covalent radius and their colour in the site's
// pictures, and their van der Waals radius (the viewer's space-filling drawing); and the bond
// rule, which goes by the covalent radii. The thumbnails, the formula check and the catalogue
// read this file; the viewer kit reads a table generated from it when molsite is built.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace molsite {

inline constexpr int element_count = 107;
inline constexpr int last_real_element = 97;  ///< berkelium; the rows above are pseudo-elements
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

/// True when `z` is a real element (1..97), one with the facts of element_facts.
constexpr bool is_real_element(int z) {
  return z >= 1 && z <= last_real_element;
}

/// Symbol of element `z` (1..107) without the blank of one-letter symbols: "H", "Cl", "Tv".
inline std::string_view element_symbol(int z) {
  const std::string_view symbol = printing_symbol(z);
  return symbol[0] == ' ' ? symbol.substr(1) : symbol;
}

/// What the table knows of a real element.
struct ElementFacts {
  double standard_atomic_weight;     ///< u (relative atomic mass)
  double monoisotopic_mass;          ///< u, of the most abundant isotope
  std::uint16_t covalent_radius_pm;  ///< pm
  std::uint32_t colour;              ///< 0xRRGGBB
};

// The facts of elements 1 to 97; row 0 is unused so that row Z belongs to element Z.
//
// Standard atomic weights: IUPAC (CIAAW), "Standard atomic weights of the elements 2021", Pure
// Appl. Chem. 94, 573 (2022): its abridged values (at most five significant figures), and for the
// elements whose weight is given as an interval (H, Li, B, C, N, O, Mg, Si, S, Cl, Ar, Br, Tl, Pb)
// its conventional values.
// Monoisotopic masses: the mass of the most abundant isotope (named in each row), from the NIST
// table "Atomic Weights and Isotopic Compositions with Relative Atomic Masses" (NIST Standard
// Reference Database 144), whose masses are those of the Atomic Mass Evaluation.
// Elements without a standard atomic weight (no isotope of a terrestrial abundance that can be
// measured: Tc, Pm, Po to Ac, Np to Bk) take, in both mass columns, the mass of their
// longest-lived isotope, the one whose mass number the periodic tables give in brackets; for
// technetium Tc-98, as those tables give it (Tc-97 lives as long, 4.2 million years).
// Covalent radii: single-bond radii of B. Cordero et al., "Covalent radii revisited", Dalton
// Trans. 2832 (2008) (carbon sp3; manganese, iron and cobalt low spin). Their table ends with
// curium; berkelium takes 168 pm, just below curium's 169 pm, as the radii fall along the
// actinides.
// Colours: the colours chemists know from the usual molecule viewers (carbon grey, oxygen red,
// nitrogen blue, fluorine light green).
// clang-format off
inline constexpr std::array<ElementFacts, last_real_element + 1> element_facts = {{
    // weight (u)  monoisotopic (u)  pm   colour
    {0.0,          0.0,              0,   0x000000},  // unused
    {1.008,        1.00782503223,    31,  0xFFFFFF},  //  1 H-1
    {4.0026,       4.00260325413,    28,  0xD9FFFF},  //  2 He-4
    {6.94,         7.0160034366,     128, 0xCC80FF},  //  3 Li-7
    {9.0122,       9.012183065,      96,  0xC2FF00},  //  4 Be-9
    {10.81,        11.00930536,      84,  0xFFB5B5},  //  5 B-11
    {12.011,       12.0,             76,  0x909090},  //  6 C-12
    {14.007,       14.00307400443,   71,  0x3050F8},  //  7 N-14
    {15.999,       15.99491461957,   66,  0xFF0D0D},  //  8 O-16
    {18.998,       18.99840316273,   57,  0x90E050},  //  9 F-19
    {20.180,       19.9924401762,    58,  0xB3E3F5},  // 10 Ne-20
    {22.990,       22.9897692820,    166, 0xAB5CF2},  // 11 Na-23
    {24.305,       23.985041697,     141, 0x8AFF00},  // 12 Mg-24
    {26.982,       26.98153853,      121, 0xBFA6A6},  // 13 Al-27
    {28.085,       27.97692653465,   111, 0xF0C8A0},  // 14 Si-28
    {30.974,       30.97376199842,   107, 0xFF8000},  // 15 P-31
    {32.06,        31.9720711744,    105, 0xFFFF30},  // 16 S-32
    {35.45,        34.968852682,     102, 0x1FF01F},  // 17 Cl-35
    {39.95,        39.9623831237,    106, 0x80D1E3},  // 18 Ar-40
    {39.098,       38.9637064864,    203, 0x8F40D4},  // 19 K-39
    {40.078,       39.962590863,     176, 0x3DFF00},  // 20 Ca-40
    {44.956,       44.95590828,      170, 0xE6E6E6},  // 21 Sc-45
    {47.867,       47.94794198,      160, 0xBFC2C7},  // 22 Ti-48
    {50.942,       50.94395704,      153, 0xA6A6AB},  // 23 V-51
    {51.996,       51.94050623,      139, 0x8A99C7},  // 24 Cr-52
    {54.938,       54.93804391,      139, 0x9C7AC7},  // 25 Mn-55
    {55.845,       55.93493633,      132, 0xE06633},  // 26 Fe-56
    {58.933,       58.93319429,      126, 0xF090A0},  // 27 Co-59
    {58.693,       57.93534241,      124, 0x50D050},  // 28 Ni-58
    {63.546,       62.92959772,      132, 0xC88033},  // 29 Cu-63
    {65.38,        63.92914201,      122, 0x7D80B0},  // 30 Zn-64
    {69.723,       68.9255735,       122, 0xC28F8F},  // 31 Ga-69
    {72.630,       73.921177761,     120, 0x668F8F},  // 32 Ge-74
    {74.922,       74.92159457,      119, 0xBD80E3},  // 33 As-75
    {78.971,       79.9165218,       120, 0xFFA100},  // 34 Se-80
    {79.904,       78.9183376,       120, 0xA62929},  // 35 Br-79
    {83.798,       83.9114977282,    116, 0x5CB8D1},  // 36 Kr-84
    {85.468,       84.9117897379,    220, 0x702EB0},  // 37 Rb-85
    {87.62,        87.9056125,       195, 0x00FF00},  // 38 Sr-88
    {88.906,       88.9058403,       190, 0x94FFFF},  // 39 Y-89
    {91.224,       89.9046977,       175, 0x94E0E0},  // 40 Zr-90
    {92.906,       92.9063730,       164, 0x73C2C9},  // 41 Nb-93
    {95.95,        97.90540482,      154, 0x54B5B5},  // 42 Mo-98
    {97.9072124,   97.9072124,       147, 0x3B9E9E},  // 43 Tc-98, no standard atomic weight (see above)
    {101.07,       101.9043441,      146, 0x248F8F},  // 44 Ru-102
    {102.91,       102.9054980,      142, 0x0A7D8C},  // 45 Rh-103
    {106.42,       105.9034804,      139, 0x006985},  // 46 Pd-106
    {107.87,       106.9050916,      145, 0xC0C0C0},  // 47 Ag-107
    {112.41,       113.90336509,     144, 0xFFD98F},  // 48 Cd-114
    {114.82,       114.903878776,    142, 0xA67573},  // 49 In-115
    {118.71,       119.90220163,     139, 0x668080},  // 50 Sn-120
    {121.76,       120.9038120,      139, 0x9E63B5},  // 51 Sb-121
    {127.60,       129.906222748,    138, 0xD47A00},  // 52 Te-130
    {126.90,       126.9044719,      139, 0x940094},  // 53 I-127
    {131.29,       131.9041550856,   140, 0x429EB0},  // 54 Xe-132
    {132.91,       132.9054519610,   244, 0x57178F},  // 55 Cs-133
    {137.33,       137.90524700,     215, 0x00C900},  // 56 Ba-138
    {138.91,       138.9063563,      207, 0x70D4FF},  // 57 La-139
    {140.12,       139.9054431,      204, 0xFFFFC7},  // 58 Ce-140
    {140.91,       140.9076576,      203, 0xD9FFC7},  // 59 Pr-141
    {144.24,       141.9077290,      201, 0xC7FFC7},  // 60 Nd-142
    {144.9127559,  144.9127559,      199, 0xA3FFC7},  // 61 Pm-145, no standard atomic weight
    {150.36,       151.9197397,      198, 0x8FFFC7},  // 62 Sm-152
    {151.96,       152.9212380,      198, 0x61FFC7},  // 63 Eu-153
    {157.25,       157.9241123,      196, 0x45FFC7},  // 64 Gd-158
    {158.93,       158.9253547,      194, 0x30FFC7},  // 65 Tb-159
    {162.50,       163.9291819,      192, 0x1FFFC7},  // 66 Dy-164
    {164.93,       164.9303288,      192, 0x00FF9C},  // 67 Ho-165
    {167.26,       165.9302995,      189, 0x00E675},  // 68 Er-166
    {168.93,       168.9342179,      190, 0x00D452},  // 69 Tm-169
    {173.05,       173.9388664,      187, 0x00BF38},  // 70 Yb-174
    {174.97,       174.9407752,      187, 0x00AB24},  // 71 Lu-175
    {178.49,       179.9465570,      175, 0x4DC2FF},  // 72 Hf-180
    {180.95,       180.9479958,      170, 0x4DA6FF},  // 73 Ta-181
    {183.84,       183.95093092,     162, 0x2194D6},  // 74 W-184
    {186.21,       186.9557501,      151, 0x267DAB},  // 75 Re-187
    {190.23,       191.9614770,      144, 0x266696},  // 76 Os-192
    {192.22,       192.9629216,      141, 0x175487},  // 77 Ir-193
    {195.08,       194.9647917,      136, 0xD0D0E0},  // 78 Pt-195
    {196.97,       196.96656879,     136, 0xFFD123},  // 79 Au-197
    {200.59,       201.97064340,     132, 0xB8B8D0},  // 80 Hg-202
    {204.38,       204.9744278,      145, 0xA6544D},  // 81 Tl-205
    {207.2,        207.9766525,      146, 0x575961},  // 82 Pb-208
    {208.98,       208.9803991,      148, 0x9E4FB5},  // 83 Bi-209
    {208.9824308,  208.9824308,      140, 0xAB5C00},  // 84 Po-209, no standard atomic weight
    {209.9871479,  209.9871479,      150, 0x754F45},  // 85 At-210, no standard atomic weight
    {222.0175782,  222.0175782,      150, 0x428296},  // 86 Rn-222, no standard atomic weight
    {223.0197360,  223.0197360,      260, 0x420066},  // 87 Fr-223, no standard atomic weight
    {226.0254103,  226.0254103,      221, 0x007D00},  // 88 Ra-226, no standard atomic weight
    {227.0277523,  227.0277523,      215, 0x70ABFA},  // 89 Ac-227, no standard atomic weight
    {232.04,       232.0380558,      206, 0x00BAFF},  // 90 Th-232
    {231.04,       231.0358842,      200, 0x00A1FF},  // 91 Pa-231
    {238.03,       238.0507884,      196, 0x008FFF},  // 92 U-238
    {237.0481736,  237.0481736,      190, 0x0080FF},  // 93 Np-237, no standard atomic weight
    {244.0642053,  244.0642053,      187, 0x006BFF},  // 94 Pu-244, no standard atomic weight
    {243.0613813,  243.0613813,      180, 0x545CF2},  // 95 Am-243, no standard atomic weight
    {247.0703541,  247.0703541,      169, 0x785CE3},  // 96 Cm-247, no standard atomic weight
    {247.0703073,  247.0703073,      168, 0x8A4FE3},  // 97 Bk-247, no standard atomic weight
}};
// clang-format on

static_assert(element_facts[1].standard_atomic_weight == 1.008 &&
              element_facts[1].monoisotopic_mass == 1.00782503223);
static_assert(element_facts[6].standard_atomic_weight == 12.011 &&
              element_facts[6].monoisotopic_mass == 12.0);
static_assert(element_facts[6].covalent_radius_pm == 76 && element_facts[97].covalent_radius_pm == 168);
static_assert(element_facts[9].colour == 0x90E050 && element_facts[8].colour == 0xFF0D0D);
// Every real element has its facts, and each monoisotopic mass lies within a tenth of a unit of a
// whole number (the isotope's mass number) and within three units of the element's weight: a slip
// in the whole units does not pass.
static_assert([] {
  for (std::size_t z = 1; z < element_facts.size(); ++z) {
    const ElementFacts& e = element_facts[z];
    const double mass_number = static_cast<double>(static_cast<long long>(e.monoisotopic_mass + 0.5));
    const double defect = e.monoisotopic_mass - mass_number;
    const double apart = e.monoisotopic_mass - e.standard_atomic_weight;
    if (e.covalent_radius_pm == 0 || e.colour > 0xFFFFFF || defect <= -0.1 || defect >= 0.1 ||
        apart <= -3.0 || apart >= 3.0)
      return false;
  }
  return true;
}());

// The van der Waals radii of elements 1 to 97, pm, for the viewer's space-filling drawing; row 0
// is unused so that row Z belongs to element Z. S. Alvarez, "A cartography of the van der Waals
// territories", Dalton Trans. 42, 8617 (2013), its radii r_vdW (with those it marks as less
// certain: He, Ne, Ac, Pa, Cm, Bk). Where it gives none: polonium to radium from M. Mantina et
// al., "Consistent van der Waals radii for the whole main group", J. Phys. Chem. A 113, 5806
// (2009); promethium takes 292 pm, between neodymium's 295 and samarium's 290.
// clang-format off
inline constexpr std::array<std::uint16_t, last_real_element + 1> van_der_waals_radii_pm = {
    0,                                                 // unused
    120, 143, 212, 198, 191, 177, 166, 150, 146, 158,  // 1-10
    250, 251, 225, 219, 190, 189, 182, 183, 273, 262,  // 11-20
    258, 246, 242, 245, 245, 244, 240, 240, 238, 239,  // 21-30
    232, 229, 188, 182, 186, 225, 321, 284, 275, 252,  // 31-40
    256, 245, 244, 246, 244, 215, 253, 249, 243, 242,  // 41-50
    247, 199, 204, 206, 348, 303, 298, 288, 292, 295,  // 51-60
    292, 290, 287, 283, 279, 287, 281, 283, 279, 280,  // 61-70
    274, 263, 253, 257, 249, 248, 241, 229, 232, 245,  // 71-80
    247, 260, 254, 197, 202, 220, 348, 283, 280, 293,  // 81-90
    288, 271, 282, 281, 283, 305, 340,                 // 91-97
};
// clang-format on

static_assert(van_der_waals_radii_pm[1] == 120 && van_der_waals_radii_pm[6] == 177 &&
              van_der_waals_radii_pm[8] == 150 && van_der_waals_radii_pm[97] == 340);
// Every real element has a radius, each larger than its covalent radius and within the span of
// the tables (1.2 to 3.5 Å): a slip of a digit does not pass.
static_assert([] {
  for (std::size_t z = 1; z < van_der_waals_radii_pm.size(); ++z) {
    const std::uint16_t r = van_der_waals_radii_pm[z];
    if (r < 120 || r > 350 || r <= element_facts[z].covalent_radius_pm) return false;
  }
  return true;
}());

/// Standard atomic weight of element `z` (1..97), u.
constexpr double standard_atomic_weight(int z) {
  assert(is_real_element(z));
  return element_facts[static_cast<std::size_t>(z)].standard_atomic_weight;
}

/// Mass of the most abundant isotope of element `z` (1..97), u.
constexpr double monoisotopic_mass(int z) {
  assert(is_real_element(z));
  return element_facts[static_cast<std::size_t>(z)].monoisotopic_mass;
}

/// Covalent radius of element `z` (1..97), Å.
constexpr double covalent_radius(int z) {
  assert(is_real_element(z));
  return element_facts[static_cast<std::size_t>(z)].covalent_radius_pm / 100.0;
}

/// Van der Waals radius of element `z` (1..97), Å.
constexpr double van_der_waals_radius(int z) {
  assert(is_real_element(z));
  return van_der_waals_radii_pm[static_cast<std::size_t>(z)] / 100.0;
}

/// Colour of element `z` (1..97) in the site's pictures, 0xRRGGBB.
constexpr std::uint32_t element_colour(int z) {
  assert(is_real_element(z));
  return element_facts[static_cast<std::size_t>(z)].colour;
}

// The bond rule of the thumbnails, the viewer and the count of a molecule's fragments: atoms of
// elements z1 and z2 at a distance d are bonded when
//     shortest_bond < d <= r1 + r2 + bond_tolerance
// with r1 and r2 their covalent radii. The tolerance takes in bonds a little longer than the
// radii's sum (the radii are those of single bonds in typical compounds); atoms closer than the
// shortest bond stand at one place by a fault of the file and are not drawn as bonded.

/// Atoms closer than this are not bonded, Å.
inline constexpr double shortest_bond = 0.4;
/// How much a bond may be longer than the sum of the atoms' covalent radii, Å.
inline constexpr double bond_tolerance = 0.45;

/// The longest bond between atoms of elements `z1` and `z2` (1..97), Å.
constexpr double longest_bond(int z1, int z2) {
  return covalent_radius(z1) + covalent_radius(z2) + bond_tolerance;
}

/// Whether atoms of elements `z1` and `z2` (1..97) at distance `d` (Å) are bonded.
constexpr bool bonded(int z1, int z2, double d) {
  return d > shortest_bond && d <= longest_bond(z1, z2);
}

}  // namespace molsite
