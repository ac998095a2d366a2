// Finds what the quality report lists and writes its page: a head with the page's
// Content-Security-Policy, the links to the index page, the catalogue and the JSON catalogue, a
// summary of the findings with links to their tables, and a table per kind of finding.
#include "site/quality_report.hpp"

#include <optional>
#include <string>

#include "browser_files.hpp"
#include "common/base64.hpp"
#include "common/sha256.hpp"
#include "common/web_text.hpp"
#include "geometry/formula.hpp"
#include "site/catalogue_text.hpp"
#include "site/properties_text.hpp"

namespace molsite {

namespace {

// The page's style: viewer/report.css, embedded at build time.
constexpr std::string_view page_style = browser_files::report_css;

constexpr std::array<FindingName, finding_kinds> finding_names = {{
    {"geometry_fault", "Geometry faults"},
    {"dataset_missing", "Data sets missing or unreadable"},
    {"formula_mismatch", "Formulas that do not match their geometry"},
    {"close_atoms", "Atoms closer than 0.5 \u00C5"},
    {"short_bond", "Bonds far shorter than usual"},
    {"fragments", "Molecules in more than one fragment"},
}};
static_assert(static_cast<std::size_t>(Finding::fragments) + 1 == finding_kinds);

bool has(const MoleculeSummary& summary, Finding kind, bool complexes) {
  const std::optional<MolecularProperties>& p = summary.properties;
  switch (kind) {
    case Finding::geometry_fault:
      return !summary.faults.empty();
    case Finding::dataset_missing:
      return summary.dataset_missing;
    case Finding::formula_mismatch:
      return summary.formula_differs;
    case Finding::close_atoms:
      return p && p->bonding.closest_pair && p->bonding.closest_pair->distance < close_atoms_below;
    case Finding::short_bond:
      return p && p->bonding.tightest_bond && covalent_share(*p->bonding.tightest_bond) < short_bond_below;
    case Finding::fragments:
      return !complexes && p && p->bonding.fragments > 1;
  }
  return false;
}

// ---- The page -------------------------------------------------------------------------------

// The name a row gives its molecule: the species as plain text, or the data-set name where
// that leaves none.
std::string molecule_name(const Molecule& molecule) {
  std::string name = plain_text(molecule.species_line);
  return name.empty() ? molecule.dataset_name : name;
}

void write_cell(std::ostream& out, std::string_view text) {
  out << "<td>";
  write_markup_text(out, text);
  out << "</td>";
}

// The first two cells of a row: the molecule's number and its name, linked to its page.
void write_molecule_cells(std::ostream& out, const Molecule& molecule, int i) {
  out << "<tr><td class=\"number\">" << i << "</td><td>";
  write_file_link(out, viewer_page_name(molecule), molecule_name(molecule));
  out << "</td>";
}

// A pair of atoms as the report names it ("H3 and H7", or "C3–C4" for a bond).
std::string pair_text(const Contact& pair, std::string_view between) {
  return atom_label(pair.first_element, pair.first) + std::string(between) +
         atom_label(pair.second_element, pair.second);
}

// The heads of a kind's table, after "No." and "Molecule", and what a table's rule says.
struct TableForm {
  std::vector<std::string_view> heads;
  std::string_view rule;
};

TableForm table_form(Finding kind) {
  switch (kind) {
    case Finding::geometry_fault:
      return {{"Data set", "Faults"},
              "The faults of the geometry as the run reported them; no properties are "
              "read off a geometry with a fault."};
    case Finding::dataset_missing:
      return {{"Data set"}, "The molecule's page lists an empty data set."};
    case Finding::formula_mismatch:
      return {
          {"List's formula", "Geometry's formula", "Difference"},
          "The list's formula, read as a plain formula (free text is not checked), gives other atoms than "
          "the geometry has."};
    case Finding::close_atoms:
      return {{"Atoms", "Distance (\u00C5)"},
              "No two nuclei of a molecule come this close (the shortest bond, H2's, is 0.74 \u00C5): a "
              "duplicated atom or a mistyped coordinate."};
    case Finding::short_bond:
      return {
          {"Bond", "Length (\u00C5)", "Covalent radii (\u00C5)", "Share"},
          "The bond shortest against the sum of its atoms' covalent radii (Cordero et al. 2008), where it "
          "is below 0.75 of it; the triple bonds of N2 and CO come to 0.77 and 0.80."};
    case Finding::fragments:
      return {{"Fragments"},
              "Parts that no bond joins, by the bond rule of the thumbnails and the viewer (0.4 \u00C5 < d "
              "\u2264 "
              "r1 + r2 + 0.45 \u00C5): molecules apart, or a bond stretched beyond the rule."};
  }
  return {};
}

// The cells of molecule i's row in the table of `kind`, after its number and name.
void write_finding_cells(std::ostream& out, const SiteList& site, const Molecule& molecule,
                         const MoleculeSummary& summary, Finding kind) {
  switch (kind) {
    case Finding::geometry_fault: {
      write_cell(out, molecule.dataset_name);
      std::string words;
      for (const std::string& code : summary.faults)
        words.append(words.empty() ? "" : "; ").append(fault_words(code));
      write_cell(out, words);
      return;
    }
    case Finding::dataset_missing:
      write_cell(out, dataset_path(site, molecule));
      return;
    case Finding::formula_mismatch: {
      const std::vector<ElementCounts> readings = formula_readings(plain_text(molecule.formula));
      write_cell(out, plain_text(molecule.formula));
      write_cell(out, hill_formula(summary.elements));
      write_cell(out,
                 readings.empty() ? std::string() : describe_difference(readings.front(), summary.elements));
      return;
    }
    case Finding::close_atoms: {
      const Contact& pair = *summary.properties->bonding.closest_pair;
      write_cell(out, pair_text(pair, " and "));
      write_cell(out, decimal_text(pair.distance, 3));
      return;
    }
    case Finding::short_bond: {
      const Contact& bond = *summary.properties->bonding.tightest_bond;
      write_cell(out, pair_text(bond, "\u2013"));
      write_cell(out, decimal_text(bond.distance, 3));
      write_cell(out, decimal_text(covalent_radii_sum(bond), 2));
      write_cell(out, decimal_text(covalent_share(bond), 2));
      return;
    }
    case Finding::fragments:
      out << "<td class=\"number\">" << summary.properties->bonding.fragments << "</td>";
      return;
  }
}

// The count of a kind in the summary at the top ("3 with a geometry fault").
std::string count_text(Finding kind, std::size_t n) {
  const bool one = n == 1;
  const std::string count = std::to_string(n);
  switch (kind) {
    case Finding::geometry_fault:
      return count + (one ? " with a geometry fault" : " with geometry faults");
    case Finding::dataset_missing:
      return count + (one ? " whose data set is missing" : " whose data sets are missing");
    case Finding::formula_mismatch:
      return count + (one ? " whose formula does not match its geometry"
                          : " whose formulas do not match their geometry");
    case Finding::close_atoms:
      return count + " with atoms closer than 0.5 \u00C5";
    case Finding::short_bond:
      return count + (one ? " with a bond far shorter than usual" : " with bonds far shorter than usual");
    case Finding::fragments:
      return count + " in more than one fragment";
  }
  return count;
}

// The page's Content-Security-Policy: nothing may load or run; only the page's own style (named
// by its SHA-256) applies.
std::string content_security_policy() {
  return "default-src 'none'; style-src 'sha256-" + base64(digest_bytes(sha256(page_style))) +
         "'; base-uri 'none'; form-action 'none'";
}

}  // namespace

FindingName finding_name(Finding kind) {
  return finding_names[static_cast<std::size_t>(kind)];
}

QualityFindings find_quality(const SiteList& site, std::span<const MoleculeSummary> summaries) {
  QualityFindings findings;
  findings.complexes = site.interaction_list;
  for (int i = 1; i <= site.table.count(); ++i) {
    const MoleculeSummary& summary = summaries[static_cast<std::size_t>(i - 1)];
    bool any = false;
    for (std::size_t k = 0; k < finding_kinds; ++k) {
      const auto kind = static_cast<Finding>(k);
      const bool found = has(summary, kind, findings.complexes);
      if (found) findings.molecules[k].push_back(i);
      any = any || found;
    }
    if (!any) ++findings.without_finding;
  }
  return findings;
}

void write_quality_report(std::ostream& out, const SiteList& site, std::span<const MoleculeSummary> summaries,
                          const QualityFindings& findings) {
  const int count = site.table.count();
  write_page_opening(out, content_security_policy(), page_style, site.list_name, "quality report");
  write_file_link(out, index_page_name(site.list_name), "Index page");
  out << " &middot; ";
  write_file_link(out, catalogue_page_name(site.list_name), "Catalogue");
  out << " &middot; ";
  write_file_link(out, catalogue_data_name(site.list_name), "The catalogue and these findings as JSON");
  // The summary names the kinds found, each linked to its table.
  out << "</p>\n<p id=\"summary\">" << count << (count == 1 ? " molecule: " : " molecules: ")
      << findings.without_finding << " without finding";
  for (std::size_t k = 0; k < finding_kinds; ++k) {
    const auto kind = static_cast<Finding>(k);
    if (findings.of(kind).empty()) continue;
    out << ", <a href=\"#" << finding_name(kind).code << "\">" << count_text(kind, findings.of(kind).size())
        << "</a>";
  }
  out << ".</p>\n";

  for (std::size_t k = 0; k < finding_kinds; ++k) {
    const auto kind = static_cast<Finding>(k);
    const TableForm form = table_form(kind);
    out << "<section id=\"" << finding_name(kind).code << "\">\n<h2>" << finding_name(kind).heading << " ("
        << findings.of(kind).size() << ")</h2>\n<p>" << form.rule << "</p>\n";
    if (kind == Finding::fragments && findings.complexes) {
      out << "<p>Not looked for: the list is one of molecular complexes (its name contains "
             "\u201CInterm\u201D), whose molecules are made of several.</p>\n</section>\n";
      continue;
    }
    if (findings.of(kind).empty()) {
      out << "<p class=\"none\">None.</p>\n</section>\n";
      continue;
    }
    out << "<div class=\"table\"><table>\n<thead><tr><th scope=\"col\">No.</th><th "
           "scope=\"col\">Molecule</th>";
    for (std::string_view head : form.heads)
      out << "<th scope=\"col\">" << head << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (int i : findings.of(kind)) {
      const Molecule& molecule = site.table.slot(i);
      write_molecule_cells(out, molecule, i);
      write_finding_cells(out, site, molecule, summaries[static_cast<std::size_t>(i - 1)], kind);
      out << "</tr>\n";
    }
    out << "</tbody>\n</table></div>\n</section>\n";
  }
  out << "</body>\n</html>\n";
}

}  // namespace molsite
