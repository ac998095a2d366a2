// Chemical formulas: reading a plain formula text ("C2H6O", "(H2O)2", "NH4+") into element
// counts, counting the elements of a geometry, writing counts in Hill order, and the warning
// text when a molecule's formula and its geometry disagree.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace molsite {

/// Number of atoms per element, keyed by element number 1..97, in rising element number. A
/// formula or a geometry has a few elements: they are kept side by side in one array (a catalogue
/// of 9989 molecules holds one for each, where a tree would take a node of its own per element).
class ElementCounts {
 public:
  using value_type = std::pair<int, long long>;
  using const_iterator = std::vector<value_type>::const_iterator;

  ElementCounts() = default;
  /// The counts given, in any order; an element given twice keeps its first count.
  ElementCounts(std::initializer_list<value_type> counts) {
    for (const value_type& count : counts)
      if (!contains(count.first)) (*this)[count.first] = count.second;
  }

  /// The count of element z, made 0 when z has none yet.
  long long& operator[](int z) {
    auto at = lower_bound(z);
    if (at == counts_.end() || at->first != z) at = counts_.insert(at, {z, 0});
    return at->second;
  }
  /// The count of element z, which must have one.
  long long at(int z) const {
    const const_iterator found = find(z);
    return found != end() ? found->second : throw std::out_of_range("no count of this element");
  }
  const_iterator find(int z) const {
    const auto at = std::lower_bound(counts_.begin(), counts_.end(), z,
                                     [](const value_type& count, int key) { return count.first < key; });
    return at != counts_.end() && at->first == z ? at : counts_.end();
  }
  bool contains(int z) const { return find(z) != end(); }
  void reserve(std::size_t elements) { counts_.reserve(elements); }

  const_iterator begin() const { return counts_.begin(); }
  const_iterator end() const { return counts_.end(); }
  bool empty() const { return counts_.empty(); }
  std::size_t size() const { return counts_.size(); }
  bool operator==(const ElementCounts&) const = default;

 private:
  std::vector<value_type>::iterator lower_bound(int z) {
    return std::lower_bound(counts_.begin(), counts_.end(), z,
                            [](const value_type& count, int key) { return count.first < key; });
  }

  std::vector<value_type> counts_;
};

/// The element counts of a plain chemical formula, or nullopt when the text is not one (free
/// text such as "Water", "-", "?" or "H<sub>2</sub>O"). Leading and trailing blanks are ignored.
/// A plain formula is made of:
/// - element symbols 1..97 in their printed case ("Co" is cobalt, "CO" carbon and oxygen), each
///   with an optional count; D and T count as H, as the geometry store keeps them;
/// - groups in parentheses or square brackets with an optional multiplier: "(H2O)2", "[NH4]+";
/// - parts joined by ".", "*" or a middle dot, each after the first with an optional leading
///   multiplier: "CuSO4.5H2O";
/// - an optional trailing charge, which is not counted: "+", "--", "+2", "2-" after a blank or
///   "^", or in parentheses: "NH4+", "SO4 2-", "SO4^2-", "Fe+3", "SO4(2-)".
/// Digits right before a single trailing sign are read as the count of the element or the
/// parenthesis group they follow ("NH4+" has four H), and after a square bracket as the charge
/// ("[Cu(NH3)4]2+"); formula_readings gives the other reading too ("Fe3+" is Fe3 or Fe).
std::optional<ElementCounts> parse_formula(std::string_view text);

/// Every way of reading a plain formula: first the reading of parse_formula; then, when digits
/// stand right before a single trailing sign, the reading that gives them to the other side
/// (count or charge). Empty when the text is not a plain formula.
std::vector<ElementCounts> formula_readings(std::string_view text);

/// Element counts of a geometry given by element numbers in the geometry store's numbering,
/// atoms in any order. Elements 1..97 are counted; the pseudo-elements 98 and 100..106, dummy
/// atoms (99), translation vectors (107) and numbers outside 1..107 are left out. Deuterium and
/// tritium are stored as element 1 and so count as hydrogen.
ElementCounts geometry_element_counts(std::span<const int> atomic_numbers);

/// The elements of the counts (those with a count above 0) in Hill order: with carbon, C, H and
/// then the others alphabetically by symbol; without carbon, all alphabetically.
std::vector<int> hill_order(const ElementCounts& counts);

/// The counts as a formula in Hill order: with carbon, C first, then H, then the other elements
/// alphabetically by symbol; without carbon, all elements alphabetically. A count of 1 is not
/// written: "C2H6O", "ClH", "H2O". Empty when there are no atoms.
std::string hill_formula(const ElementCounts& counts);

/// The difference of the geometry from the formula in plain words, elements in Hill order:
/// "the geometry has 1 H fewer and 1 Cl more". Empty when the counts are equal.
std::string describe_difference(const ElementCounts& formula, const ElementCounts& geometry);

/// The warning text for a molecule whose record formula does not match its geometry, written
/// to follow a prefix naming the molecule ("molsite: molecule 12 (Water): "):
///   formula "H2O2" does not match the geometry's H2O (the geometry has 1 O fewer)
/// The record formula is quoted as written (outer blanks removed). nullopt when the formula
/// matches in any of its readings, when it is not a plain formula, or when the geometry holds
/// no atom of a real element (a missing or unreadable geometry is reported elsewhere).
std::optional<std::string> formula_mismatch(std::string_view record_formula,
                                            std::span<const int> atomic_numbers);

}  // namespace molsite
