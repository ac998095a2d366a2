// The runs of "&nbsp;" that the pages put before a list number written right-aligned in five
// columns: a browser collapses the blanks of the number's field, the non-breaking spaces keep
// the numbers of a list lined up.
#pragma once

#include <cstddef>
#include <string_view>

namespace molsite {

/// How many "&nbsp;" go before the number n when it is written right-aligned in five columns:
/// 4 below 10, 3 below 100, 2 below 1000, otherwise 1.
constexpr int nbsp_count(long long n) {
  return n < 10 ? 4 : n < 100 ? 3 : n < 1000 ? 2 : 1;
}

/// nbsp_count(n) copies of "&nbsp;", to be written just before int_field(n, 5).
constexpr std::string_view nbsp_padding(long long n) {
  constexpr std::string_view run = "&nbsp;&nbsp;&nbsp;&nbsp;";
  return run.substr(0, 6 * static_cast<std::size_t>(nbsp_count(n)));
}

static_assert(nbsp_padding(7) == "&nbsp;&nbsp;&nbsp;&nbsp;");
static_assert(nbsp_padding(99) == "&nbsp;&nbsp;&nbsp;");
static_assert(nbsp_padding(100) == "&nbsp;&nbsp;");
static_assert(nbsp_padding(1234) == "&nbsp;");

}  // namespace molsite
