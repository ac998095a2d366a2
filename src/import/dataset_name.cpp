// Safe data-set names, the coordinate-file stem molsite derives from a name, and the handing
// out of distinct names within one import.
#include "import/dataset_name.hpp"

#include <cstddef>

namespace molsite {

namespace {

constexpr std::size_t page_stem_width = 240;  // molsite cuts the page name here
constexpr std::string_view kept_punctuation = "-_.,+()[]'";

bool is_ascii_letter_or_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_kept(char c) {
  return is_ascii_letter_or_digit(c) || c == ' ' || kept_punctuation.find(c) != std::string_view::npos;
}

// When the name holds nothing but these characters, or is empty, find_last_not_of returns npos and
// the erase starts at 0, which leaves an empty name.
void drop_trailing(std::string& name, std::string_view characters) {
  std::size_t end = name.find_last_not_of(characters);
  name.erase(end == std::string::npos ? 0 : end + 1);
}

}  // namespace

std::string safe_dataset_name(std::string_view title) {
  std::string name;
  // True while the loop is inside a run of bytes that are not kept, so the run gives a single
  // underscore: "a##b" becomes "a_b". An underscore of the title itself does not set it, so "a_#b"
  // becomes "a__b".
  bool replacing = false;
  for (char c : title) {
    bool blank = c == ' ' || c == '\t';
    if (is_kept(c) || blank) {
      replacing = false;
      if (blank && (name.empty() || name.back() == ' ')) continue;  // one blank per run
      if (name.empty() && (c == '.' || c == '-')) continue;         // no hidden file, no option
      name.push_back(blank ? ' ' : c);
    } else if (!replacing) {
      replacing = true;
      name.push_back('_');
    }
  }
  // The cut comes before the trimming because it can leave a blank or dot at the new end. It
  // cannot split a character, since the name is pure ASCII by now.
  if (name.size() > max_dataset_name_length) name.resize(max_dataset_name_length);
  drop_trailing(name, " .");
  bool has_letter_or_digit = false;
  for (char c : name)
    has_letter_or_digit = has_letter_or_digit || is_ascii_letter_or_digit(c);
  return has_letter_or_digit ? name : std::string{};
}

std::string coordinate_stem(std::string_view dataset_name) {
  std::string page_stem;
  for (char c : dataset_name) {
    switch (c) {
      case '+':
        page_stem.append("plus");
        break;
      case '[':
        page_stem.push_back('(');
        break;
      case ']':
        page_stem.push_back(')');
        break;
      case '/':
      case '\\':
        page_stem.push_back('_');
        break;
      default:
        page_stem.push_back(c);
    }
  }
  if (page_stem.size() > page_stem_width) page_stem.resize(page_stem_width);
  // Trailing blanks have to go before the next loop, which would turn them into underscores and
  // give "a " another stem than "a".
  drop_trailing(page_stem, " ");
  for (char& c : page_stem)
    if (c == ' ' || c == ',' || c == '(' || c == ')' || c == '\'') c = '_';
  return page_stem;
}

// Both patterns start with a blank, so the word must follow one: "ethene ts" matches, "TS ethene"
// does not. Only the start of the word counts.
bool names_transition_state(std::string_view dataset_name) {
  std::string upper(dataset_name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper.find(" TS") != std::string::npos || upper.find(" TRANSI") != std::string::npos;
}

DatasetNames::DatasetNames(const std::vector<std::string>& existing) {
  for (const std::string& name : existing)
    existing_by_stem_.emplace(coordinate_stem(name), name);
}

std::string DatasetNames::claim(std::string_view base) {
  // A title given many times would otherwise try every number taken before for it again.
  auto next = next_number_.find(base);
  int first = next == next_number_.end() ? 1 : next->second;
  for (int number = first;; ++number) {
    std::string candidate(base);
    if (number > 1) {
      std::string suffix("_");
      suffix.append(std::to_string(number));
      // The base gives way to the suffix: 100 characters with "_2" keep their first 98. The
      // unnumbered candidate is not cut, so the base must already fit, as names from
      // safe_dataset_name do.
      if (candidate.size() + suffix.size() > max_dataset_name_length)
        candidate.resize(max_dataset_name_length - suffix.size());
      candidate.append(suffix);
    }
    std::string stem = coordinate_stem(candidate);
    // Stems are compared instead of names: after "a b" has been given out, "a,b" has the same stem
    // "a_b" and becomes "a,b_2".
    if (given_stems_.contains(stem)) continue;
    auto existing = existing_by_stem_.find(stem);
    if (existing != existing_by_stem_.end() && existing->second != candidate) continue;
    given_stems_.insert(std::move(stem));
    // Numbers passed over need no second look, because given stems are never released and the
    // existing ones do not change after construction.
    next_number_.insert_or_assign(std::string(base), number + 1);
    return candidate;
  }
}

}  // namespace molsite
