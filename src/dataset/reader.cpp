// Reads the geometry block of a data set into the geometry store, one atom per line (element and
// isotopic mass, three values with their optimisation flags, connectivity, optional label), in
// internal or Cartesian coordinates; a normally ended block is then completed and converted.
#include "dataset/reader.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/line_reader.hpp"
#include "common/text.hpp"
#include "dataset/atom_line.hpp"
#include "dataset/completion.hpp"
#include "dataset/reader_faults.hpp"
#include "dataset/text_utils.hpp"
#include "geometry/elements.hpp"
#include "geometry/geometry.hpp"

namespace molsite {
namespace {

constexpr std::size_t line_cut = 241;        // characters of a data-set line that are read
constexpr std::size_t unlabelled_cut = 120;  // characters kept once the label is taken out
constexpr std::size_t element_field_cut = 120;
constexpr int field_room = 40;     // fields whose starts are kept; later fields are ignored
constexpr int preset_fields = 10;  // the fields that are ever used; a missing one reads as 0
constexpr int quoted_field_room = 40;
constexpr int longest_label = 38;
constexpr int fixed_label_length = 27;
constexpr double deuterium_mass = 2.014;
constexpr double tritium_mass = 3.016;
constexpr double whole_number_tolerance = 1e-5;
constexpr std::string_view asterisk_line = " *                    *";
constexpr std::string_view turning_point_note = " IN DRC MONITOR POTENTIAL ENERGY TURNING POINTS";

// Words that mark a line of a protein-data-bank record file rather than an atom line.
constexpr std::array<std::string_view, 13> record_words = {"ATOM",   "HETATM", "TITLE",  "HEADER", "ANISOU",
                                                           "COMPND", "SOURCE", "KEYWDS", "HELIX",  "SHEET",
                                                           "REMARK", "USER ",  "SEQRES"};
// The record words that exempt a line from the limit on label length.
constexpr std::array<std::string_view, 11> label_exempt_words = {
    "ATOM", "HETATM", "TITLE", "HEADER", "ANISOU", "COMPND", "SOURCE", "KEYWDS", "USER ", "HELIX", "SHEET"};

template <std::size_t N>
bool contains_any(std::string_view line, const std::array<std::string_view, N>& words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return contains(line, w); });
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_capital(char c) {
  return c >= 'A' && c <= 'Z';
}

bool is_whole_number(double x) {
  return std::isfinite(x) && std::fabs(x - std::round(x)) <= whole_number_tolerance;
}

// The character at 1-based position `pos`; a line is blank beyond its end.
char char_at(std::string_view line, int pos) {
  if (pos < 1 || static_cast<std::size_t>(pos) > line.size()) return ' ';
  return line[static_cast<std::size_t>(pos) - 1];
}

// Where the fields of an atom line begin (1-based positions).
struct Fields {
  Column<int> start{field_room, 0};  // start of field k (1-based) at entry k
  int count = 0;

  // Text of field k (1..field_room): from its start to the character before the next field's
  // start, or to the line's last non-blank `last` for the last field; trailing blanks dropped.
  std::string_view text(std::string_view line, int k, int last) const {
    int from = start[k];
    int to = (k < count && k < field_room) ? start[k + 1] - 1 : last;
    to = std::min(to, static_cast<int>(line.size()));
    if (from < 1 || from > to) return {};
    return trimmed(line.substr(static_cast<std::size_t>(from) - 1, static_cast<std::size_t>(to - from + 1)));
  }

  // Value of the first number at or after the start of field k; 0 for a missing field.
  double number(std::string_view line, int k) const { return read_number(line, start[k]); }

  // Nearest integer of that number: a flag or a connectivity.
  int integer(std::string_view line, int k) const { return nearest_int_at(line, start[k]); }
};

// Where the machine can compare sixteen characters at once, an atom line is looked at sixteen
// characters at a time; elsewhere one at a time.
#if defined(__SSE2__)
constexpr std::size_t window = 16;
#endif

// What one look at an atom line as read tells: where its text ends, and whether it holds any
// of the characters that call for more work. Most atom lines hold none of them.
struct LineMarks {
  int last = 0;                   // 1-based position of the last non-blank; 0 for a blank line
  bool comma_or_tab = false;      // separates fields as a blank does
  bool open_parenthesis = false;  // may open a label
  bool equals_sign = false;       // may follow "EXTERNAL", whose file name keeps its case
};

// The marks by a look at each character in turn: the plain twin of marks_of.
LineMarks marks_one_by_one(std::string_view line) {
  LineMarks marks;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char c = line[k];
    if (c != ' ') marks.last = static_cast<int>(k + 1);
    marks.comma_or_tab = marks.comma_or_tab || c == ',' || c == '\t';
    marks.open_parenthesis = marks.open_parenthesis || c == '(';
    marks.equals_sign = marks.equals_sign || c == '=';
  }
  return marks;
}

LineMarks marks_of(std::string_view line) {
#if defined(__SSE2__)
  LineMarks marks;
  if (line.size() >= window) {
    // Sixteen characters at a time. The characters sought are gathered over the whole line and
    // told apart only at its end; for the line's end, the last sixteen that hold a non-blank
    // are kept.
    __m128i commas_or_tabs = _mm_setzero_si128();
    __m128i parentheses = _mm_setzero_si128();
    __m128i equals_signs = _mm_setzero_si128();
    std::size_t last_at = 0;
    std::uint32_t last_non_blanks = 0;  // bit j: character last_at + j is no blank
    auto look_at = [&](std::size_t at) {
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
      auto is = [chars](char c) { return _mm_cmpeq_epi8(chars, _mm_set1_epi8(c)); };
      if (const auto non_blanks = static_cast<std::uint32_t>(_mm_movemask_epi8(is(' '))) ^ 0xFFFF;
          non_blanks != 0) {
        last_at = at;
        last_non_blanks = non_blanks;
      }
      commas_or_tabs = _mm_or_si128(commas_or_tabs, _mm_or_si128(is(','), is('\t')));
      parentheses = _mm_or_si128(parentheses, is('('));
      equals_signs = _mm_or_si128(equals_signs, is('='));
    };
    std::size_t k = 0;
    for (; k + window <= line.size(); k += window)
      look_at(k);
    // The line's last sixteen characters, some of them looked at a second time.
    if (k < line.size()) look_at(line.size() - window);
    auto any = [](__m128i found) { return _mm_movemask_epi8(found) != 0; };
    marks.last = static_cast<int>(last_at + std::bit_width(last_non_blanks));
    marks.comma_or_tab = any(commas_or_tabs);
    marks.open_parenthesis = any(parentheses);
    marks.equals_sign = any(equals_signs);
    return marks;
  }
#endif
  return marks_one_by_one(line);
}

// The scans that split an atom line into its fields.

// 0-based index of the first character at or after `from` that is not a blank, or `end`.
std::size_t skip_blanks(std::string_view line, std::size_t from, std::size_t end) {
  std::size_t k = from;
  while (k < end && line[k] == ' ')
    ++k;
  return k < end ? k : end;
}

// 0-based index of the first blank or "-" at or after `from`, or `end`.
std::size_t skip_to_blank_or_minus(std::string_view line, std::size_t from, std::size_t end) {
  std::size_t k = from;
  while (k < end && line[k] != ' ' && line[k] != '-')
    ++k;
  return k < end ? k : end;
}

// 0-based index of the blank or the "-" that ends a field, searched from `from` (past the
// field's first character); `end` when the line ends first. A "-" after D or E is the sign of
// an exponent and ends nothing (1.0E-5, 1.0D-5).
std::size_t field_end(std::string_view line, std::size_t from, std::size_t end) {
  for (std::size_t k = from;; ++k) {
    k = skip_to_blank_or_minus(line, k, end);
    const bool exponent_sign = k < end && line[k] == '-' && (line[k - 1] == 'D' || line[k - 1] == 'E');
    if (!exponent_sign) return k;
  }
}

// A field that opens with a double quote (0-based `open`) holds whatever stands up to the
// closing quote, or up to 40 characters on when none comes first.
struct QuotedField {
  std::size_t close;  // 0-based: the closing quote, or where the search stopped
  bool goes_on;       // the field goes on after it: no blank and no splitting "-" stands there
};

QuotedField quoted_field(std::string_view line, std::size_t open) {
  auto char_at_index = [line](std::size_t k) { return k < line.size() ? line[k] : ' '; };
  std::size_t close = open + 1;
  while (close < open + quoted_field_room && char_at_index(close) != '"')
    ++close;
  const char ch = char_at_index(close);
  const char before = char_at_index(close - 1);
  const bool exponent_sign = (before == 'D' || before == 'E') && ch == '-';
  return {close, exponent_sign || (ch != ' ' && ch != '-')};
}

// Splits line[0, end) into fields separated by blanks. A "-" glued to the end of a field starts
// the next one (1.0-5.0 is 1.0 and -5.0), except as the sign of an exponent (1.0E-5); a field
// that opens with a double quote runs to the closing quote (at most 40 characters on) whatever it
// holds.
void find_fields(std::string_view line, std::size_t end, Fields& fields) {
  std::size_t k = 0;  // 0-based
  for (;;) {
    k = skip_blanks(line, k, end);
    if (k >= end) return;
    // A field starts here, or at the "-" just before it when that "-" ended the field before.
    const bool after_splitting_minus = k >= 2 && line[k - 1] == '-' && line[k - 2] != ' ';
    ++fields.count;
    if (fields.count <= field_room)
      fields.start[fields.count] = static_cast<int>(after_splitting_minus ? k : k + 1);

    if (line[k] == '"') {
      const QuotedField quoted = quoted_field(line, k);
      k = quoted.close + 1;
      if (!quoted.goes_on) continue;
    } else if (line[k] == '-' && after_splitting_minus) {
      ++k;  // a "-" after a splitting "-" is a field of its own (1.0--5.0)
      continue;
    } else {
      ++k;
    }
    k = field_end(line, k, end);
    if (k >= end) return;
    ++k;  // past the blank or the "-" that ended the field
  }
}

// Splits an upper-cased line (last non-blank at `last`) into fields. Fields past the last keep
// their start beyond the line's end.
void split_fields(std::string_view line, int last, Fields& fields) {
  fields.count = 0;
  for (int k = 1; k <= preset_fields; ++k)
    fields.start[k] = last + 1;
  // Beyond its end a line is blank: no field starts there.
  const std::size_t end = static_cast<std::size_t>(std::clamp(last, 0, static_cast<int>(line.size())));
  find_fields(line, end, fields);
}

// Finds the fields after the eighth again on a line whose end has moved (a label was taken
// out, or a trailing comma or tab became a blank): each non-blank run after the first blank
// that follows the start of field 8 is a field. Earlier starts of fields 9 and 10 stay when
// there is no such run.
void refind_fields_after_eighth(std::string_view line, int last, Fields& fields) {
  int blank = fields.start[8] + 1;
  while (blank <= last && char_at(line, blank) != ' ')
    ++blank;
  int count = 8;
  for (int k = blank + 1; k <= last; ++k) {
    if (char_at(line, k) == ' ') continue;
    if (k == blank + 1 || char_at(line, k - 1) == ' ') {
      ++count;
      if (count <= field_room) fields.start[count] = k;
    }
  }
  fields.count = count;
}

// An atom written as x, y, z and then its element symbol: exactly four fields, the fourth one
// or two capital letters, and no capital letter in the first (which rules out exponents).
bool is_trailing_symbol_form(std::string_view line, int last, const Fields& fields) {
  if (fields.count != 4) return false;
  std::string_view symbol = fields.text(line, 4, last);
  if (symbol.empty() || symbol.size() > 2) return false;
  if (!std::all_of(symbol.begin(), symbol.end(), is_capital)) return false;
  std::string_view first = fields.text(line, 1, last);
  return std::none_of(first.begin(), first.end(), is_capital);
}

// The two-character symbol of an element field, as looked up in the reading-form table.
struct ElementCode {
  std::array<char, 2> chars{' ', ' '};
  std::string_view view() const { return {chars.data(), chars.size()}; }
};

ElementCode first_two(std::string_view text) {
  ElementCode code;
  if (!text.empty()) code.chars[0] = text[0];
  if (text.size() > 1) code.chars[1] = text[1];
  return code;
}

enum class ElementRead {
  found,         // atomic number and mass set
  end_of_block,  // the field reads as atomic number 0
  illegal,       // a number below 0 or above 107
  unrecognized,  // no element of that symbol; mass and code are set
};

struct Element {
  int atomic_number = 0;
  double mass = 0.0;
  ElementCode code;
};

// Reads an element field: an atomic number written in digits, or a symbol with an optional mass
// ("C13", "Cl37"), "D" and "T" for the heavy hydrogens, "X..." for a dummy atom and the sparkles
// "+", "++", "-", "--", "+3" (or "+T") and "-3" (or "-T").
ElementRead read_element(std::string_view field, Element& element) {
  if (field == "+3") field = "+T";
  if (field == "-3") field = "-T";
  if (!field.empty() && is_digit(field[0])) {
    // The sign of a digit-led number cannot be negative, but a huge value can overflow: test
    // the range on the nearest integer held in its own limits.
    int z = nearest_int(read_number(field, 1));
    element.mass = 0.0;
    if (z == 0) return ElementRead::end_of_block;
    if (z < 0 || z > element_count) return ElementRead::illegal;
    element.atomic_number = z;
    return ElementRead::found;
  }
  double v = std::fabs(read_number(field, 1));
  element.code = first_two(field);
  if (v >= 1e-15) {
    element.mass = v;
    if (is_digit(element.code.chars[1])) element.code.chars[1] = ' ';
  } else {
    element.mass = 0.0;
  }
  // Every symbol that starts with "-" other than "--" and "-T" is the "- " sparkle.
  if (element.code.chars[0] == '-' && element.code.chars[1] != '-' && element.code.chars[1] != 'T')
    element.code.chars[1] = ' ';
  int z = find_element(element.code.view());
  if (z == 0) {
    if (element.code.chars[0] == 'X') {
      z = dummy_atom;
    } else if (element.code.view() == "D ") {
      z = 1;
      element.mass = deuterium_mass;
    } else if (element.code.view() == "T ") {
      z = 1;
      element.mass = tritium_mass;
    } else {
      return ElementRead::unrecognized;
    }
  }
  element.atomic_number = z;
  return ElementRead::found;
}

class BlockReader {
 public:
  explicit BlockReader(Workspace& ws)
      : ws_(ws),
        g_(ws.geometry),
        line_(ws.scratch_text),
        letter_flag_mode_((contains(ws.keywords, " IRC") || contains(ws.keywords, " DRC")) &&
                          !contains(ws.keywords, " FORCETS") && !contains(ws.keywords, " MINI")),
        kevro_connectivity_(contains(ws.keywords, " KEVRO")),
        labels_may_differ_(contains(ws.keywords, " GEO-OK")) {
    // Until a line has been split, "the previous line's fields" lie beyond any line.
    std::fill(fields_.start.begin(), fields_.start.end(), static_cast<int>(line_cut) + 2);
    line_.reserve(line_cut + 2);
  }

  /// What the block turned out to be, once read.
  ReadOutcome outcome() const { return outcome_; }
  /// Whether a fault met while reading ends the run.
  bool ends_run() const { return ends_run_; }

  /// Reads the block; true when it ended normally and the geometry is to be completed.
  bool read() {
    g_.set_atom_count(0);
    g_.set_real_atom_count(0);
    g_.label_length = 0;
    for (;;) {
      LineRead got = read_line(ws_.dataset, line_, line_cut);
      if (got == LineRead::end) return true;
      if (got == LineRead::fault) {
        report_read_fault(ws_);
        g_.set_atom_count(0);
        return false;
      }
      switch (read_atom_line()) {
        case Next::read_on:
          break;
        case Next::complete:
          return true;
        case Next::stop:
          return false;
      }
    }
  }

 private:
  enum class Next { read_on, complete, stop };

  Next read_atom_line() {
    const LineMarks marks = marks_of(line_);
    if (marks.last == 0) return Next::complete;  // a blank line ends the block
    // The line is kept without its trailing blanks plus one blank, which stands for the blank
    // padding of the line: searches for words with a trailing blank ("USER ") see it.
    const int n = marks.last;
    line_.resize(static_cast<std::size_t>(n));
    // Commas and tabs separate fields as blanks do.
    if (marks.comma_or_tab)
      std::replace_if(
          line_.begin(), line_.end(), [](char c) { return c == ',' || c == '\t'; }, ' ');
    line_.push_back(' ');

    if (g_.atom_count() >= g_.atom_capacity()) {
      report_too_many_atoms(ws_);
      return Next::stop;
    }

    bool reuse_previous_line = false;
    bool label_taken_out = false;
    switch (take_label(marks.open_parenthesis)) {
      case LabelOutcome::absent:
        break;
      case LabelOutcome::taken_out:
        label_taken_out = true;
        break;
      case LabelOutcome::kept_on_record_line:
        reuse_previous_line = true;
        break;
      case LabelOutcome::fault:
        return Next::stop;
    }
    // The line's last non-blank stands where it was read, unless a label was taken out or a
    // trailing comma or tab has become a blank.
    const int last = label_taken_out || marks.comma_or_tab ? trimmed_length(line_) : n;

    Element element = previous_;
    if (!reuse_previous_line) {
      // A line without "=" names no external file whose case is kept: all of it is upper-cased.
      if (marks.equals_sign)
        upper_case_line(line_, n);
      else
        upper_case_letters(line_, static_cast<std::size_t>(n));
      split_fields(line_, last, fields_);
      if (is_trailing_symbol_form(line_, last, fields_)) return store_trailing_symbol_atom(last);

      // The element field runs from field 1 to the start of field 2 (or to the line's end).
      switch (read_element_field(last, element)) {
        case ElementRead::found:
          break;
        case ElementRead::end_of_block:
          return Next::complete;
        case ElementRead::illegal:
          report_illegal_atomic_number(ws_);
          g_.set_atom_count(0);
          return Next::stop;
        case ElementRead::unrecognized:
          if (contains_any(line_, record_words)) {
            // A record line whose first word is no element symbol: it gets the element of the
            // previous atom line and the mass of its own element field.
            element.atomic_number = previous_.atomic_number;
            break;
          }
          if (trimmed(line_) == asterisk_line) return Next::stop;
          report_unrecognized_element(ws_, element.code.view(), line_);
          g_.set_atom_count(0);
          return Next::stop;
      }
    }
    previous_ = element;
    return store_atom(element, n, last);
  }

  // Reads the element field, which runs from field 1 to the start of field 2 (or to the line's
  // end).
  ElementRead read_element_field(int last, Element& element) {
    std::string_view field = trimmed(cut(fields_.text(line_, 1, last), element_field_cut));
    return read_element(field, element);
  }

  enum class LabelOutcome { absent, taken_out, kept_on_record_line, fault };

  // Takes the label in parentheses out of the line as the label of the next atom stored, after
  // the checks on its length. A label above 38 characters on a record line stays in the line.
  // Only a line that holds a "(" can hold a label.
  LabelOutcome take_label(bool open_parenthesis) {
    AtomLabel& label = next_label_;
    const std::size_t open = open_parenthesis ? line_.find('(') : std::string::npos;
    if (open == std::string::npos) {
      label = AtomLabel();
      return LabelOutcome::absent;
    }
    // The closing parenthesis is the first one after the opening one: a ")" earlier on the
    // line closes no label.
    std::size_t close = line_.find(')', open + 1);
    if (close == std::string::npos) {
      report_unclosed_parenthesis(ws_, line_);
      return LabelOutcome::fault;
    }
    std::string_view text = std::string_view(line_).substr(open + 1, close - open - 1);
    int length = static_cast<int>(text.size());
    label = AtomLabel(text);

    // Once the longest label is exactly 27 characters, every later label must be too.
    if (g_.label_length == fixed_label_length && length != fixed_label_length && !labels_may_differ_) {
      report_label_length_not_27(ws_, length, line_);
      ends_run_ = true;
      return LabelOutcome::fault;
    }
    g_.label_length = std::max(g_.label_length, length);
    if (g_.label_length > longest_label) {
      if (!contains_any(line_, label_exempt_words)) {
        report_label_too_long(ws_, static_cast<int>(open) + 1, line_);
        return LabelOutcome::fault;
      }
      return LabelOutcome::kept_on_record_line;
    }
    line_.erase(open, close - open + 1);
    if (line_.size() > unlabelled_cut) line_.resize(unlabelled_cut);
    if (line_.empty() || line_.back() != ' ') line_.push_back(' ');
    return LabelOutcome::taken_out;
  }

  // Takes the next atom of the store for element `z`, with the label taken from its line; an
  // atom that is not a dummy atom also takes the next mass place. Returns the atom's number.
  int add_atom(int z, double mass) {
    const int atom = g_.atom_count() + 1;
    g_.set_atom_count(atom);
    g_.atomic_numbers[atom] = z;
    g_.atom_labels[atom] = next_label_;
    if (z != dummy_atom) {
      g_.set_real_atom_count(g_.real_atom_count() + 1);
      g_.atom_masses[g_.real_atom_count()] = mass;
    }
    return atom;
  }

  // An atom in the x-y-z-symbol form: Cartesian, all flags 1, no mass.
  Next store_trailing_symbol_atom(int last) {
    ElementCode code = first_two(fields_.text(line_, 4, last));
    int z = find_element(code.view());
    if (z == 0) {
      report_unrecognized_element(ws_, code.view(), line_);
      g_.set_atom_count(0);
      return Next::stop;
    }
    int i = add_atom(z, 0.0);
    g_.input_coords[i] = {fields_.number(line_, 1), fields_.number(line_, 2), fields_.number(line_, 3)};
    g_.opt_flags[i] = {1, 1, 1};
    g_.NA[i] = 0;
    g_.NB[i] = 0;
    g_.NC[i] = 0;
    previous_.atomic_number = z;
    previous_.mass = 0.0;
    return Next::read_on;
  }

  // Stores the atom of the current line: element and mass, the three values and their flags,
  // the connectivity and the shorthands of the third atom. `n` is where the line ended as read,
  // `last` where it ends now.
  Next store_atom(const Element& element, int n, int last) {
    const int atom = add_atom(element.atomic_number, element.mass);
    g_.NB[atom] = 0;
    g_.NC[atom] = 0;

    Vec3& values = g_.input_coords[atom];
    std::array<int, 3>& flags = g_.opt_flags[atom];
    if (fields_.count == 4) {  // symbol, x, y, z
      values = {fields_.number(line_, 2), fields_.number(line_, 3), fields_.number(line_, 4)};
      flags = {1, 1, 1};
    } else {
      values = {fields_.number(line_, 2), fields_.number(line_, 4), fields_.number(line_, 6)};
      store_flags(atom, flags);
    }

    if (last != n) refind_fields_after_eighth(line_, last, fields_);
    // A real number in field 8 is no connectivity.
    const std::string_view eighth = fields_.text(line_, 8, last);
    int na = std::ranges::find(eighth, '.') != eighth.end() ? 0 : fields_.integer(line_, 8);
    if (atom == 1) na = 0;
    g_.NA[atom] = na;
    bool angle_in_radians = false;
    bool default_connectivity = false;
    if (kevro_connectivity_ && atom == 2) {
      g_.NA[atom] = 1;
    } else if (kevro_connectivity_ && atom == 3 && na == 0) {
      g_.NA[atom] = 2;
      g_.NB[atom] = 1;
      values[1] *= radians_per_degree;
      values[2] = 0.0;
      flags[2] = 0;
      angle_in_radians = true;
      default_connectivity = true;
    } else if (na > 0) {
      g_.NB[atom] = fields_.integer(line_, 9);
      g_.NC[atom] = fields_.integer(line_, 10);
      values[1] *= radians_per_degree;
      values[2] *= radians_per_degree;
      angle_in_radians = true;
    }

    // Two short ways of writing the third atom: flags "1 2" after the angle mean NA = 1,
    // NB = 2; a third value "2" with flag 1 means NA = 2, NB = 1. Either has no dihedral.
    if (atom == 3 && !default_connectivity) {
      bool shorthand = false;
      if (flags[2] == 2 && flags[0] != 2 && flags[1] != 2) {
        g_.NA[atom] = 1;
        g_.NB[atom] = 2;
        shorthand = true;
      } else if (flags[2] == 1 && fields_.text(line_, 6, last) == "2") {
        g_.NA[atom] = 2;
        g_.NB[atom] = 1;
        shorthand = true;
      }
      if (shorthand) {
        values[2] = 0.0;
        flags[2] = 0;
        if (!angle_in_radians) values[1] *= radians_per_degree;
      }
    }

    if (flag_letters_seen_) return outcome_of_flag_letters();
    return Next::read_on;
  }

  // Flags of the full and short forms: numbers, or under letter_flag_mode "T" (1) or else (0).
  void store_flags(int atom, std::array<int, 3>& flags) {
    constexpr std::array<int, 3> flag_fields = {3, 5, 7};
    if (letter_flag_mode_) {
      for (std::size_t j = 0; j < 3; ++j)
        flags[j] = char_at(line_, fields_.start[flag_fields[j]]) == 'T' ? 1 : 0;
      if (turning_point_note_due_ && char_at(line_, fields_.start[3]) == 'T') {
        ws_.listing << turning_point_note << '\n';
        turning_point_note_due_ = false;
      }
      return;
    }
    bool letter = false;
    for (std::size_t j = 0; j < 3; ++j) {
      int start = fields_.start[flag_fields[j]];
      flags[j] = nearest_int_at(line_, start);
      letter = letter || is_capital(char_at(line_, start));
    }
    if (letter && atom > 1) flag_letters_seen_ = true;
  }

  // Flag fields that began with letters: the block is a record file, or not a geometry at all,
  // or a faulty geometry.
  Next outcome_of_flag_letters() {
    if (contains_any(line_, record_words)) return no_geometry(ReadOutcome::record_file);
    bool all_whole = true;
    for (int k = 2; k <= g_.atom_count() && all_whole; ++k) {
      const Vec3& v = g_.input_coords[k];
      all_whole = is_whole_number(v[0]) && is_whole_number(v[1]) && is_whole_number(v[2]);
    }
    if (all_whole) return no_geometry(ReadOutcome::not_a_geometry);
    report_flag_letters(ws_);
    return Next::stop;
  }

  // The block holds no geometry: nothing of it goes on.
  Next no_geometry(ReadOutcome outcome) {
    outcome_ = outcome;
    g_.set_atom_count(0);
    g_.set_real_atom_count(0);
    return Next::stop;
  }

  Workspace& ws_;
  Geometry& g_;
  std::string& line_;
  const bool letter_flag_mode_;
  const bool kevro_connectivity_;
  const bool labels_may_differ_;
  bool turning_point_note_due_ = true;
  bool flag_letters_seen_ = false;
  bool ends_run_ = false;
  ReadOutcome outcome_ = ReadOutcome::geometry;
  Fields fields_;
  Element previous_;      // element and mass of the previous atom line
  AtomLabel next_label_;  // the label of the atom line being read; blanks: none
};

}  // namespace

GeometryRead READMO(Workspace& ws) {
  BlockReader reader(ws);
  GeometryRead read;
  if (reader.read()) {
    const Completion completion = complete_geometry(ws);
    read.positions = completion.positions;
    read.ends_run = completion.ends_run;
  } else {
    read.ends_run = reader.ends_run();
  }
  read.outcome = reader.outcome();
  return read;
}

AtomLineLook look_at_atom_line(std::string_view line, bool plainly) {
  const LineMarks marks = plainly ? marks_one_by_one(line) : marks_of(line);
  return {marks.last, marks.comma_or_tab, marks.open_parenthesis, marks.equals_sign};
}

}  // namespace molsite
