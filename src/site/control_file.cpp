// Reading the control file into the index page's head, the viewer pages' head and the molecule
// table, with the fixed cuts of its fields and the leaving out of transition states; the lines of
// the records that are likely mistakes are named on the way.
#include "site/control_file.hpp"

#include <string>

#include "common/line_reader.hpp"
#include "common/text.hpp"

namespace molsite {

namespace {

constexpr std::string_view separator = "++++";
constexpr int max_index_head_lines = 1000;  // the separator must come within these lines
constexpr int max_page_head_lines = 100;
constexpr int max_records_read = 100000;  // kept or left out
constexpr std::size_t index_head_width = 240;
constexpr std::size_t page_head_width = 180;
constexpr std::size_t name_width = 120;         // formula and data-set name
constexpr std::size_t long_name_width = 1000;   // enough of a name line to tell that it was cut
constexpr std::size_t record_line_width = 340;  // reference and species lines
constexpr int max_reference_lines = 4;

bool read(std::istream& in, std::string& line, std::size_t width) {
  return read_line(in, line, width) == LineRead::ok;
}

// The lines of the molecule records, counted, and watched for the lines that put the records
// after them out of step.
class RecordLines {
 public:
  RecordLines(std::istream& in, int lines_before, std::vector<RecordWarning>* warnings)
      : in_(in), line_number_(lines_before), warnings_(warnings) {}

  bool read(std::string& line, std::size_t width) {
    if (!molsite::read(in_, line, width)) return false;
    ++line_number_;
    if (warnings_ != nullptr) watch(line);
    return true;
  }

 private:
  void watch(std::string_view line) {
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      // Blank lines at the end of the file are harmless: one is named once a line follows it.
      blank_lines_.push_back(line_number_);
      return;
    }
    for (int blank : blank_lines_)
      warnings_->push_back({RecordWarning::Kind::blank_line, blank, {}});
    blank_lines_.clear();
    if (line.size() >= 4 && !line.starts_with("REF:") && upper_case_equal(line.substr(0, 4), "REF:"))
      warnings_->push_back(
          {RecordWarning::Kind::reference_case, line_number_, std::string(line.substr(0, 4))});
  }

  static bool upper_case_equal(std::string_view text, std::string_view upper) {
    for (std::size_t k = 0; k < text.size(); ++k)
      if ((text[k] >= 'a' && text[k] <= 'z' ? text[k] - 'a' + 'A' : text[k]) != upper[k]) return false;
    return true;
  }

  std::istream& in_;
  int line_number_;
  std::vector<RecordWarning>* warnings_;
  std::vector<int> blank_lines_;
};

// The name without its leading and trailing blanks.
std::string_view bare_name(std::string_view line) {
  std::string_view name = trimmed(line);
  std::size_t first = name.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : name.substr(first);
}

// Transition states are left out of ordinary lists: their names hold a word starting "TS" or
// "TRANSI" after a blank, in any case.
bool is_transition_state(std::string_view dataset_name, std::string& upper) {
  upper.assign(dataset_name);
  upper_case_line(upper, static_cast<int>(upper.size()));
  return contains(upper, " TS") || contains(upper, " TRANSI");
}

// The species line shows an arrow "->" as "--" and drops a quote that would end an attribute.
void treat_species(std::string& species) {
  std::size_t at = species.find('>');
  if (at != std::string::npos) species[at] = '-';
  at = species.find('"');
  if (at != std::string::npos) species[at] = ' ';
}

enum class Record { kept, left_out, none };

// Reads the next record into `molecule`; `none` when the file ends inside it.
Record read_record(RecordLines& control, bool transition_list, Molecule& molecule, std::string& line,
                   std::string& upper) {
  if (!control.read(line, name_width)) return Record::none;
  molecule.formula = trimmed(line);
  if (!control.read(line, long_name_width)) return Record::none;
  molecule.name_cut = trimmed(line).size() > name_width;
  molecule.dataset_name = bare_name(cut(line, name_width));
  bool left_out = !transition_list && is_transition_state(molecule.dataset_name, upper);

  for (std::string& reference : molecule.reference_lines)
    reference.clear();
  // Up to four "REF:" lines, then the species line. After four references nothing more is
  // read for the record: the fourth reference line also serves as its species line.
  for (int l = 0; l < max_reference_lines; ++l) {
    if (!control.read(line, record_line_width)) return Record::none;
    if (!line.starts_with("REF:")) break;
    if (!left_out)
      molecule.reference_lines[static_cast<std::size_t>(l)] = trimmed(std::string_view(line).substr(4));
  }
  if (left_out) return Record::left_out;
  molecule.species_line = trimmed(line);
  treat_species(line);
  molecule.species = trimmed(line);
  return Record::kept;
}

}  // namespace

ControlFileStatus read_control_file(std::istream& control, SiteList& site,
                                    std::vector<RecordWarning>* warnings) {
  std::string line;
  int lines_read = 0;

  // Index head: up to the separator line, which must come within the first 1000 lines.
  site.index_head_lines.clear();
  int n = 1;
  for (; n <= max_index_head_lines; ++n) {
    if (!read(control, line, index_head_width)) break;
    ++lines_read;
    if (contains(line, separator)) break;
    site.index_head_lines.emplace_back(trimmed(line));
  }
  if (n == 1) return ControlFileStatus::no_lines;
  if (n > max_index_head_lines) return ControlFileStatus::no_separator;

  // Page head: up to the next separator line, or 100 lines. Lines beyond the end of the file
  // read as blank.
  site.page_head_lines.clear();
  for (int j = 1; j <= max_page_head_lines; ++j) {
    if (read(control, line, page_head_width))
      ++lines_read;
    else
      line.clear();
    if (contains(line, separator)) break;
    site.page_head_lines.emplace_back(trimmed(line));
  }

  // Molecule records, to the end of the file.
  std::vector<Molecule>& molecules = site.table.molecules;
  molecules.clear();
  molecules.reserve(max_molecules);  // room that a short list never touches costs nothing
  Molecule molecule;
  std::string upper;
  RecordLines record_lines(control, lines_read, warnings);
  for (int records = 0; records < max_records_read; ++records) {
    Record record = read_record(record_lines, site.transition_list, molecule, line, upper);
    if (record == Record::none) break;
    if (record == Record::left_out) continue;
    if (static_cast<int>(molecules.size()) == max_molecules) return ControlFileStatus::too_many_molecules;
    molecule.page_stem = make_page_stem(molecule.dataset_name, &molecule.page_stem_cut);
    molecules.push_back(std::move(molecule));  // every field is set anew by the next record
  }
  return ControlFileStatus::ok;
}

std::string warning_text(const RecordWarning& warning) {
  const std::string where = "line " + std::to_string(warning.line) + " of 'files.txt'";
  const std::string_view effect = "the records after it may be out of step";
  switch (warning.kind) {
    case RecordWarning::Kind::blank_line:
      return where + " is blank, inside the molecule records; " + std::string(effect);
    case RecordWarning::Kind::reference_case:
      return where + " begins with '" + warning.start +
             "' rather than 'REF:', so it is not read as a reference; " + std::string(effect);
  }
  return where;
}

std::string_view fault_text(ControlFileStatus status) {
  switch (status) {
    case ControlFileStatus::ok:
      break;
    case ControlFileStatus::no_lines:
      return " File contains no lines!";
    case ControlFileStatus::no_separator:
      return " No lines containing '++++' found";
    case ControlFileStatus::too_many_molecules:
      return " Too many molecules: at most 9989 are allowed";
  }
  return {};
}

}  // namespace molsite
