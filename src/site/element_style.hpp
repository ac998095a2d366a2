// How the pictures of the site show an element: its colour (the colours chemists know from the
// usual molecule viewers: carbon grey, oxygen red, nitrogen blue) and its covalent radius, which
// sets the size of its circle and tells which atoms are bonded. Rows 1 to 97, as in the element
// table; the pseudo-elements have no row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace molsite {

inline constexpr int styled_element_count = 97;

// Row 0 is unused so that row Z belongs to element Z.
// clang-format off
inline constexpr std::array<std::uint32_t, styled_element_count + 1> element_colours = {
    0x000000,                                                      // unused
    0xFFFFFF, 0xD9FFFF, 0xCC80FF, 0xC2FF00, 0xFFB5B5, 0x909090, 0x3050F8, 0xFF0D0D, 0x90E050, 0xB3E3F5,  // 1-10
    0xAB5CF2, 0x8AFF00, 0xBFA6A6, 0xF0C8A0, 0xFF8000, 0xFFFF30, 0x1FF01F, 0x80D1E3, 0x8F40D4, 0x3DFF00,  // 11-20
    0xE6E6E6, 0xBFC2C7, 0xA6A6AB, 0x8A99C7, 0x9C7AC7, 0xE06633, 0xF090A0, 0x50D050, 0xC88033, 0x7D80B0,  // 21-30
    0xC28F8F, 0x668F8F, 0xBD80E3, 0xFFA100, 0xA62929, 0x5CB8D1, 0x702EB0, 0x00FF00, 0x94FFFF, 0x94E0E0,  // 31-40
    0x73C2C9, 0x54B5B5, 0x3B9E9E, 0x248F8F, 0x0A7D8C, 0x006985, 0xC0C0C0, 0xFFD98F, 0xA67573, 0x668080,  // 41-50
    0x9E63B5, 0xD47A00, 0x940094, 0x429EB0, 0x57178F, 0x00C900, 0x70D4FF, 0xFFFFC7, 0xD9FFC7, 0xC7FFC7,  // 51-60
    0xA3FFC7, 0x8FFFC7, 0x61FFC7, 0x45FFC7, 0x30FFC7, 0x1FFFC7, 0x00FF9C, 0x00E675, 0x00D452, 0x00BF38,  // 61-70
    0x00AB24, 0x4DC2FF, 0x4DA6FF, 0x2194D6, 0x267DAB, 0x266696, 0x175487, 0xD0D0E0, 0xFFD123, 0xB8B8D0,  // 71-80
    0xA6544D, 0x575961, 0x9E4FB5, 0xAB5C00, 0x754F45, 0x428296, 0x420066, 0x007D00, 0x70ABFA, 0x00BAFF,  // 81-90
    0x00A1FF, 0x008FFF, 0x0080FF, 0x006BFF, 0x545CF2, 0x785CE3, 0x8A4FE3,                                // 91-97
};

/// Covalent radii in pm (single bonds; carbon sp3, first-row transition metals low spin).
/// Berkelium has no measured value; it takes the radius of curium's neighbour row.
inline constexpr std::array<std::uint16_t, styled_element_count + 1> covalent_radii_pm = {
    0,                                                   // unused
    31,  28,  128, 96,  84,  76,  71,  66,  57,  58,    // 1-10
    166, 141, 121, 111, 107, 105, 102, 106, 203, 176,   // 11-20
    170, 160, 153, 139, 139, 132, 126, 124, 132, 122,   // 21-30
    122, 120, 119, 120, 120, 116, 220, 195, 190, 175,   // 31-40
    164, 154, 147, 146, 142, 139, 145, 144, 142, 139,   // 41-50
    139, 138, 139, 140, 244, 215, 207, 204, 203, 201,   // 51-60
    199, 198, 198, 196, 194, 192, 192, 189, 190, 187,   // 61-70
    187, 175, 170, 162, 151, 144, 141, 136, 136, 132,   // 71-80
    145, 146, 148, 140, 150, 150, 260, 221, 215, 206,   // 81-90
    200, 196, 190, 187, 180, 169, 168,                  // 91-97
};
// clang-format on

static_assert(element_colours[1] == 0xFFFFFF && element_colours[6] == 0x909090);
static_assert(element_colours[7] == 0x3050F8 && element_colours[8] == 0xFF0D0D);
static_assert(covalent_radii_pm[1] == 31 && covalent_radii_pm[6] == 76 && covalent_radii_pm[97] == 168);

/// True when element `z` has a colour and a radius (1..97).
constexpr bool is_styled_element(int z) {
  return z >= 1 && z <= styled_element_count;
}

/// Colour of element z (1..97) as 0xRRGGBB.
constexpr std::uint32_t element_colour(int z) {
  return element_colours[static_cast<std::size_t>(z)];
}

/// Covalent radius of element z (1..97) in Å.
constexpr double covalent_radius(int z) {
  return covalent_radii_pm[static_cast<std::size_t>(z)] / 100.0;
}

}  // namespace molsite
