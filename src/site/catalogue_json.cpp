// Writes the catalogue as JSON.
#include "site/catalogue_json.hpp"

#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>

#include "common/web_text.hpp"
#include "geometry/elements.hpp"
#include "site/catalogue_text.hpp"
#include "site/collection_block.hpp"
#include "site/properties_text.hpp"

namespace molsite {

namespace {

// Numbers as the JSON catalogue writes them, rounded to what they mean: masses to 0.001 u (the
// standard atomic weights carry at most five figures) and monoisotopic ones to 1e-6 u (as mass
// spectra are read), distances to 1e-4 Å (the coordinate files give 1e-5 Å), moments and
// rotational constants to six figures, shares to three decimals.
void append_count(std::string& out, int n) {
  char buffer[16];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, n).ptr);
}

void append_contact(std::string& out, const std::optional<Contact>& pair, bool bond) {
  if (!pair) {
    out += "null";
    return;
  }
  out += "{\"atoms\": [";
  append_count(out, pair->first);
  out += ", ";
  append_count(out, pair->second);
  out.append("], \"elements\": [\"").append(element_symbol(pair->first_element)).append("\", \"");
  out.append(element_symbol(pair->second_element)).append("\"], \"distance_angstrom\": ");
  append_rounded(out, pair->distance, 4);
  if (bond) {
    out += ", \"covalent_radii_angstrom\": ";
    append_rounded(out, covalent_radii_sum(*pair), 2);
    out += ", \"share_of_covalent_radii\": ";
    append_rounded(out, covalent_share(*pair), 3);
  }
  out += '}';
}

void append_numbers(std::string& out, const std::array<double, 3>& values, int count) {
  out += '[';
  for (int k = 0; k < count; ++k) {
    if (k > 0) out += ", ";
    append_six_figures(out, values[static_cast<std::size_t>(k)]);
  }
  out += ']';
}

// The properties' object, put together as one text (a stream's insertions would cost as much as
// the numbers). A point group's symbol is letters, digits and "∞": a JSON string as it is.
void write_properties(std::ostream& out, const std::optional<MolecularProperties>& properties) {
  if (!properties) {
    out << "null";
    return;
  }
  const MolecularProperties& p = *properties;
  std::string text;
  text.reserve(800);
  text.append("{\"point_group\": \"").append(p.point_group).append("\", \"point_group_ascii\": \"");
  text.append(ascii_point_group(p.point_group)).append("\", \"symmetry_tolerance_angstrom\": ");
  append_six_figures(text, p.symmetry_tolerance);
  text += ", \"molecular_mass_u\": ";
  append_rounded(text, p.molecular_mass, 3);
  text += ", \"monoisotopic_mass_u\": ";
  append_rounded(text, p.monoisotopic_mass, 6);
  text += p.isotopes ? ", \"isotopes_given\": true" : ", \"isotopes_given\": false";
  text += ", \"principal_moments_u_angstrom2\": ";
  append_numbers(text, p.principal_moments, 3);
  text += ", \"rotational_constants_mhz\": ";
  append_numbers(text, p.rotational_constants.megahertz, p.rotational_constants.count);
  text += ", \"rotational_constants_per_cm\": ";
  append_numbers(text, p.rotational_constants.wavenumbers, p.rotational_constants.count);
  text += ", \"fragments\": ";
  append_count(text, p.bonding.fragments);
  text += ", \"closest_pair\": ";
  append_contact(text, p.bonding.closest_pair, false);
  text += ", \"closest_nonbonded\": ";
  append_contact(text, p.bonding.closest_nonbonded, false);
  text += ", \"tightest_bond\": ";
  append_contact(text, p.bonding.tightest_bond, true);
  text += '}';
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void write_findings(std::ostream& out, const QualityFindings& findings) {
  out << "\"findings\": [";
  for (std::size_t k = 0; k < finding_kinds; ++k) {
    const auto kind = static_cast<Finding>(k);
    out << (k > 0 ? ",\n " : "\n ") << "{\"code\": ";
    write_json_string(out, finding_name(kind).code);
    out << ", \"title\": ";
    write_json_string(out, finding_name(kind).heading);
    if (kind == Finding::close_atoms) out << ", \"below_angstrom\": " << six_figures(close_atoms_below);
    if (kind == Finding::short_bond)
      out << ", \"below_share_of_covalent_radii\": " << six_figures(short_bond_below);
    if (kind == Finding::fragments) out << ", \"looked_for\": " << (findings.complexes ? "false" : "true");
    out << ", \"molecules\": [";
    std::string_view separator;
    for (int i : findings.of(kind)) {
      out << separator << i;
      separator = ", ";
    }
    out << "]}";
  }
  out << "\n], \"molecules_without_finding\": " << findings.without_finding;
}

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
  out << "], \"dataset_missing\": " << (summary.dataset_missing ? "true" : "false") << ", \"properties\": ";
  write_properties(out, summary.properties);
  out << '}';
}

}  // namespace

void write_catalogue_json(std::ostream& out, const SiteList& site, std::span<const MoleculeSummary> summaries,
                          const QualityFindings& findings, std::string_view version) {
  out << '{';
  write_collection_member(out, site);
  out << "\"list\": ";
  write_json_string(out, site.list_name);
  out << ", \"molsite_version\": ";
  write_json_string(out, version);
  // Where the properties' masses come from (see geometry/elements.hpp).
  out << ",\n\"masses\": {\"molecular_mass\": \"the standard atomic weights of IUPAC (CIAAW 2021, abridged "
         "values; conventional values where a weight is an interval), or the mass a data set gives an "
         "atom\", \"monoisotopic_mass\": \"each atom as its element's most abundant isotope (NIST, Atomic "
         "Mass Evaluation), or as the isotope a data set gives it; moments of inertia and rotational "
         "constants are those of these masses\"},\n";
  write_findings(out, findings);
  out << ",\n\"molecules\": [";
  for (int i = 1; i <= site.table.count(); ++i) {
    out << (i == 1 ? "\n" : ",\n");
    write_molecule(out, site.table.slot(i), i, summaries[static_cast<std::size_t>(i - 1)]);
  }
  out << "\n]}\n";
}

}  // namespace molsite
