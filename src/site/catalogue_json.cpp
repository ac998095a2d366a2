// Writes the catalogue as JSON.
#include "site/catalogue_json.hpp"

#include <cstddef>
#include <string>

#include "common/web_text.hpp"
#include "geometry/elements.hpp"
#include "site/catalogue_text.hpp"
#include "site/collection_block.hpp"

namespace molsite {

namespace {

void write_molecule(std::ostream& out, const Molecule& molecule, int i, const MoleculeSummary& summary) {
  out << "{\"number\": " << i << ", \"species\": ";
  write_json_string(out, plain_text(molecule.species_line));
  out << ", \"formula\": ";
  write_json_string(out, plain_text(molecule.formula));
  out << ", \"dataset\": ";
  write_json_string(out, molecule.dataset_name);
  out << ", \"references\": [";
  std::string_view separator;
  for (const std::string& text : reference_texts(molecule)) {
    out << separator;
    write_json_string(out, text);
    separator = ", ";
  }
  out << "], \"page\": ";
  write_json_string(out, viewer_page_name(molecule));
  out << ", \"coordinates\": ";
  write_json_string(out, coordinate_file_name(molecule));
  out << ", \"thumbnail\": ";
  if (summary.thumbnail)
    write_json_string(out, thumbnail_name(molecule));
  else
    out << "null";
  out << ", \"atoms\": " << summary.atom_count() << ", \"elements\": {";
  separator = {};
  for (int element : hill_order(summary.elements)) {
    out << separator << '"' << element_symbol(element) << "\": " << summary.elements.at(element);
    separator = ", ";
  }
  out << "}, \"hill_formula\": ";
  write_json_string(out, hill_formula(summary.elements));
  out << ", \"faults\": [";
  separator = {};
  for (const std::string& code : summary.faults) {
    out << separator << "{\"code\": ";
    write_json_string(out, code);
    out << ", \"words\": ";
    write_json_string(out, fault_words(code));
    out << '}';
    separator = ", ";
  }
  out << "], \"dataset_missing\": " << (summary.dataset_missing ? "true" : "false") << '}';
}

}  // namespace

void write_catalogue_json(std::ostream& out, const SiteList& site, std::span<const MoleculeSummary> summaries,
                          std::string_view version) {
  out << '{';
  write_collection_member(out, site);
  out << "\"list\": ";
  write_json_string(out, site.list_name);
  out << ", \"molsite_version\": ";
  write_json_string(out, version);
  out << ", \"molecules\": [";
  for (int i = 1; i <= site.table.count(); ++i) {
    out << (i == 1 ? "\n" : ",\n");
    write_molecule(out, site.table.slot(i), i, summaries[static_cast<std::size_t>(i - 1)]);
  }
  out << "\n]}\n";
}

}  // namespace molsite
