// File stems of a molecule: its viewer page, its coordinate file and its notes file are named
// after its data-set name, with the characters that would upset a link or a file name replaced.
#include "site/molecule_table.hpp"

#include "common/text.hpp"

namespace molsite {

namespace {

// Longest page stem kept; a name with many "+" grows by three characters per "+".
constexpr std::size_t page_stem_width = 240;

// Characters that would end a link's address or the viewer's script string, start a fragment or
// a query, escape a character, or lead out of the page folder.
bool breaks_a_name(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 0x20 || u == 0x7f) return true;  // control characters, NUL included
  switch (c) {
    case '/':
    case '\\':
    case '"':
    case '\'':
    case '#':
    case '?':
    case '%':
    case '<':
    case '>':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string make_page_stem(std::string_view dataset_name, bool* was_cut) {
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
      default:
        stem += breaks_a_name(c) ? '_' : c;
    }
  }
  if (was_cut != nullptr) *was_cut = stem.size() > page_stem_width;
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
