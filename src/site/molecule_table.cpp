// The names of a molecule's files: its viewer page, coordinate file, coordinate script,
// thumbnail and notes file are named after its data-set name, with the characters that would
// upset a link or a file name replaced; the folders they go in.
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
  // A cut can end the stem in a blank, which the links to the page would not have.
  if (stem.size() > page_stem_width)
    stem.resize(trimmed(std::string_view(stem).substr(0, page_stem_width)).size());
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

std::string molecule_file_name(const Molecule& molecule, MoleculeFile file) {
  switch (file) {
    case MoleculeFile::coordinates:
      break;
    case MoleculeFile::coordinate_script:
      return coordinate_stem(molecule.page_stem) + ".xyz.js";
    case MoleculeFile::thumbnail:
      return coordinate_stem(molecule.page_stem) + ".svg";
    case MoleculeFile::page:
      return molecule.page_stem + "_jmol.html";
  }
  return coordinate_stem(molecule.page_stem) + ".xyz";
}

std::string molecule_file_path(const Molecule& molecule, MoleculeFile file) {
  return std::string(page_folder) + molecule_file_name(molecule, file);
}

std::string notes_path(const Molecule& molecule) {
  return notes_stem(molecule.dataset_name) + ".txt";
}

std::string dataset_path(const SiteList& site, const Molecule& molecule) {
  return site.dataset_folder + "/" + molecule.dataset_name + ".kvi";
}

std::string index_page_name(std::string_view list_name) {
  return std::string(list_name) + ".html";
}

std::string index_page_path(std::string_view list_name) {
  return std::string(site_folder) + index_page_name(list_name);
}

std::string catalogue_page_name(std::string_view list_name) {
  return std::string(list_name) + "_catalogue.html";
}

std::string catalogue_data_name(std::string_view list_name) {
  return std::string(list_name) + ".json";
}

std::string archive_name(std::string_view list_name) {
  return std::string(list_name) + ".zip";
}

std::string quality_report_name(std::string_view list_name) {
  return std::string(list_name) + "_report.html";
}

std::string viewer_page_name(const Molecule& molecule) {
  return std::string(molecules_folder_name) + molecule_file_name(molecule, MoleculeFile::page);
}

std::string coordinate_file_name(const Molecule& molecule) {
  return std::string(molecules_folder_name) + molecule_file_name(molecule, MoleculeFile::coordinates);
}

std::string thumbnail_name(const Molecule& molecule) {
  return std::string(molecules_folder_name) + molecule_file_name(molecule, MoleculeFile::thumbnail);
}

}  // namespace molsite
