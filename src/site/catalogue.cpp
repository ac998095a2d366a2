// Molecule summaries for the catalogue and their text in the build record.
#include "site/catalogue.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

#include "geometry/elements.hpp"
#include "site/catalogue_text.hpp"

namespace molsite {

namespace {

// What find_fault() returns. Its code views the very text that was looked up, so a FaultName must
// not outlive that text.
struct FaultName {
  std::string_view code;
  std::string_view words;
};

// Every fault's code and words: the geometry faults in their order, then the two blocks that
// hold no geometry.
constexpr std::array<std::string_view, geometry_fault_kinds> geometry_fault_codes = {
    "too_many_atoms",
    "unclosed_parenthesis",
    "label_too_long",
    "label_length_not_27",
    "illegal_atomic_number",
    "unrecognized_element",
    "read_fault",
    "flag_letters",
    "atomic_number_not_positive",
    "translation_vector_not_last",
    "ill_defined_atom",
    "no_atoms",
    "coincident_atoms",
    "symmetry_function_not_allowed",
};
// Ties the last enumerator to the last slot of the table. The order of the codes is not checked
// here: an enumerator's value is the index of its code, so both lists must be changed together.
static_assert(static_cast<std::size_t>(GeometryFault::symmetry_function_not_allowed) + 1 ==
              geometry_fault_kinds);

std::optional<FaultName> find_fault(std::string_view code) {
  for (std::size_t k = 0; k < geometry_fault_kinds; ++k)
    if (geometry_fault_codes[k] == code) return FaultName{code, describe(static_cast<GeometryFault>(k))};
  // ReadOutcome::geometry is left out because it is no fault and has no code.
  for (ReadOutcome outcome : {ReadOutcome::not_a_geometry, ReadOutcome::record_file})
    if (fault_code(outcome) == code) return FaultName{code, describe(outcome)};
  return std::nullopt;
}

// Reads a whole non-negative number from the start of `text`, moving past it.
std::optional<long long> read_number(std::string_view& text) {
  long long value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for long long arrives here as an error, and text is then left unmoved.
  // Characters may follow the number: "6:12" gives 6 and leaves ":12" for the caller to check.
  if (error != std::errc() || value < 0) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

// The next field of `text` up to `separator` (all of it when there is none), moving past both.
std::string_view next_field(std::string_view& text, char separator) {
  const std::size_t at = text.find(separator);
  std::string_view field = text.substr(0, at);
  // A separator at the very end leaves no trace: "a," and "a" both give "a" and an empty rest.
  text.remove_prefix(at == std::string_view::npos ? text.size() : at + 1);
  return field;
}

}  // namespace

long long MoleculeSummary::atom_count() const {
  long long count = 0;
  for (const auto& [element, n] : elements)
    count += n;
  return count;
}

// The text: "D T F|Z:n,Z:n|code,code|properties" with D, T and F 0 or 1 (data set missing,
// thumbnail, formula differs) and the properties' line of the build record (see
// properties_record), empty for none.
std::string MoleculeSummary::text() const {
  std::string text;
  text.reserve(properties ? 400 : 40);
  text += dataset_missing ? '1' : '0';
  text += ' ';
  text += thumbnail ? '1' : '0';
  text += ' ';
  text += formula_differs ? '1' : '0';
  text += '|';
  std::string_view separator;
  for (const auto& [element, n] : elements) {
    text.append(separator).append(std::to_string(element)).append(":").append(std::to_string(n));
    separator = ",";
  }
  text += '|';
  separator = {};
  for (const std::string& code : faults) {
    text.append(separator).append(code);
    separator = ",";
  }
  text += '|';
  if (properties) text += properties_record(*properties);
  return text;
}

std::optional<MoleculeSummary> MoleculeSummary::from_text(std::string_view text) {
  MoleculeSummary summary;
  auto flag = [&text](std::size_t at) { return text[at] == '0' || text[at] == '1'; };
  if (text.size() < 7 || !flag(0) || text[1] != ' ' || !flag(2) || text[3] != ' ' || !flag(4) ||
      text[5] != '|')
    return std::nullopt;
  summary.dataset_missing = text[0] == '1';
  summary.thumbnail = text[2] == '1';
  summary.formula_differs = text[4] == '1';
  text.remove_prefix(6);
  std::string_view elements = next_field(text, '|');
  if (elements.ends_with(',')) return std::nullopt;
  while (!elements.empty()) {
    std::string_view entry = next_field(elements, ',');
    const std::optional<long long> element = read_number(entry);
    if (!element || entry.empty() || entry[0] != ':' || !is_real_element(static_cast<int>(*element)))
      return std::nullopt;
    entry.remove_prefix(1);
    const std::optional<long long> n = read_number(entry);
    if (!n || *n == 0 || !entry.empty()) return std::nullopt;
    summary.elements[static_cast<int>(*element)] = *n;
  }
  if (text.find('|') == std::string_view::npos) return std::nullopt;
  std::string_view faults = next_field(text, '|');
  if (faults.ends_with(',')) return std::nullopt;
  while (!faults.empty()) {
    std::string_view code = next_field(faults, ',');
    if (!find_fault(code)) return std::nullopt;
    summary.faults.emplace_back(code);
  }
  if (!text.empty()) {
    summary.properties = read_properties_record(text);
    if (!summary.properties) return std::nullopt;
  }
  return summary;
}

// The enumerator's value is used directly as the index, without a range check, so it must be below
// geometry_fault_kinds.
std::string_view fault_code(GeometryFault fault) {
  return geometry_fault_codes[static_cast<std::size_t>(fault)];
}

std::string_view fault_code(ReadOutcome outcome) {
  switch (outcome) {
    case ReadOutcome::geometry:
      break;
    case ReadOutcome::not_a_geometry:
      return "not_a_geometry";
    case ReadOutcome::record_file:
      return "record_file";
  }
  return {};
}

// Gives an empty view for a code that find_fault() does not know.
std::string_view fault_words(std::string_view code) {
  const std::optional<FaultName> fault = find_fault(code);
  return fault ? fault->words : std::string_view{};
}

MoleculeSummary summarize(bool dataset_read, ReadOutcome outcome, std::span<const GeometryFault> faults,
                          std::span<const int> atomic_numbers, bool thumbnail,
                          std::optional<MolecularProperties> properties) {
  MoleculeSummary summary;
  summary.dataset_missing = !dataset_read;
  summary.thumbnail = thumbnail;
  if (!dataset_read) return summary;
  if (outcome != ReadOutcome::geometry) summary.faults.emplace_back(fault_code(outcome));
  for (GeometryFault fault : faults)
    summary.faults.emplace_back(fault_code(fault));
  summary.elements = geometry_element_counts(atomic_numbers);
  summary.properties = std::move(properties);
  return summary;
}

bool formula_differs(std::string_view list_formula, const ElementCounts& geometry) {
  if (geometry.empty()) return false;
  const std::vector<ElementCounts> readings = formula_readings(plain_text(list_formula));
  return !readings.empty() && std::find(readings.begin(), readings.end(), geometry) == readings.end();
}

bool geometry_formula_differs(std::string_view list_formula, const ElementCounts& geometry) {
  // With no atoms counted there is nothing to compare, so no difference is reported.
  if (geometry.empty()) return false;
  const std::vector<ElementCounts> readings = formula_readings(list_formula);
  // The list's formula can have several readings, and one equal to the geometry is enough to
  // agree. A formula with no reading at all counts as different.
  return std::find(readings.begin(), readings.end(), geometry) == readings.end();
}

std::vector<std::string> reference_texts(const Molecule& molecule) {
  std::vector<std::string> texts;
  for (const std::string& reference : molecule.reference_lines) {
    std::string text = plain_text(reference);
    if (!text.empty()) texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace molsite
