// Writes the catalogue page: a head with the page's Content-Security-Policy, the links to the index
// page and the JSON catalogue, the filter box, an empty table that the page's script draws, the
// molecules as data for it, and the script. Every text of the list goes in as text: the species,
// formulas and references as their plain text, names of data sets and files escaped; nothing of
// the list is ever markup, and the policy lets no script run but the page's own.
#include "site/catalogue_page.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "browser_files.hpp"
#include "common/base64.hpp"
#include "common/sha256.hpp"
#include "common/web_text.hpp"
#include "site/catalogue_text.hpp"
#include "site/collection_block.hpp"
#include "site/properties_text.hpp"

namespace molsite {

namespace {

// The page's style and script: viewer/catalogue.css and viewer/catalogue.js, embedded at build
// time.
constexpr std::string_view page_style = browser_files::catalogue_css;
constexpr std::string_view page_script = browser_files::catalogue_js;

// Whether `text` holds `part` ("</script", in lower case, its first character one without case)
// in any case. Each place is first looked at for that first character alone, so that the search
// of a script of tens of kilobytes stays within a compiler's steps of constant evaluation.
constexpr bool holds_in_any_case(std::string_view text, std::string_view part) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t k = 0; k + part.size() <= text.size(); ++k) {
    if (text[k] != part[0]) continue;
    std::size_t n = 1;
    while (n < part.size() && lower(text[k + n]) == part[n])
      ++n;
    if (n == part.size()) return true;
  }
  return false;
}
// In the page, "</style" or "</script" would end the element early, and a "<!--" in a script
// can keep the HTML parser from ending it where it should.
static_assert(!holds_in_any_case(page_style, "</style"), "the catalogue's style would end its element early");
static_assert(!holds_in_any_case(page_script, "</script") && !holds_in_any_case(page_script, "<!--"),
              "the catalogue's script would not end where its element ends");

// What the catalogue knows of one molecule, with its texts of the list as plain text.
struct CatalogueRow {
  const Molecule& molecule;
  const MoleculeSummary& summary;
  std::string species;
  std::string formula;
  std::string hill;  // the geometry's formula in Hill order; empty without atoms
};

// The Hill formula by which the Formula column sorts a row, when it is not the geometry's: the
// reading of the list's formula that gives the geometry's atoms is the geometry's own, so null;
// otherwise its first reading, or "" when it is free text. The script shows the geometry's
// formula beside the list's exactly when this is not null and the geometry has atoms.
void write_formula_hill(std::ostream& out, const CatalogueRow& row) {
  const std::vector<ElementCounts> readings = formula_readings(row.formula);
  const bool matches = std::find(readings.begin(), readings.end(), row.summary.elements) != readings.end();
  const std::string hill = matches ? row.hill : readings.empty() ? std::string() : hill_formula(readings[0]);
  if (hill == row.hill)
    out << "null";
  else
    write_json_string(out, hill);
}

void write_references(std::ostream& out, const CatalogueRow& row) {
  out << '[';
  std::string_view separator;
  for (const std::string& text : reference_texts(row.molecule)) {
    out << separator;
    write_json_string(out, text);
    separator = ",";
  }
  out << ']';
}

// The code of a data set that is missing or cannot be read, among the codes of the faults.
constexpr std::string_view dataset_missing_code = "dataset_missing";

void write_faults(std::ostream& out, const CatalogueRow& row) {
  out << '[';
  std::string_view separator;
  if (row.summary.dataset_missing) {
    write_json_string(out, dataset_missing_code);
    separator = ",";
  }
  for (const std::string& code : row.summary.faults) {
    out << separator;
    write_json_string(out, code);
    separator = ",";
  }
  out << ']';
}

std::string page_address(const Molecule& molecule) {
  return url_escaped(molecule.page_stem, kept_in_link_name);
}

std::string coordinate_address(const Molecule& molecule) {
  return url_escaped(coordinate_stem(molecule.page_stem), kept_in_link_name);
}

// One field of a row of the page's data: its name, by which the script's columns find it, and
// how its value is written (JSON). A new column of the catalogue is a field here and a column of
// the script.
struct RowField {
  std::string_view name;
  void (*write)(std::ostream& out, const CatalogueRow& row);
};

constexpr RowField row_fields[] = {
    {"species", [](std::ostream& out, const CatalogueRow& row) { write_json_string(out, row.species); }},
    {"formula", [](std::ostream& out, const CatalogueRow& row) { write_json_string(out, row.formula); }},
    {"hill", [](std::ostream& out, const CatalogueRow& row) { write_json_string(out, row.hill); }},
    {"formula_hill", write_formula_hill},
    {"references", write_references},
    {"faults", write_faults},
    // The data-set name, which the filter searches; null when it is the species.
    {"dataset",
     [](std::ostream& out, const CatalogueRow& row) {
       if (row.molecule.dataset_name == row.species)
         out << "null";
       else
         write_json_string(out, row.molecule.dataset_name);
     }},
    // The stem of the viewer page in data_molecules/ as an address ("Water%20dimer" for
    // "Water dimer_jmol.html"), and that of the coordinate file and thumbnail, null when the same.
    {"page",
     [](std::ostream& out, const CatalogueRow& row) { write_json_string(out, page_address(row.molecule)); }},
    {"file",
     [](std::ostream& out, const CatalogueRow& row) {
       const std::string file = coordinate_address(row.molecule);
       if (file == page_address(row.molecule))
         out << "null";
       else
         write_json_string(out, file);
     }},
    {"thumbnail", [](std::ostream& out, const CatalogueRow& row) { out << (row.summary.thumbnail ? 1 : 0); }},
    // The properties of a geometry without fault, null without: the point group's symbol, the
    // molecular mass (u, 0.001) and the rotational constants A, B, C (MHz, six figures; B alone
    // for a linear molecule, none for one atom).
    {"group",
     [](std::ostream& out, const CatalogueRow& row) {
       if (row.summary.properties)
         write_json_string(out, row.summary.properties->point_group);
       else
         out << "null";
     }},
    {"mass",
     [](std::ostream& out, const CatalogueRow& row) {
       if (!row.summary.properties) {
         out << "null";
         return;
       }
       std::string mass;
       append_rounded(mass, row.summary.properties->molecular_mass, 3);
       out << mass;
     }},
    {"rotation",
     [](std::ostream& out, const CatalogueRow& row) {
       if (!row.summary.properties) {
         out << "null";
         return;
       }
       const RotationalConstants& constants = row.summary.properties->rotational_constants;
       std::string text = "[";
       for (int k = 0; k < constants.count; ++k) {
         if (k > 0) text += ',';
         append_six_figures(text, constants.megahertz[static_cast<std::size_t>(k)]);
       }
       text += ']';
       out << text;
     }},
};

// The molecules as data for the page's script: the names of the fields, one array of values a
// molecule, and the words of the fault codes that occur.
//   {"fields": ["species", ...], "rows": [
//   ["Water", "H2O", "H2O", null, [], [], null, "Water", null, 1, "C2v", 18.015, [822483,437590,285626]],
//   ...], "faults": {"dataset_missing": "data set missing", ...}}
void write_rows_data(std::ostream& out, const SiteList& site, std::span<const MoleculeSummary> summaries) {
  out << "{\"fields\": [";
  std::string_view separator;
  for (const RowField& field : row_fields) {
    out << separator;
    write_json_string(out, field.name);
    separator = ", ";
  }
  out << "], \"rows\": [";
  std::vector<std::string_view> codes;
  for (int i = 1; i <= site.table.count(); ++i) {
    const Molecule& molecule = site.table.slot(i);
    const MoleculeSummary& summary = summaries[static_cast<std::size_t>(i - 1)];
    const CatalogueRow row{molecule, summary, plain_text(molecule.species_line), plain_text(molecule.formula),
                           hill_formula(summary.elements)};
    out << (i == 1 ? "\n[" : ",\n[");
    separator = {};
    for (const RowField& field : row_fields) {
      out << separator;
      field.write(out, row);
      separator = ",";
    }
    out << ']';
    if (summary.dataset_missing && std::find(codes.begin(), codes.end(), dataset_missing_code) == codes.end())
      codes.push_back(dataset_missing_code);
    for (const std::string& code : summary.faults)
      if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  out << "\n], \"faults\": {";
  separator = {};
  for (std::string_view code : codes) {
    out << separator;
    write_json_string(out, code);
    out << ": ";
    write_json_string(
        out, code == dataset_missing_code ? std::string_view("data set missing") : fault_words(code));
    separator = ", ";
  }
  out << "}}";
}

// Writes JSON text as the content of a script element: every "<" (which JSON holds only inside
// strings) as the escape \u003c, so that no text ends the element or opens a comment in it.
// Passes JSON on to `out` with every "<" as "\u003c", the same character to the JSON reader, so
// that no text in it can end the script element that holds it ("</script>") or open a comment
// there. The rows of a long list run to megabytes: they go through, never held whole.
class ScriptDataBuffer : public std::streambuf {
 public:
  explicit ScriptDataBuffer(std::ostream& out) : out_(out) {
    setp(room_.data(), room_.data() + room_.size());
  }
  ScriptDataBuffer(const ScriptDataBuffer&) = delete;
  ScriptDataBuffer& operator=(const ScriptDataBuffer&) = delete;
  ~ScriptDataBuffer() override { pass_on(); }

 protected:
  int_type overflow(int_type c) override {
    pass_on();
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }
  int sync() override {
    pass_on();
    return 0;
  }

 private:
  void pass_on() {
    std::string_view json(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    for (std::size_t at = json.find('<'); at != std::string_view::npos; at = json.find('<')) {
      out_.write(json.data(), static_cast<std::streamsize>(at)).write("\\u003c", 6);
      json.remove_prefix(at + 1);
    }
    out_.write(json.data(), static_cast<std::streamsize>(json.size()));
    setp(room_.data(), room_.data() + room_.size());
  }

  std::ostream& out_;
  std::array<char, 16384> room_{};
};

// The page's Content-Security-Policy: nothing may load or run but the page's own script and
// style (named by their SHA-256, so that no other inline script or style, no event handler in
// markup and no javascript: address runs) and images of the site.
std::string content_security_policy() {
  const auto source = [](std::string_view text) {
    return "'sha256-" + base64(digest_bytes(sha256(text))) + "'";
  };
  return "default-src 'none'; script-src " + source(page_script) + "; style-src " + source(page_style) +
         "; img-src 'self'; base-uri 'none'; form-action 'none'";
}

}  // namespace

void write_catalogue_page(std::ostream& out, const SiteList& site,
                          std::span<const MoleculeSummary> summaries) {
  const int count = site.table.count();
  write_page_opening(out, content_security_policy(), page_style, site.list_name, "catalogue");
  write_file_link(out, index_page_name(site.list_name), "Index page");
  out << " &middot; ";
  write_file_link(out, catalogue_data_name(site.list_name), "The catalogue as JSON");
  out << " &middot; ";
  write_file_link(out, quality_report_name(site.list_name), "Quality report");
  out << "</p>\n";
  // What describes the collection as a whole (with collection.toml) goes here, above the list.
  write_collection_block(out, site);
  out << "<p id=\"filter\"><label for=\"q\">Filter:</label> <input id=\"q\" type=\"search\" "
         "autocomplete=\"off\" placeholder=\"species, formula, point group, data set, reference or state\">"
         " <span id=\"count\" role=\"status\">"
      << count << " of " << count
      << "</span></p>\n"
         "<noscript><p>The list of this catalogue is drawn by the page's script; without it, find the "
         "molecules on the index page or in the JSON catalogue.</p></noscript>\n"
         "<div id=\"molecules\" role=\"table\" aria-label=\"Molecules\" aria-rowcount=\""
      << count + 1
      << "\">\n<div id=\"top\" role=\"rowgroup\"><div id=\"heads\" role=\"row\" "
         "aria-rowindex=\"1\"></div></div>\n"
         "<div id=\"rows\" role=\"rowgroup\"></div>\n</div>\n"
         "<script type=\"application/json\" id=\"catalogue-data\">";
  {
    ScriptDataBuffer script_data(out);
    std::ostream data(&script_data);
    write_rows_data(data, site, summaries);
    data.flush();
  }
  out << "</script>\n<script>" << page_script << "</script>\n</body>\n</html>\n";
}

}  // namespace molsite
