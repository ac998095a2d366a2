// Reading plain chemical formulas, counting a geometry's elements, Hill order, and the text that
// tells how a molecule's formula and its geometry differ.
#include "geometry/formula.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "geometry/elements.hpp"

namespace molsite {

namespace {

constexpr int max_count_digits = 9;                   // a longer count makes the text no formula
constexpr long long max_total = 1'000'000'000'000LL;  // nor does a total beyond this
constexpr int max_group_depth = 64;
constexpr std::string_view middle_dot = "\xC2\xB7";  // U+00B7 in UTF-8

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
bool is_sign(char c) {
  return c == '+' || c == '-';
}

// Element number of a symbol in its printed case, 0 when it is none. Deuterium and tritium are
// hydrogen, as the geometry store reads them.
int element_of_symbol(std::string_view symbol) {
  if (symbol == "D" || symbol == "T") return 1;
  for (int z = 1; z <= last_real_element; ++z)
    if (element_symbol(z) == symbol) return z;
  return 0;
}

// Adds `times` copies of `part` to `total`; false when a count grows beyond max_total.
bool add(ElementCounts& total, const ElementCounts& part, long long times) {
  for (const auto& [z, n] : part) {
    if (n > max_total / times) return false;
    long long& sum = total[z];
    if (sum > max_total - n * times) return false;
    sum += n * times;
  }
  return true;
}

// Reads a formula without its charge: parts joined by adduct dots, each a sequence of element
// symbols and bracketed groups with counts.
class FormulaParser {
 public:
  explicit FormulaParser(std::string_view text) : text_(text) {}

  std::optional<ElementCounts> parse() {
    ElementCounts total;
    bool first = true;
    while (true) {
      long long times = 1;
      if (!first) {
        std::optional<long long> multiplier = count();
        if (failed_) return std::nullopt;
        times = multiplier.value_or(1);
      }
      ElementCounts part;
      if (!sequence(part, std::nullopt) || !add(total, part, times)) return std::nullopt;
      if (done()) return total;
      if (!adduct_separator()) return std::nullopt;
      first = false;
    }
  }

 private:
  bool done() const { return at_ >= text_.size(); }
  char peek() const { return done() ? ' ' : text_[at_]; }

  bool adduct_separator() {
    if (peek() == '.' || peek() == '*') {
      ++at_;
      return true;
    }
    if (text_.substr(at_).starts_with(middle_dot)) {
      at_ += middle_dot.size();
      return true;
    }
    return false;
  }

  // Digits at the current place; nullopt when there are none. A count of 0 or of too many
  // digits fails the reading.
  std::optional<long long> count() {
    std::size_t start = at_;
    long long value = 0;
    while (!done() && is_digit(peek())) {
      if (at_ - start == max_count_digits) {
        failed_ = true;
        return std::nullopt;
      }
      value = value * 10 + (peek() - '0');
      ++at_;
    }
    if (at_ == start) return std::nullopt;
    if (value == 0) failed_ = true;
    return value;
  }

  // An element symbol: a capital, then a small letter when the two make a symbol.
  int element() {
    if (!is_upper(peek())) return 0;
    if (at_ + 1 < text_.size() && is_lower(text_[at_ + 1])) {
      int z = element_of_symbol(text_.substr(at_, 2));
      if (z != 0) at_ += 2;
      return z;  // a capital and a small letter that make no symbol are no formula
    }
    int z = element_of_symbol(text_.substr(at_, 1));
    if (z != 0) ++at_;
    return z;
  }

  // Elements and groups up to `closing` (or the end or an adduct dot at the top level); false
  // when the sequence is empty or holds anything else.
  bool sequence(ElementCounts& out, std::optional<char> closing) {
    bool any = false;
    while (!done() && (!closing || peek() != *closing)) {
      ElementCounts unit;
      char c = peek();
      if (c == '(' || c == '[') {
        char close = c == '(' ? ')' : ']';
        ++at_;
        if (++depth_ > max_group_depth || !sequence(unit, close) || done() || peek() != close) return false;
        ++at_;
        --depth_;
      } else if (int z = element(); z != 0) {
        unit[z] = 1;
      } else {
        return !closing && any && (c == '.' || c == '*' || text_.substr(at_).starts_with(middle_dot));
      }
      std::optional<long long> times = count();
      if (failed_ || !add(out, unit, times.value_or(1))) return false;
      any = true;
    }
    return any;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;
  bool failed_ = false;
};

std::string_view without_outer_blanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A charge on its own: "2-", "+", "--", "-2".
bool is_charge(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && is_digit(text[digits]))
    ++digits;
  std::string_view signs = text.substr(digits);
  if (!signs.empty() && signs.find_first_not_of(signs.front()) == std::string_view::npos &&
      is_sign(signs.front()))
    return true;
  return text.size() >= 2 && is_sign(text.front()) &&
         text.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
}

// The formula before a charge written after a blank or "^".
std::string_view before_charge(std::string_view text) {
  if (!text.empty() && text.back() == '^') text.remove_suffix(1);
  return without_outer_blanks(text);
}

// The formula texts that remain when a trailing charge is taken off, in reading order.
std::vector<std::string_view> without_charge(std::string_view text) {
  if (text.ends_with(')')) {
    std::size_t open = text.rfind('(');
    if (open != std::string_view::npos && is_charge(text.substr(open + 1, text.size() - open - 2)))
      return {before_charge(text.substr(0, open))};
    return {text};
  }
  std::size_t digits_from = text.find_last_not_of("0123456789") + 1;  // npos + 1 is 0
  if (digits_from < text.size()) {
    // "Fe+3": a sign right before the final digits
    if (digits_from >= 2 && is_sign(text[digits_from - 1]))
      return {before_charge(text.substr(0, digits_from - 1))};
    return {text};
  }
  if (text.empty() || !is_sign(text.back())) return {text};
  std::size_t signs_from = text.find_last_not_of(text.back()) + 1;
  std::string_view rest = text.substr(0, signs_from);
  bool single_sign = text.size() - signs_from == 1;
  std::size_t count_from = rest.find_last_not_of("0123456789") + 1;
  if (count_from == rest.size() || count_from == 0) return {before_charge(rest)};
  char before_digits = rest[count_from - 1];
  if (before_digits == ' ' || before_digits == '^') return {before_charge(rest.substr(0, count_from))};
  if (!single_sign) return {rest};  // "SO4--": the digits are the count of O
  std::string_view as_charge = rest.substr(0, count_from);
  if (before_digits == ']') return {as_charge, rest};
  return {rest, as_charge};
}

}  // namespace

std::vector<ElementCounts> formula_readings(std::string_view text) {
  std::vector<ElementCounts> readings;
  for (std::string_view body : without_charge(without_outer_blanks(text))) {
    std::optional<ElementCounts> counts = FormulaParser(body).parse();
    if (counts && std::find(readings.begin(), readings.end(), *counts) == readings.end())
      readings.push_back(std::move(*counts));
  }
  return readings;
}

std::optional<ElementCounts> parse_formula(std::string_view text) {
  std::vector<ElementCounts> readings = formula_readings(text);
  if (readings.empty()) return std::nullopt;
  return std::move(readings.front());
}

ElementCounts geometry_element_counts(std::span<const int> atomic_numbers) {
  // Counted in a table first: a geometry has hundreds of atoms of a few elements.
  std::array<long long, last_real_element + 1> table{};
  for (int z : atomic_numbers)
    if (is_real_element(z)) ++table[static_cast<std::size_t>(z)];
  ElementCounts counts;
  counts.reserve(
      static_cast<std::size_t>(std::count_if(table.begin(), table.end(), [](long long n) { return n > 0; })));
  for (int z = 1; z <= last_real_element; ++z)
    if (table[static_cast<std::size_t>(z)] > 0) counts[z] = table[static_cast<std::size_t>(z)];
  return counts;
}

std::vector<int> hill_order(const ElementCounts& counts) {
  std::vector<int> order;
  for (const auto& [z, n] : counts)
    if (n > 0) order.push_back(z);
  const bool with_carbon = counts.contains(6) && counts.at(6) > 0;
  auto rank = [with_carbon](int z) { return with_carbon ? (z == 6 ? 0 : z == 1 ? 1 : 2) : 2; };
  std::sort(order.begin(), order.end(), [&rank](int a, int b) {
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    return element_symbol(a) < element_symbol(b);
  });
  return order;
}

std::string hill_formula(const ElementCounts& counts) {
  std::string text;
  for (int z : hill_order(counts)) {
    text.append(element_symbol(z));
    long long n = counts.at(z);
    if (n != 1) text.append(std::to_string(n));
  }
  return text;
}

std::string describe_difference(const ElementCounts& formula, const ElementCounts& geometry) {
  auto count_in = [](const ElementCounts& counts, int z) {
    auto found = counts.find(z);
    return found == counts.end() ? 0LL : found->second;
  };
  // The elements of either, in Hill order (with carbon when either has carbon).
  ElementCounts either;
  for (const ElementCounts* counts : {&formula, &geometry})
    for (const auto& [z, n] : *counts)
      if (n > 0) either[z] = 1;
  std::vector<std::string> parts;
  for (int z : hill_order(either)) {
    long long more = count_in(geometry, z) - count_in(formula, z);
    if (more == 0) continue;
    std::string part = std::to_string(more > 0 ? more : -more);
    part.append(" ").append(element_symbol(z)).append(more > 0 ? " more" : " fewer");
    parts.push_back(std::move(part));
  }
  if (parts.empty()) return {};
  std::string text = "the geometry has ";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text.append(i + 1 == parts.size() ? " and " : ", ");
    text.append(parts[i]);
  }
  return text;
}

std::optional<std::string> formula_mismatch(std::string_view record_formula,
                                            std::span<const int> atomic_numbers) {
  std::vector<ElementCounts> readings = formula_readings(record_formula);
  if (readings.empty()) return std::nullopt;
  ElementCounts geometry = geometry_element_counts(atomic_numbers);
  if (geometry.empty()) return std::nullopt;
  if (std::find(readings.begin(), readings.end(), geometry) != readings.end()) return std::nullopt;
  std::string text = "formula \"";
  text.append(without_outer_blanks(record_formula)).append("\" does not match the geometry's ");
  text.append(hill_formula(geometry)).append(" (").append(describe_difference(readings.front(), geometry));
  text.append(")");
  return text;
}

}  // namespace molsite
