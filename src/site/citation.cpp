// The citation of a collection as plain text, BibTeX and CITATION.cff.
#include "site/citation.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "common/web_text.hpp"

namespace molsite {

namespace {

bool is_blank_or_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F;
}

// The words of the text, split at blanks and control characters.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  const std::string line = single_line_text(text);
  for (std::size_t start = 0; start < line.size();) {
    const std::size_t end = std::min(line.find(' ', start), line.size());
    words.emplace_back(line.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string joined(const std::vector<std::string>& words, std::size_t first, std::size_t last,
                   std::string_view separator = " ") {
  std::string out;
  for (std::size_t k = first; k < last; ++k) {
    if (k > first) out += separator;
    out += words[k];
  }
  return out;
}

bool is_suffix(std::string_view word) {
  for (std::string_view suffix : {"Jr.", "Jr", "Sr.", "Sr", "II", "III", "IV"})
    if (word == suffix) return true;
  return false;
}

bool begins_small(std::string_view word) {
  return !word.empty() && word.front() >= 'a' && word.front() <= 'z';
}

// Moves the words at the start of a family name that begin with a small letter, all but the
// last word, to the particle: "van der Waals" gives "van der" and "Waals".
void take_particle(PersonName& name) {
  const std::vector<std::string> words = words_of(name.family);
  std::size_t first = 0;
  while (first + 1 < words.size() && begins_small(words[first]))
    ++first;
  name.particle = joined(words, 0, first);
  name.family = joined(words, first, words.size());
}

bool ends_sentence(std::string_view text) {
  return !text.empty() && (text.back() == '.' || text.back() == '?' || text.back() == '!');
}

// The name as a citation lists it: "van der Waals, Johannes Diderik, Jr.".
std::string listed_name(const PersonName& name) {
  std::string out = name.particle.empty() ? name.family : name.particle + " " + name.family;
  if (!name.given.empty()) out.append(", ").append(name.given);
  if (!name.suffix.empty()) out.append(", ").append(name.suffix);
  return out;
}

std::string year_of(const Collection& collection) {
  return collection.date_published ? std::to_string(collection.date_published->year) : std::string();
}

// The letters and digits of the text in ASCII, small.
std::string key_part(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z')
      out += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      out += c;
  }
  return out;
}

// Writes the text for a braced BibTeX field: on one line, TeX's special characters as
// commands. Braces become \textbraceleft{} and \textbraceright{}, never "\{", since BibTeX
// counts an escaped brace too.
void write_tex_text(std::ostream& out, std::string_view text) {
  for (char c : single_line_text(text)) {
    switch (c) {
      case '\\':
        out << "\\textbackslash{}";
        break;
      case '{':
        out << "\\textbraceleft{}";
        break;
      case '}':
        out << "\\textbraceright{}";
        break;
      case '~':
        out << "\\textasciitilde{}";
        break;
      case '^':
        out << "\\textasciicircum{}";
        break;
      case '#':
      case '$':
      case '%':
      case '&':
      case '_':
        out << '\\' << c;
        break;
      default:
        out << c;
    }
  }
}

// True when the text holds the word "and" (in any case), which would split a BibTeX name list.
bool holds_and(std::string_view text) {
  for (const std::string& word : words_of(text))
    if (key_part(word) == "and" && word.size() == 3) return true;
  return false;
}

// Writes one part of a BibTeX name, in braces when it holds the word "and".
void write_name_part(std::ostream& out, std::string_view part) {
  if (holds_and(part)) out << '{';
  write_tex_text(out, part);
  if (holds_and(part)) out << '}';
}

void write_bibtex_name(std::ostream& out, const PersonName& name) {
  write_name_part(out, name.particle.empty() ? name.family : name.particle + " " + name.family);
  if (!name.suffix.empty()) {
    out << ", ";
    write_name_part(out, name.suffix);
  }
  if (!name.given.empty()) {
    out << ", ";
    write_name_part(out, name.given);
  }
}

// Writes the text as a double-quoted YAML scalar: as valid UTF-8, with '"' and "\" escaped and
// every character that YAML does not take as printable (control characters, U+0085, U+2028,
// U+2029, U+FEFF, U+FFFE, U+FFFF) as an escape.
void write_yaml_text(std::ostream& out, std::string_view text) {
  constexpr char hex_digits[] = "0123456789ABCDEF";
  const std::string valid = valid_utf8(text);
  out << '"';
  for (std::size_t k = 0; k < valid.size(); ++k) {
    const auto byte = static_cast<unsigned char>(valid[k]);
    const std::string_view rest = std::string_view(valid).substr(k);
    if (byte == '"' || byte == '\\') {
      out << '\\' << valid[k];
    } else if (byte == '\n') {
      out << "\\n";
    } else if (byte == '\t') {
      out << "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out << "\\x" << hex_digits[byte >> 4] << hex_digits[byte & 0xF];
    } else if (byte == 0xC2 && static_cast<unsigned char>(valid[k + 1]) < 0xA0) {
      // U+0080 to U+009F, the second control block
      const auto code = static_cast<unsigned char>(valid[k + 1]);
      out << "\\x" << hex_digits[code >> 4] << hex_digits[code & 0xF];
      ++k;
    } else if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9") ||
               rest.starts_with("\xEF\xBB\xBF") || rest.starts_with("\xEF\xBF\xBE") ||
               rest.starts_with("\xEF\xBF\xBF")) {
      const std::uint32_t code = (std::uint32_t{byte} & 0x0F) << 12 |
                                 (std::uint32_t{static_cast<unsigned char>(valid[k + 1])} & 0x3F) << 6 |
                                 (std::uint32_t{static_cast<unsigned char>(valid[k + 2])} & 0x3F);
      out << "\\u";
      for (int shift = 12; shift >= 0; shift -= 4)
        out << hex_digits[code >> shift & 0xF];
      k += 2;
    } else {
      out << valid[k];
    }
  }
  out << '"';
}

// Writes "key: "text"" as a line of the CFF at the given indent.
void write_yaml_entry(std::ostream& out, std::string_view indent, std::string_view key,
                      std::string_view text) {
  out << indent << key << ": ";
  write_yaml_text(out, text);
  out << '\n';
}

// True when the DOI has the form that the Citation File Format takes for a DOI, which leaves out
// some characters that DOIs may hold: "10.", four to nine digits (and one ".NNN"), "/" and a
// suffix of letters, digits and ":/_;-.()[]\\".
bool fits_cff_doi(std::string_view doi) {
  if (!doi.starts_with("10.")) return false;
  std::size_t at = 3;
  const auto digits = [&doi, &at] {
    const std::size_t start = at;
    while (at < doi.size() && doi[at] >= '0' && doi[at] <= '9')
      ++at;
    return at - start;
  };
  const std::size_t registrant = digits();
  if (registrant < 4 || registrant > 9) return false;
  if (at < doi.size() && doi[at] == '.') {
    ++at;
    if (digits() == 0) return false;
  }
  if (at >= doi.size() || doi[at] != '/' || at + 1 == doi.size()) return false;
  constexpr std::string_view others = ":/_;-.()[]\\";
  return std::all_of(doi.begin() + static_cast<std::ptrdiff_t>(at) + 1, doi.end(), [&others](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           others.find(c) != std::string_view::npos;
  });
}

// Writes the DOI as the format's "doi", or, when it has a form the format does not take, as an
// identifier that is its address.
void write_cff_doi(std::ostream& out, std::string_view indent, std::string_view doi) {
  if (fits_cff_doi(doi)) {
    write_yaml_entry(out, indent, "doi", doi);
    return;
  }
  out << indent << "identifiers:\n" << indent << "  - type: url\n";
  write_yaml_entry(out, std::string(indent) + "    ", "value", doi_address(doi));
}

void write_cff_authors(std::ostream& out, const Collection& collection, std::string_view indent) {
  out << indent << "authors:\n";
  const std::string item = std::string(indent) + "  - ";
  const std::string field = std::string(indent) + "    ";
  if (collection.authors.empty()) {
    write_yaml_entry(out, item, "name", "anonymous");
    return;
  }
  for (const Author& author : collection.authors) {
    const PersonName name = split_name(author.name);
    write_yaml_entry(out, item, "family-names", name.family);
    if (!name.given.empty()) write_yaml_entry(out, field, "given-names", name.given);
    if (!name.particle.empty()) write_yaml_entry(out, field, "name-particle", name.particle);
    if (!name.suffix.empty()) write_yaml_entry(out, field, "name-suffix", name.suffix);
    if (author.orcid) write_yaml_entry(out, field, "orcid", orcid_address(*author.orcid));
    if (author.affiliation) write_yaml_entry(out, field, "affiliation", *author.affiliation);
  }
}

}  // namespace

std::string single_line_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (char c : text) {
    if (is_blank_or_control(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

PersonName split_name(std::string_view written) {
  PersonName name;
  if (written.find(',') != std::string_view::npos) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
      const std::size_t comma = written.find(',', start);
      parts.push_back(single_line_text(written.substr(start, comma - start)));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    name.family = parts[0];
    if (parts.size() == 2) {
      name.given = parts[1];
    } else {
      name.suffix = parts[1];
      name.given = joined(parts, 2, parts.size(), ", ");
    }
    take_particle(name);
    // ", Ada": a name of one part
    if (name.family.empty()) std::swap(name.family, name.given);
    return name;
  }
  const std::vector<std::string> words = words_of(written);
  if (words.size() <= 1) {
    name.family = joined(words, 0, words.size());
    return name;
  }
  std::size_t last = words.size() - 1;
  if (words.size() >= 3 && is_suffix(words[last])) name.suffix = words[last--];
  std::size_t particle = last;
  while (particle > 1 && begins_small(words[particle - 1]))
    --particle;
  name.given = joined(words, 0, particle);
  name.particle = joined(words, particle, last);
  name.family = words[last];
  return name;
}

std::string plain_citation(const Collection& collection) {
  std::string text;
  for (const Author& author : collection.authors) {
    if (!text.empty()) text += "; ";
    text += listed_name(split_name(author.name));
  }
  if (collection.date_published) {
    if (!text.empty()) text += ' ';
    text.append("(").append(year_of(collection)).append(")");
  }
  const auto sentence = [&text](std::string_view part) {
    if (part.empty()) return;
    if (!text.empty()) text += ends_sentence(text) ? " " : ". ";
    text += part;
  };
  if (collection.title) sentence(single_line_text(*collection.title));
  if (collection.version) sentence("Version " + single_line_text(*collection.version));
  if (!text.empty() && !ends_sentence(text)) text += '.';
  // The addresses last, without a full stop that a reader might take for a part of them.
  for (const std::optional<std::string>& address :
       {collection.url, collection.doi ? std::optional(doi_address(*collection.doi)) : std::nullopt}) {
    if (!address) continue;
    if (!text.empty()) text += ' ';
    text += *address;
  }
  return text;
}

std::string bibtex_key(const Collection& collection) {
  std::string key;
  if (!collection.authors.empty()) key = key_part(split_name(collection.authors.front().name).family);
  key += year_of(collection);
  if (collection.title)
    for (const std::string& word : words_of(*collection.title))
      if (std::string part = key_part(word); !part.empty()) {
        key += part;
        break;
      }
  if (key.empty() || (key.front() >= '0' && key.front() <= '9')) key.insert(0, "collection");
  return key;
}

void write_bibtex(std::ostream& out, const Collection& collection) {
  out << "@misc{" << bibtex_key(collection);
  const auto field = [&out](std::string_view name) -> std::ostream& {
    return out << ",\n  " << name << " = {";
  };
  if (!collection.authors.empty()) {
    field("author");
    std::string_view separator;
    for (const Author& author : collection.authors) {
      out << separator;
      write_bibtex_name(out, split_name(author.name));
      separator = " and ";
    }
    out << '}';
  }
  if (collection.title) {
    // Braced twice, so that a style keeps the title's capitals.
    field("title") << '{';
    write_tex_text(out, *collection.title);
    out << "}}";
  }
  if (collection.date_published) field("year") << collection.date_published->year << '}';
  if (collection.version) {
    field("note") << "Version ";
    write_tex_text(out, *collection.version);
    out << '}';
  }
  if (collection.doi) {
    // Taken as it is by the styles that link it; only a brace would break the entry.
    field("doi");
    for (char c : *collection.doi)
      out << (c == '{' ? "%7B" : c == '}' ? "%7D" : std::string(1, c));
    out << '}';
  }
  if (collection.url) field("url") << *collection.url << '}';
  if (!collection.keywords.empty()) {
    field("keywords");
    std::string_view separator;
    for (const std::string& keyword : collection.keywords) {
      out << separator;
      write_tex_text(out, keyword);
      separator = ", ";
    }
    out << '}';
  }
  out << "\n}\n";
}

void write_citation_cff(std::ostream& out, const Collection& collection) {
  out << "# How to cite this collection, in the Citation File Format 1.2.0\n"
         "# (https://citation-file-format.github.io/); written by molsite from collection.toml.\n"
         "cff-version: 1.2.0\n";
  write_yaml_entry(
      out, "", "message",
      collection.publication
          ? "If you use this collection, please cite the article that describes it (preferred-citation)."
          : "If you use this collection, please cite it as below.");
  out << "type: dataset\n";
  write_yaml_entry(out, "", "title", collection.title.value_or(""));
  if (collection.description) write_yaml_entry(out, "", "abstract", *collection.description);
  write_cff_authors(out, collection, "");
  if (collection.version) write_yaml_entry(out, "", "version", *collection.version);
  if (collection.doi) write_cff_doi(out, "", *collection.doi);
  if (collection.date_published)
    write_yaml_entry(out, "", "date-released", collection.date_published->text());
  // The format takes licences of the SPDX list only.
  if (collection.licence && licence_address(*collection.licence))
    write_yaml_entry(out, "", "license", *collection.licence);
  if (collection.url) write_yaml_entry(out, "", "url", *collection.url);
  if (!collection.keywords.empty()) {
    // The format takes each keyword once.
    std::vector<std::string> keywords;
    for (const std::string& keyword : collection.keywords)
      if (std::find(keywords.begin(), keywords.end(), keyword) == keywords.end()) keywords.push_back(keyword);
    out << "keywords:\n";
    for (const std::string& keyword : keywords) {
      out << "  - ";
      write_yaml_text(out, keyword);
      out << '\n';
    }
  }
  if (const std::optional<Publication>& publication = collection.publication) {
    // The article's own title is not among the metadata: its citation stands in for it.
    out << "preferred-citation:\n"
           "  type: article\n";
    write_yaml_entry(out, "  ", "title", publication->citation.value_or(collection.title.value_or("")));
    write_cff_authors(out, collection, "  ");
    if (publication->doi) write_cff_doi(out, "  ", *publication->doi);
  }
}

}  // namespace molsite
