// File stems of a molecule: its viewer page, its coordinate file and its notes file are named
// after its data-set name, with the characters that would upset a link or a file name replaced.
#include "site/molecule_table.hpp"

#include "common/text.hpp"

namespace molsite {

namespace {

// Longest page stem kept; a name with many "+" grows by three characters per "+".
constexpr std::size_t page_stem_width = 240;

}  // namespace

std::string make_page_stem(std::string_view dataset_name) {
  std::string stem;
  for (char c : trimmed(dataset_name)) {
    switch (c) {
      case '+':
        stem += "plus";
        break;
      case '[':
        stem += '(';
        break;
      case ']':
        stem += ')';
        break;
      case '/':
      case '\\':
        stem += '_';
        break;  // a separator would put the page outside the output folder
      default:
        stem += c;
    }
  }
  if (stem.size() > page_stem_width) stem.resize(page_stem_width);
  return stem;
}

std::string coordinate_stem(std::string_view page_stem) {
  std::string stem(trimmed(page_stem));
  for (char& c : stem) {
    if (c == ' ' || c == ',' || c == '(' || c == ')' || c == '\'') c = '_';
  }
  return stem;
}

std::string notes_stem(std::string_view dataset_name) {
  std::string stem(trimmed(dataset_name));
  for (char& c : stem) {
    if (c == ' ') c = '_';
  }
  return stem;
}

}  // namespace molsite
