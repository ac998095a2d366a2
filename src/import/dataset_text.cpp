// The data set and molecule-list texts of imported structures.
#include "import/dataset_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iomanip>

#include "geometry/elements.hpp"

namespace molsite {

namespace {

constexpr double largest_coordinate = 99999.99999;  // what 12 columns with 5 decimals hold
constexpr double smallest_coordinate = 1e-10;       // below this a coordinate is written as 0
constexpr std::size_t species_width = 340;
constexpr std::string_view separator = "++++";
constexpr int max_index_head_lines = 1000;
constexpr int max_page_head_lines = 100;
constexpr int max_reference_lines = 4;
constexpr std::size_t name_width = 120;

// The element field of an atom: symbol, or symbol and mass number for an isotope.
std::string element_field(const ImportedAtom& atom) {
  if (atom.atomic_number == 0) return "X";
  if (atom.atomic_number == 1 && atom.mass_number == 2) return "D";
  if (atom.atomic_number == 1 && atom.mass_number == 3) return "T";
  std::string field(element_symbol(atom.atomic_number));
  if (atom.mass_number > 0) field.append(std::to_string(atom.mass_number));
  return field;
}

// A line of a data set: a first character "*" would make it a comment.
std::string dataset_line(std::string_view text) {
  // one_line strips leading blanks, so a text such as "  *x" arrives as "*x" and needs the guard
  // as well.
  std::string line = one_line(text, max_dataset_line);
  if (!line.starts_with('*')) return line;
  std::string guarded(" ");
  return guarded.append(line);
}

bool is_continuation_byte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The character reference that shows the character as itself in HTML, or nothing when it needs
// none.
std::string_view character_reference(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    default:
      return {};
  }
}

// A title as one line of HTML that shows it as written, after `prefix`: "&", "<", ">" and
// double quotes as character references, cut to `width` bytes in all without splitting a
// reference or a UTF-8 character.
std::string html_line(std::string_view prefix, std::string_view title, std::size_t width) {
  std::string line = one_line(title, std::string::npos);
  std::string html(prefix);
  std::size_t at = 0;
  while (at < line.size()) {
    std::size_t next = at + 1;  // past the whole UTF-8 character
    while (next < line.size() && is_continuation_byte(line[next]))
      ++next;
    std::string_view piece = character_reference(line[at]);
    if (piece.empty()) piece = std::string_view(line).substr(at, next - at);
    if (html.size() + piece.size() > width) break;
    html.append(piece);
    at = next;
  }
  html.erase(html.find_last_not_of(' ') + 1);
  return html;
}

// Length of the longest start of `text` of at most `width` bytes that ends between UTF-8
// characters.
std::size_t utf8_cut(std::string_view text, std::size_t width) {
  if (text.size() <= width) return text.size();
  std::size_t end = width;
  // text[end] is the first byte left out. If it continues a character, the cut would split that
  // character, so the end moves back to the character's first byte: "aé" has 3 bytes, and a width
  // of 2 gives 1.
  while (end > 0 && is_continuation_byte(text[end]))
    --end;
  return end;
}

// The lines of a text one after the other, without their line ends, and where the next begins.
class ListLines {
 public:
  explicit ListLines(std::string_view text) : text_(text) {}

  // Returns false at the end of the text and then leaves the line as it was. A final line without
  // a line end still counts, while a line end at the very end opens no further empty line.
  bool next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    std::size_t end = std::min(text_.find('\n', at_), text_.size());
    line = text_.substr(at_, end - at_);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Kept within the text, so that position() can be passed to substr, which throws for a start
    // beyond the end.
    at_ = std::min(end + 1, text_.size());
    return true;
  }
  std::size_t position() const { return at_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::string> unusable_structure(const ImportedStructure& structure) {
  bool any_real = false;
  for (const ImportedAtom& atom : structure.atoms)
    any_real = any_real || atom.atomic_number != 0;
  if (!any_real) return "has no atoms";
  // A single atom needs no coordinates; more atoms without them would all stand at one place.
  if (structure.dimension == 0 && structure.atoms.size() > 1)
    return "has no coordinates (a line notation such as SMILES gives none)";
  for (std::size_t i = 0; i < structure.atoms.size(); ++i) {
    const ImportedAtom& atom = structure.atoms[i];
    std::string which = "atom " + std::to_string(i + 1);
    if (atom.atomic_number < 0 || atom.atomic_number > last_real_element)
      return which + " is element " + std::to_string(atom.atomic_number) +
             "; molsite knows the elements up to " + std::to_string(last_real_element) + " (" +
             std::string(element_symbol(last_real_element)) + ")";
    for (double value : {atom.x, atom.y, atom.z}) {
      if (std::isnan(value)) return which + " has a coordinate that is not a number (NaN)";
      if (std::isinf(value)) return which + " has an infinite coordinate";
      if (std::fabs(value) > largest_coordinate)
        return which + " lies beyond 99999.99999 Angstrom, more than molsite's coordinate file holds";
    }
  }
  return std::nullopt;
}

std::vector<int> store_element_numbers(const ImportedStructure& structure) {
  std::vector<int> numbers;
  numbers.reserve(structure.atoms.size());
  for (const ImportedAtom& atom : structure.atoms)
    numbers.push_back(atom.atomic_number == 0 ? dummy_atom : atom.atomic_number);
  return numbers;
}

std::string one_line(std::string_view text, std::size_t width) {
  std::string line;
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    line.push_back(u < 0x20 || u == 0x7F ? ' ' : c);
  }
  // A text of blanks and control characters alone ends here, so the trimming below always finds a
  // character to keep.
  std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  line.erase(0, first);
  line.erase(line.find_last_not_of(' ') + 1);
  // Trimming first keeps leading blanks from using up the width. The cut may end just after a
  // blank, hence the second trim below.
  line.resize(utf8_cut(line, width));
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// Without a precision, to_chars writes the fewest digits that read back as the same double, and
// the fixed format rules out an exponent. A whole number comes out without a point, so 2 is
// completed to "2.0".
std::string coordinate_text(double value) {
  if (std::fabs(value) < smallest_coordinate) return "0.0";
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  std::string text = error == std::errc{} ? std::string(buffer, end) : std::to_string(value);
  if (text.find('.') == std::string::npos) text.append(".0");
  return text;
}

void write_dataset(std::ostream& out, const ImportedStructure& structure, std::string_view keywords,
                   std::string_view title, std::string_view second_title) {
  // molsite lists the first title line on the viewer page as HTML, the second as text.
  std::string shown_title = one_line(title, std::string::npos);
  out << dataset_line(keywords) << '\n'
      << html_line(shown_title.starts_with('*') ? " " : "", shown_title, max_dataset_line) << '\n'
      << dataset_line(second_title) << '\n';
  for (const ImportedAtom& atom : structure.atoms) {
    out << std::left << std::setw(4) << element_field(atom) << std::right;
    for (double value : {atom.x, atom.y, atom.z})
      out << "  " << std::setw(14) << coordinate_text(value) << "  1";  // never glued to a flag
    out << '\n';
  }
  out << '\n';
}

std::string species_text(std::string_view title) {
  std::string line = one_line(title, std::string::npos);
  return html_line(line.starts_with("REF:") ? " " : "", line, species_width);
}

std::string_view default_list_head() {
  return "<meta charset=\"utf-8\">\n"
         "<H2>Molecules</H2>\n"
         "<P>Find a molecule by name or formula in the <a "
         "href=\"molecules_catalogue.html\">catalogue</a>.</P>\n"
         "<font face=\"Courier New\"><LEFT><TABLE BORDER=0><TR><TD>\n"
         "++++\n"
         "<style>body { font-family: Arial, Helvetica, sans-serif; }</style>\n"
         "++++\n";
}

std::string list_formula(std::string_view formula) {
  if (formula.size() <= name_width) return std::string(formula);
  // Leaves room for the three dots: 117 bytes and "..." make exactly 120.
  std::string cut(formula.substr(0, name_width - 3));
  return cut.append("...");
}

// Writes the lines in the order read_listed_records reads them, without references. No argument
// may contain a line end, as it would shift every record after it.
void write_list_record(std::ostream& out, std::string_view formula, std::string_view dataset_name,
                       std::string_view species) {
  out << formula << '\n' << dataset_name << '\n' << species << '\n';
}

// Skips two heads, each ended by a line that contains "++++", then collects the names of the
// complete records. A missing separator, or one not found within its line limit, gives nothing.
std::optional<ListedRecords> read_listed_records(std::string_view list) {
  ListLines lines(list);
  std::string_view line;
  bool index_head_ended = false;
  for (int n = 1; n <= max_index_head_lines && lines.next(line); ++n) {
    if (line.find(separator) != std::string_view::npos) {
      if (n == 1) return std::nullopt;
      index_head_ended = true;
      break;
    }
  }
  if (!index_head_ended) return std::nullopt;
  bool page_head_ended = false;
  for (int n = 1; n <= max_page_head_lines && lines.next(line); ++n) {
    if (line.find(separator) != std::string_view::npos) {
      page_head_ended = true;
      break;
    }
  }
  if (!page_head_ended) return std::nullopt;
  ListedRecords records;
  // Set before the first record, so a list without records ends right after its heads.
  records.end = lines.position();
  std::string_view name;
  while (lines.next(line) && lines.next(name)) {
    bool complete = false;
    // After the name come reference lines and one closing line, at most four in all. The first
    // line without "REF:" closes the record; a fourth line closes it whatever it starts with.
    for (int l = 1; l <= max_reference_lines; ++l) {
      complete = lines.next(line);
      if (!complete || !line.starts_with("REF:")) break;
    }
    // A record cut short adds no name and leaves records.end behind the last complete one.
    if (!complete) break;
    name = name.substr(0, name_width);
    name = name.substr(0, name.find_last_not_of(' ') + 1);
    // A blank name is already empty here, and find_first_not_of would return npos for it; the size
    // test keeps that out of remove_prefix. A single remaining character cannot be a blank.
    if (name.size() >= 2) name.remove_prefix(name.find_first_not_of(' '));
    records.names.emplace_back(name);
    records.end = lines.position();
  }
  // Text other than white space after the last complete record means that another was begun, for
  // example a formula and a name without a closing line. A single blank line at the end does not
  // count.
  records.ends_inside_record =
      list.substr(records.end).find_first_not_of(" \t\r\n") != std::string_view::npos;
  return records;
}

}  // namespace molsite
