// Drives one part of molsite from raw bytes, the way a run would, and checks what any input
// must leave behind. The fuzz targets call these on every input and abort on a complaint; the
// regression tests call them on the inputs the fuzzers found. A fault that ends the run is a
// normal outcome here.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/fields.hpp"
#include "common/text.hpp"
#include "common/web_text.hpp"
#include "dataset/atom_line.hpp"
#include "dataset/text_utils.hpp"
#include "geometry/elements.hpp"
#include "geometry/geometry.hpp"
#include "geometry/molecular_properties.hpp"
#include "geometry/workspace.hpp"
#include "site/catalogue_text.hpp"
#include "site/control_file.hpp"
#include "site/dataset_listing.hpp"
#include "site/index_page.hpp"
#include "site/molecule_table.hpp"
#include "site/site_manifest.hpp"
#include "site/thumbnail.hpp"
#include "site/viewer_page.hpp"

namespace molsite::fuzzing {

/// The reader's look at an atom line, sixteen characters at once, against its plain twin, on the
/// text as it is and upper-cased (as the reader looks at it), whole and cut at several places.
/// Returns what went wrong, or "".
inline std::string atom_line_input(std::string_view bytes) {
  std::string upper(bytes);
  upper_case_letters(upper, upper.size());
  for (std::string_view line : {bytes, std::string_view(upper)}) {
    for (std::size_t cut : {line.size(), line.size() / 2, line.size() - line.size() / 3, std::size_t{17}}) {
      const std::string_view part = line.substr(0, std::min(cut, line.size()));
      if (!(look_at_atom_line(part, false) == look_at_atom_line(part, true)))
        return "the fast look at an atom line differs from the plain one";
    }
  }
  return "";
}

/// The JSON string writer against the plain escaping of one byte after the other of the text
/// made valid UTF-8, on the text from every start (so that every byte falls at every place of a
/// run of eight). Returns what went wrong, or "".
inline std::string json_string_input(std::string_view bytes) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (std::size_t start = 0; start < std::min<std::size_t>(bytes.size() + 1, 9); ++start) {
    const std::string valid = valid_utf8(bytes.substr(start));
    std::string plain = "\"";
    for (std::size_t k = 0; k < valid.size(); ++k) {
      const char c = valid[k];
      const auto byte = static_cast<unsigned char>(c);
      // In valid UTF-8 these three bytes are U+2028 or U+2029 wherever they stand.
      const std::string_view separator = std::string_view(valid).substr(k, 3);
      if (separator == "\xE2\x80\xA8" || separator == "\xE2\x80\xA9") {
        plain += separator == "\xE2\x80\xA8" ? "\\u2028" : "\\u2029";
        k += 2;
      } else if (c == '"' || c == '\\') {
        plain += '\\';
        plain += c;
      } else if (c == '\n') {
        plain += "\\n";
      } else if (c == '\t') {
        plain += "\\t";
      } else if (c == '\r') {
        plain += "\\r";
      } else if (byte < 0x20 || byte == 0x7F) {
        plain += "\\u00";
        plain += hex[byte >> 4];
        plain += hex[byte & 0xF];
      } else {
        plain += c;
      }
    }
    plain += '"';
    std::ostringstream written;
    write_json_string(written, bytes.substr(start));
    if (written.str() != plain) return "the JSON string differs from the plain escaping";
  }
  return "";
}

/// The text as the author's HTML read as plain text: the blanks it leaves are single ones between
/// words, never at either end, and no other white space is left; the same from every cut of the
/// text, so that every construct also ends unclosed. Returns what went wrong, or "".
inline std::string plain_text_input(std::string_view bytes) {
  for (std::size_t cut : {bytes.size(), bytes.size() / 2, bytes.size() - bytes.size() / 3}) {
    const std::string text = plain_text(bytes.substr(0, cut));
    if (text.starts_with(' ') || text.ends_with(' ')) return "the plain text begins or ends with a blank";
    if (text.find("  ") != std::string::npos) return "the plain text holds two blanks in a row";
    if (text.find_first_of("\t\n\f\r") != std::string::npos)
      return "the plain text holds white space but blanks";
  }
  return "";
}

/// read_number at every start position (and a few outside the text), each against the general
/// reading and its nearest integer against nearest_int_at; upper_case_line with counts below,
/// inside and beyond the text, and against upper_case_letters where no tab or "=" makes them
/// differ; the look at the text as an atom line; the text as a JSON string; and the text as the
/// author's HTML read as plain text. Returns what went wrong, or "" when all is well.
inline std::string text_utils_input(std::string_view bytes) {
  const int size = static_cast<int>(bytes.size());
  bool has_digit = false;
  for (char c : bytes)
    has_digit = has_digit || (c >= '0' && c <= '9');

  for (int start = -1; start <= size + 2; ++start) {
    double value = read_number(bytes, start);
    if (start > size && value != 0.0) return "a start beyond the text gave a number";
    if (!has_digit && value != 0.0) return "a text without digits gave a number";
    const double general = read_number_generally(bytes, start);
    if (std::bit_cast<std::uint64_t>(value) != std::bit_cast<std::uint64_t>(general))
      return "the one-pass number reading differs from the general one";
    if (nearest_int_at(bytes, start) != nearest_int(general))
      return "nearest_int_at differs from the nearest integer of the number read";
  }
  if (bytes.find_first_of("\t=") == std::string_view::npos) {
    std::string by_line(bytes);
    std::string by_letters(bytes);
    upper_case_line(by_line, size);
    upper_case_letters(by_letters, bytes.size());
    if (by_line != by_letters) return "upper_case_letters differs from upper_case_line";
  }
  if (std::string complaint = atom_line_input(bytes); !complaint.empty()) return complaint;
  if (std::string complaint = json_string_input(bytes); !complaint.empty()) return complaint;
  if (std::string complaint = plain_text_input(bytes); !complaint.empty()) return complaint;

  for (int count : {-1, 0, 1, size / 2, size - 1, size, size + 7}) {
    std::string text(bytes);
    upper_case_line(text, count);
    if (text.size() != bytes.size()) return "upper_case_line changed the length of the text";
    for (int k = 0; k < size; ++k) {
      char before = bytes[static_cast<std::size_t>(k)];
      char after = text[static_cast<std::size_t>(k)];
      if (after == before) continue;
      if (k >= count) return "upper_case_line changed a character beyond its count";
      bool upper = before >= 'a' && before <= 'z' && after == before - 'a' + 'A';
      bool tab = before == '\t' && after == ' ';
      if (!upper && !tab) return "upper_case_line made a character that is neither capital nor blank";
    }
  }
  return "";
}

/// The text printf writes for an integer field, or asterisks when it does not fit.
inline std::string printf_int_field(long long value, int width) {
  char text[160];  // the widest field drawn and more
  const int length = std::snprintf(text, sizeof text, "%*lld", width, value);
  return length > width ? std::string(static_cast<std::size_t>(width), '*') : std::string(text);
}

/// The text std::to_chars gives for a fixed-point field (the digits of printf's "%.*f"), right-
/// aligned, or asterisks when it does not fit or the value is not finite.
inline std::string to_chars_fixed_field(double value, int width, int decimals) {
  const std::string asterisks(static_cast<std::size_t>(width), '*');
  if (!std::isfinite(value)) return asterisks;
  std::array<char, 400> digits;  // the largest double has 309 digits before the point
  const auto [end, error] =
      std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, decimals);
  const auto length = static_cast<int>(end - digits.data());
  if (error != std::errc{} || length > width) return asterisks;
  return std::string(static_cast<std::size_t>(width - length), ' ') + std::string(digits.data(), end);
}

/// The short form of a number the plain way: printf's digits (as std::to_chars gives them) with
/// at most 8 decimals, without the zeros at the end of the decimals, a point left without any, or
/// the sign of a zero; "*" for a value that is not finite or of magnitude 1e30 or more.
inline std::string short_number_twin(double value, int decimals) {
  if (!(std::fabs(value) < 1e30)) return "*";
  std::string text = to_chars_fixed_field(value, 60, std::min(decimals, 8));
  text.erase(0, text.find_first_not_of(' '));
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text == "-0" ? "0" : text;
}

/// What a reader of a fixed-point field's text gets back, the plain way: the number its digits
/// name, read by std::from_chars; the value itself for asterisks.
inline double printed_value_twin(double value, const std::string& field) {
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string::npos || field[first] == '*') return value;
  double back = 0;
  std::from_chars(field.data() + first, field.data() + field.size(), back);
  return back;
}

/// Fields drawn from bytes, written one after another by every writer of the fields module: each
/// field alone, appended to one text, streamed, and through one FieldWriter; all must give the
/// text of the plain twins above; each fixed-point field's value also as a short number, and as
/// what a reader of the field gets back. A field takes 3 bytes and a value of 8: the first byte chooses
/// the kind (integer, fixed-point from any bits, fixed-point as a whole number over a power of ten
/// or of two, or a text of the next bytes), the second the width (1 to 128), the third the
/// decimals (0 to 19) and how far the whole number is shifted. Returns what went wrong, or "".
inline std::string fields_input(std::string_view bytes) {
  std::string expected, appended;
  std::ostringstream streamed, buffered;
  {
    FieldWriter writer(buffered);
    while (bytes.size() >= 3) {
      const auto kind = static_cast<unsigned char>(bytes[0]) % 4;
      const int width = 1 + static_cast<unsigned char>(bytes[1]) % 128;
      const auto third = static_cast<unsigned char>(bytes[2]);
      bytes.remove_prefix(3);
      if (kind == 3) {  // a text of up to 127 characters
        const std::string_view text = bytes.substr(0, std::min(bytes.size(), std::size_t(width - 1)));
        bytes.remove_prefix(text.size());
        expected += text;
        appended += text;
        streamed << text;
        writer << text;
        continue;
      }
      std::uint64_t bits = 0;
      const std::size_t taken = std::min(bytes.size(), sizeof bits);
      std::memcpy(&bits, bytes.data(), taken);
      bytes.remove_prefix(taken);
      const int decimals = third % 20;
      const int shift = third / 4;  // 0 to 63: whole numbers of every size
      const auto whole = static_cast<long long>(bits) >> shift;
      std::string want, alone;
      if (kind == 0) {
        want = printf_int_field(whole, width);
        alone = to_string(int_field(whole, width));
        append(appended, int_field(whole, width));
        streamed << int_field(whole, width);
        writer << int_field(whole, width);
      } else {
        double value = std::bit_cast<double>(bits);
        if (kind == 2) {
          // Near the ties where rounding is hard: k / 10^j and k / 2^j.
          const int power = (third & 1) != 0 ? decimals : 2 * decimals;
          value = (third & 2) != 0 ? static_cast<double>(whole) / std::pow(10.0, power)
                                   : std::ldexp(static_cast<double>(whole), -power);
        }
        want = to_chars_fixed_field(value, width, decimals);
        alone = to_string(fixed_field(value, width, decimals));
        const std::string short_want = short_number_twin(value, decimals);
        const std::string short_alone = to_string(short_number(value, decimals));
        if (short_alone != short_want)
          return "a short number reads \"" + short_alone + "\" where its plain twin writes \"" + short_want +
                 "\"";
        const double back = printed_value(fixed_field(value, width, decimals));
        if (std::bit_cast<std::uint64_t>(back) !=
            std::bit_cast<std::uint64_t>(printed_value_twin(value, want)))
          return "the value printed in \"" + want + "\" is read back otherwise than its plain twin reads it";
        append(appended, fixed_field(value, width, decimals));
        streamed << fixed_field(value, width, decimals);
        writer << fixed_field(value, width, decimals);
      }
      if (alone != want)
        return "a field reads \"" + alone + "\" where its plain twin writes \"" + want + "\"";
      expected += want;
    }
  }
  if (appended != expected) return "fields appended one after another differ from the fields alone";
  if (streamed.str() != expected) return "fields streamed differ from the fields alone";
  if (buffered.str() != expected) return "fields through a FieldWriter differ from the fields alone";
  return "";
}

/// What one data set gives: the page's listing, the lines on standard error, the coordinate
/// file, whether a fault ended the run, and the faults recorded.
struct DatasetOutput {
  std::string page, errors, coordinates;
  bool ended = false;
  std::vector<GeometryFault> faults;
  bool operator==(const DatasetOutput&) const = default;
};

inline DatasetOutput build_dataset(Geometry& geometry, std::string_view bytes) {
  std::istringstream dataset{std::string(bytes)};
  std::ostringstream page;
  std::ostringstream errors;
  std::ostringstream coordinates;
  // As the run driver builds it for each molecule: keywords blank, no work text yet.
  Workspace ws{geometry, dataset, page, errors, std::string(" "), std::string()};
  DatasetOutput output;
  output.ended = write_dataset_listing(ws, coordinates).ends_run;  // its report is in the page
  output.page = page.str();
  output.errors = errors.str();
  output.coordinates = coordinates.str();
  output.faults.assign(ws.faults.faults().begin(), ws.faults.faults().end());
  return output;
}

/// One data set from bytes, end to end: keyword clean-up, reader, completion, symmetry reader,
/// conversion, listing and coordinate file, on a geometry store that keeps whatever earlier
/// inputs left in it (as the store of a run does). What it gives must not depend on that: the
/// molecules of a run are built on several stores at once. Returns what went wrong, or "";
/// `ended` tells whether a fault ended the run.
inline std::string one_dataset(Geometry& geometry, std::string_view bytes, bool& ended) {
  const DatasetOutput output = build_dataset(geometry, bytes);
  Geometry fresh(geometry.atom_capacity());
  if (!(build_dataset(fresh, bytes) == output))
    return "what the data set gives depends on what an earlier molecule left in the store";
  ended = output.ended;
  auto recorded = [&output](GeometryFault fault) {
    return std::find(output.faults.begin(), output.faults.end(), fault) != output.faults.end();
  };

  // The run ends exactly on the two faults that end it, and the record says which.
  const bool fatal_fault_recorded =
      recorded(GeometryFault::label_length_not_27) || recorded(GeometryFault::ill_defined_atom);
  if (ended != fatal_fault_recorded) return "the fault record does not tell why the run ended";

  // Unless the run ended, the page's listing is closed, or replaced by the data-centre note.
  const std::string& listing = output.page;
  if (!ended && !listing.ends_with("</PRE>\n") && !listing.ends_with("</a><BR>\n"))
    return "the data-set listing is not closed";

  const Geometry& g = geometry;
  // The store keeps its counts within its capacity; a geometry that the page goes on with also
  // has no more real atoms than atoms (faults that discard the atoms only zero atom_count).
  if (g.atom_count() > 0 && g.real_atom_count() > g.atom_count()) return "real_atom_count above atom_count";

  // The coordinate file is empty or holds the count line, a blank line and that many atoms,
  // each a two-character symbol and three 12-column numbers.
  const std::string& text = output.coordinates;
  if (text.empty()) return "";
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  if (line.size() != 5 || line.find_first_not_of(' ') == std::string::npos)
    return "coordinate file: count line is not a number in 5 columns";
  int count = 0;
  for (char c : line) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return "coordinate file: count line is not a number in 5 columns";
    count = 10 * count + (c - '0');
  }
  if (!std::getline(lines, line) || line != " ") return "coordinate file: second line is not one blank";
  int atoms = 0;
  while (std::getline(lines, line)) {
    ++atoms;
    if (line.size() != 2 + 3 * 12) return "coordinate file: atom line is not 38 characters";
    if (line.substr(0, 2) == "  ") return "coordinate file: atom line without element symbol";
  }
  if (atoms != count) return "coordinate file: atom lines differ from the count line";
  return "";
}

/// Separates the data sets of one input, so that a single input can show what one molecule
/// leaves in the store for the next.
inline constexpr std::string_view dataset_separator{"\0\0", 2};

/// The data sets of one input, in turn, on the same store (see one_dataset); stops at the
/// first complaint or when a fault ends the run.
inline std::string dataset_input(Geometry& geometry, std::string_view bytes) {
  for (;;) {
    std::size_t end = bytes.find(dataset_separator);
    bool ended = false;
    std::string complaint = one_dataset(geometry, bytes.substr(0, end), ended);
    if (!complaint.empty() || ended || end == std::string_view::npos) return complaint;
    bytes.remove_prefix(end + dataset_separator.size());
  }
}

/// A control file from bytes: the first byte chooses the list modes (bit 0 a list of transition
/// states, bit 1 a list of complexes: "0" neither, "1" transition, "2" complexes), the rest is
/// "files.txt". When it reads, the index rows and
/// the viewer pages of the first molecules and the last are written too, the first page with
/// the same bytes as its notes file. Returns what went wrong, or "".
inline std::string control_file_input(std::string_view bytes) {
  SiteList site;
  site.list_name = "list";
  site.dataset_folder = "data_sets";
  if (!bytes.empty()) {
    site.transition_list = (bytes[0] & 1) != 0;
    site.interaction_list = (bytes[0] & 2) != 0;
    bytes.remove_prefix(1);
  }
  std::istringstream control{std::string(bytes)};
  ControlFileStatus status = read_control_file(control, site);

  const std::size_t index_lines = site.index_head_lines.size();
  if (status == ControlFileStatus::no_separator && index_lines != 1000)
    return "the index head does not hold the 1000 lines read";
  if (status != ControlFileStatus::no_separator && index_lines > 999)
    return "more than 999 index head lines before the separator";
  if (status != ControlFileStatus::ok) return fault_text(status).empty() ? "a fault without its message" : "";

  const MoleculeTable& table = site.table;
  if (table.count() > max_molecules) return "more molecules than a list may hold";
  if (site.page_head_lines.size() > 100) return "more than 100 page head lines";
  for (const Molecule& molecule : table.molecules) {
    const std::string& stem = molecule.page_stem;
    if (stem.size() > 240) return "page stem longer than 240 characters";
    if (stem.find_first_of("/\\") != std::string::npos) return "page stem leads out of the page folder";
    for (char c : stem) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f ||
          std::string_view("\"'#?%<>").find(c) != std::string_view::npos)
        return "page stem holds a character that breaks a file name, a link or the viewer's script";
    }
  }
  for (int m = -10; m <= table.count() + 11 && table.count() > 0; ++m) {
    int n = table.number(m);
    if (n < 1 || n > table.count()) return "a neighbour slot outside the list";
  }

  std::ostringstream index;
  write_index_head(index, site.index_head_lines);
  for (int i : {1, 2, 3, table.count()}) {
    if (i < 1 || i > table.count()) continue;
    std::ostringstream page;
    std::istringstream notes{std::string(bytes)};
    write_index_row(index, table.molecules[static_cast<std::size_t>(i - 1)], i);
    write_viewer_opening(page, site, i, i == 1 ? &notes : nullptr);
    write_viewer_neighbours(page, site, i);
    write_viewer_closing(page);
  }
  write_index_closing(index);
  return "";
}

/// A record of a list's files from bytes: the bytes as a whole record, and as the lines of one
/// with its heading and a fingerprint that fits (so that the lines are read, not refused for
/// the fingerprint). A record read names only files of the site's two folders, and saved again
/// it reads back the same. Returns what went wrong, or "".
inline std::string site_manifest_input(std::string_view bytes) {
  static_cast<void>(read_site_manifest(bytes));
  std::string text = "molsite site files 1\n";
  text.append(bytes);
  char check[20];
  std::snprintf(check, sizeof check, "%016llx\n", static_cast<unsigned long long>(fingerprint_of(text)));
  text += check;
  const std::optional<SiteFiles> files = read_site_manifest(text);
  if (!files) return "";
  for (const auto& [name, print] : *files)
    if (!is_site_file_name(name)) return "a record names a file outside the site's folders";
  std::vector<ListFile> listed;
  for (const auto& [name, print] : *files)
    listed.push_back({name, print});
  if (read_site_manifest(site_manifest_text(listed)) != files) return "a record saved again reads otherwise";
  return "";
}

/// The atoms a thumbnail input stands for: the first byte sets the size of the box the atoms lie
/// in (1 to 64 Å), every four bytes after it an atom (its element and its place on a grid of 256
/// steps across the box, so that atoms share places and lie on the cells' borders), at most
/// 300 of them, so that trying every pair stays quick; the atoms
/// are then laid again and again, each time a little farther along the box's diagonal, until
/// there are more than the every_pair_up_to (256) up to which the search tries every pair. A box
/// byte of 255 puts one atom far away.
inline std::vector<DrawnAtom> thumbnail_atoms(std::string_view bytes) {
  std::vector<DrawnAtom> atoms;
  if (bytes.empty()) return atoms;
  const auto box_byte = static_cast<unsigned char>(bytes[0]);
  const double box = 1.0 + box_byte % 64;
  bytes.remove_prefix(1);
  for (; bytes.size() >= 4 && atoms.size() < 300; bytes.remove_prefix(4)) {
    auto at = [&bytes, box](std::size_t k) { return static_cast<unsigned char>(bytes[k]) * box / 256; };
    atoms.push_back({1 + static_cast<unsigned char>(bytes[0]) % 97, {at(1), at(2), at(3)}});
  }
  if (atoms.empty()) return atoms;
  const std::size_t given = atoms.size();
  for (int copy = 1; atoms.size() <= every_pair_up_to; ++copy)
    for (std::size_t k = 0; k < given; ++k) {
      DrawnAtom atom = atoms[k];
      for (double& x : atom.position)
        x += 0.73 * copy;
      atoms.push_back(atom);
    }
  if (box_byte == 255) atoms.push_back({6, {1e7, 0, 0}});
  return atoms;
}

/// The search for bonds by cells of a grid against trying every pair, on the atoms the bytes
/// stand for; and their picture, with a translation vector among them too (turned with them,
/// not drawn), drawn without "nan", "inf" or a number that does not fit ("*"). Returns what went
/// wrong, or "".
inline std::string thumbnail_input(std::string_view bytes) {
  std::vector<DrawnAtom> atoms = thumbnail_atoms(bytes);
  std::vector<MolecularAtom> searched;
  for (const DrawnAtom& atom : atoms)
    searched.push_back({static_cast<int>(searched.size()) + 1, atom.element, atom.position, 0, 0, 0});
  std::vector<AtomPair> by_cells, every_pair;
  const BondRule rule = element_table_bond_rule();
  if (!(find_bonding_by_cells(searched, rule, &by_cells) ==
        find_bonding_pairwise(searched, rule, &every_pair)) ||
      by_cells != every_pair)
    return "the bonds found by cells differ from those of every pair";
  if (find_bonds(atoms) != every_pair) return "the thumbnail's bonds are not those of its atoms";
  for (int pass = 0; pass < 2; ++pass) {
    std::ostringstream picture;
    write_thumbnail(picture, atoms, find_bonds(atoms), "fuzz");
    const std::string text = picture.str();
    if (text.find("nan") != std::string::npos || text.find("inf") != std::string::npos ||
        text.find('*') != std::string::npos)
      return "a number of the picture is not finite or does not fit";
    if (atoms.empty()) break;
    atoms.insert(atoms.begin() + static_cast<std::ptrdiff_t>(atoms.size() / 2),
                 DrawnAtom{translation_vector, {9, -3, 4}});
  }
  return "";
}

}  // namespace molsite::fuzzing
