// Reads collection.toml with toml++ and checks each key's kind and form: a date that is a day of
// the calendar, a well-formed SPDX identifier, DOI and address, an ORCID iD whose check digit
// holds. Every fault found is kept with its position, and the first in the file is the one told.
#include "site/collection.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <tuple>

#include "common/web_text.hpp"
#include "site/message_line.hpp"

namespace molsite {

namespace {

constexpr std::string_view doi_resolver = "https://doi.org/";
constexpr std::string_view orcid_resolver = "https://orcid.org/";

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_letter_or_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_leap_year(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : days[month - 1];
}

bool is_calendar_date(const CalendarDate& date) {
  return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= days_in_month(date.year, date.month);
}

// The date of a text "YYYY-MM-DD" (exactly that form), if it is a day of the calendar.
std::optional<CalendarDate> date_of_text(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t k : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (!is_digit(text[k])) return std::nullopt;
  const auto number = [&text](std::size_t at, std::size_t length) {
    int value = 0;
    for (std::size_t k = at; k < at + length; ++k)
      value = 10 * value + (text[k] - '0');
    return value;
  };
  const CalendarDate date{number(0, 4), number(5, 2), number(8, 2)};
  if (!is_calendar_date(date)) return std::nullopt;
  return date;
}

// An SPDX licence identifier as a licence expression names one licence: letters, digits, "-"
// and "." (a trailing "+" for "or any later version"), or "LicenseRef-" and such a name.
bool is_spdx_identifier(std::string_view id) {
  constexpr std::string_view reference = "LicenseRef-";
  if (id.starts_with(reference))
    id.remove_prefix(reference.size());
  else if (id.ends_with('+'))
    id.remove_suffix(1);
  if (id.empty() || !is_letter_or_digit(id.front())) return false;
  return std::all_of(id.begin(), id.end(),
                     [](char c) { return is_letter_or_digit(c) || c == '-' || c == '.'; });
}

// A DOI: "10.", a registrant code of at least four digits (with subdivisions ".NNN" if any), "/"
// and a suffix of printable characters without blanks.
bool is_doi(std::string_view doi) {
  if (!doi.starts_with("10.")) return false;
  std::size_t at = 3;
  std::size_t digits = 0;
  while (at < doi.size() && is_digit(doi[at])) {
    ++at;
    ++digits;
  }
  if (digits < 4) return false;
  while (at + 1 < doi.size() && doi[at] == '.' && is_digit(doi[at + 1])) {
    ++at;
    while (at < doi.size() && is_digit(doi[at]))
      ++at;
  }
  if (at >= doi.size() || doi[at] != '/' || at + 1 == doi.size()) return false;
  return std::none_of(doi.begin() + static_cast<std::ptrdiff_t>(at), doi.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
}

// An ORCID iD "0000-0002-1825-0097": four groups of four, the last character a check digit
// after ISO 7064 MOD 11-2 ("X" for ten). Gives what is wrong, or nothing.
enum class OrcidForm { valid, malformed, wrong_check_digit };

OrcidForm orcid_form(std::string_view id) {
  if (id.size() != 19) return OrcidForm::malformed;
  int total = 0;
  int position = 0;
  for (std::size_t k = 0; k < id.size(); ++k) {
    const char c = id[k];
    if (k % 5 == 4) {
      if (c != '-') return OrcidForm::malformed;
      continue;
    }
    if (++position == 16) {
      if (!is_digit(c) && c != 'X') return OrcidForm::malformed;
      const int check = (12 - total % 11) % 11;
      const char expected = check == 10 ? 'X' : static_cast<char>('0' + check);
      return c == expected ? OrcidForm::valid : OrcidForm::wrong_check_digit;
    }
    if (!is_digit(c)) return OrcidForm::malformed;
    total = (total + (c - '0')) * 2;
  }
  return OrcidForm::malformed;
}

// The address of the site's folder: http or https, a host, and no blank, quote, "?" or "#",
// which an address in a sitemap or a link cannot hold as they are.
bool is_site_address(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("https://"))
    rest = url.substr(8);
  else if (url.starts_with("http://"))
    rest = url.substr(7);
  else
    return false;
  if (rest.empty() || rest.front() == '/') return false;
  constexpr std::string_view refused = " \"'<>\\^`{|}?#";
  return std::none_of(rest.begin(), rest.end(), [&refused](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || refused.find(c) != std::string_view::npos;
  });
}

// "'key' what": the start of most faults.
std::string about(std::string_view key, std::string_view what) {
  std::string text;
  text.reserve(key.size() + what.size() + 3);
  text.append("'").append(key).append("' ").append(what);
  return text;
}

struct Finding {
  std::uint32_t line;
  std::uint32_t column;
  std::string text;
};

// Reads the keys of the file's tables into a Collection, noting each fault and unknown key
// with its position in the file.
class CollectionReader {
 public:
  void read(const toml::table& file);

  Collection collection;
  std::vector<Finding> faults;
  std::vector<Finding> warnings;

 private:
  void fault(const toml::source_region& where, std::string text) {
    faults.push_back({where.begin.line, where.begin.column, std::move(text)});
  }
  void unknown_key(const toml::key& key, std::string_view table) {
    const toml::source_region& where = key.source();
    warnings.push_back({where.begin.line, where.begin.column,
                        "unknown key '" + (table.empty() ? "" : std::string(table) + ".") + shown(key.str()) +
                            "' is ignored"});
  }
  // A text that is not empty; nothing (and a fault) for anything else.
  std::optional<std::string> text(const toml::node& value, std::string_view key);
  std::optional<std::string> doi(const toml::node& value, std::string_view key);
  void date_published(const toml::node& value);
  void licence(const toml::node& value, std::string_view key);
  void url(const toml::node& value);
  void keywords(const toml::node& value);
  void authors(const toml::node& value);
  void author(const toml::table& table);
  void publication(const toml::node& value);
};

std::optional<std::string> CollectionReader::text(const toml::node& value, std::string_view key) {
  const toml::value<std::string>* string = value.as_string();
  if (string == nullptr) {
    fault(value.source(), about(key, "must be text in quotes"));
    return std::nullopt;
  }
  if (string->get().empty()) {
    fault(value.source(), about(key, "is empty"));
    return std::nullopt;
  }
  return string->get();
}

std::optional<std::string> CollectionReader::doi(const toml::node& value, std::string_view key) {
  std::optional<std::string> given = text(value, key);
  if (!given) return std::nullopt;
  std::string_view doi = *given;
  if (doi.starts_with(doi_resolver)) doi.remove_prefix(doi_resolver.size());
  if (!is_doi(doi)) {
    fault(value.source(), about(key, "must be a DOI such as 10.5281/zenodo.1234567"));
    return std::nullopt;
  }
  return std::string(doi);
}

void CollectionReader::date_published(const toml::node& value) {
  std::optional<CalendarDate> date;
  if (const toml::value<toml::date>* given = value.as_date()) {
    const toml::date& d = given->get();
    date = CalendarDate{d.year, d.month, d.day};
    if (!is_calendar_date(*date)) date.reset();
  } else if (const toml::value<std::string>* string = value.as_string()) {
    date = date_of_text(string->get());
  }
  if (!date) fault(value.source(), "'date_published' must be a date such as 2026-05-01");
  collection.date_published = date;
}

void CollectionReader::licence(const toml::node& value, std::string_view key) {
  const toml::value<std::string>* id = value.as_string();
  if (id == nullptr) {
    fault(value.source(), about(key, "must be text in quotes"));
  } else if (!is_spdx_identifier(id->get())) {
    fault(value.source(), about(key, "must be an SPDX licence identifier such as CC-BY-4.0"));
  } else {
    collection.licence = id->get();
  }
}

void CollectionReader::url(const toml::node& value) {
  std::optional<std::string> given = text(value, "url");
  if (!given) return;
  if (!is_site_address(*given)) {
    fault(value.source(),
          "'url' must be the address of the site's folder, such as https://example.org/molecules/ (http or "
          "https, without blanks, quotes, '?' or '#')");
    return;
  }
  if (!given->ends_with('/')) *given += '/';
  collection.url = std::move(given);
}

void CollectionReader::keywords(const toml::node& value) {
  const toml::array* list = value.as_array();
  if (list == nullptr) {
    fault(value.source(), "'keywords' must be a list of texts such as [\"water\", \"clusters\"]");
    return;
  }
  for (const toml::node& keyword : *list)
    if (std::optional<std::string> given = text(keyword, "keywords")) collection.keywords.push_back(*given);
}

void CollectionReader::authors(const toml::node& value) {
  const toml::array* list = value.as_array();
  if (list == nullptr || (!list->empty() && !list->is_array_of_tables())) {
    fault(value.source(), "'authors' must be a list of tables, one [[authors]] with its name per author");
    return;
  }
  for (const toml::node& entry : *list)
    author(*entry.as_table());
}

void CollectionReader::author(const toml::table& table) {
  Author& author = collection.authors.emplace_back();
  bool named = false;
  for (auto&& [key, value] : table) {
    if (key == "name") {
      if (std::optional<std::string> name = text(value, "authors.name")) author.name = std::move(*name);
      named = true;
    } else if (key == "orcid") {
      std::optional<std::string> given = text(value, "authors.orcid");
      if (!given) continue;
      std::string_view id = *given;
      if (id.starts_with(orcid_resolver)) id.remove_prefix(orcid_resolver.size());
      switch (orcid_form(id)) {
        case OrcidForm::valid:
          author.orcid = std::string(id);
          break;
        case OrcidForm::malformed:
          fault(value.source(), "'authors.orcid' must be an ORCID iD such as 0000-0002-1825-0097");
          break;
        case OrcidForm::wrong_check_digit:
          fault(value.source(),
                "'authors.orcid' " + std::string(id) + " has a wrong check digit: it is not an ORCID iD");
          break;
      }
    } else if (key == "affiliation") {
      author.affiliation = text(value, "authors.affiliation");
    } else {
      unknown_key(key, "authors");
    }
  }
  if (!named) fault(table.source(), "'authors.name' is missing: every author needs a name");
}

void CollectionReader::publication(const toml::node& value) {
  const toml::table* table = value.as_table();
  if (table == nullptr) {
    fault(value.source(), "'publication' must be a table: [publication] with its doi and citation");
    return;
  }
  Publication& publication = collection.publication.emplace();
  for (auto&& [key, entry] : *table) {
    if (key == "doi")
      publication.doi = doi(entry, "publication.doi");
    else if (key == "citation")
      publication.citation = text(entry, "publication.citation");
    else
      unknown_key(key, "publication");
  }
}

void CollectionReader::read(const toml::table& file) {
  const toml::key* licence_key = nullptr;
  for (auto&& [key, value] : file) {
    if (key == "title") {
      collection.title = text(value, "title");
    } else if (key == "description") {
      collection.description = text(value, "description");
    } else if (key == "version") {
      collection.version = text(value, "version");
    } else if (key == "date_published") {
      date_published(value);
    } else if (key == "licence" || key == "license") {
      // Both spellings are taken; the file gives one of them.
      if (licence_key != nullptr) {
        const toml::key& later = licence_key->source().begin < key.source().begin ? key : *licence_key;
        fault(later.source(), "'licence' and 'license' are the same key: give one of them");
        continue;
      }
      licence_key = &key;
      licence(value, key.str());
    } else if (key == "doi") {
      collection.doi = doi(value, "doi");
    } else if (key == "url") {
      url(value);
    } else if (key == "keywords") {
      keywords(value);
    } else if (key == "authors") {
      authors(value);
    } else if (key == "publication") {
      publication(value);
    } else {
      unknown_key(key, "");
    }
  }
}

bool earlier(const Finding& a, const Finding& b) {
  return std::tie(a.line, a.column) < std::tie(b.line, b.column);
}

std::string located(const Finding& finding) {
  return std::string(collection_file_name) + " line " + std::to_string(finding.line) + ": " + finding.text;
}

// Writes the name with each of its parts between two "/" escaped as a link name.
void write_path_name(std::ostream& out, std::string_view name) {
  for (std::size_t start = 0;;) {
    const std::size_t slash = name.find('/', start);
    out << url_escaped(name.substr(start, slash - start), kept_in_link_name);
    if (slash == std::string_view::npos) return;
    out << '/';
    start = slash + 1;
  }
}

}  // namespace

std::string doi_address(std::string_view doi) {
  std::ostringstream out;
  out << doi_resolver;
  write_path_name(out, doi);
  return out.str();
}

std::string orcid_address(std::string_view id) {
  return std::string(orcid_resolver).append(id);
}

std::optional<std::string> licence_address(std::string_view licence) {
  if (licence.starts_with("LicenseRef-")) return std::nullopt;
  std::ostringstream out;
  out << "https://spdx.org/licenses/";
  out << url_escaped(licence, kept_in_link_name);
  out << ".html";
  return out.str();
}

std::string site_address(std::string_view url, std::string_view relative) {
  constexpr char hex_digits[] = "0123456789ABCDEF";
  std::ostringstream out;
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80)
      out << c;
    else
      out << '%' << hex_digits[byte >> 4] << hex_digits[byte & 0xF];
  }
  write_path_name(out, relative);
  return out.str();
}

std::string CalendarDate::text() const {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
  return buffer;
}

CollectionReading read_collection(std::string_view text) {
  CollectionReading reading;
  toml::table file;
  try {
    file = toml::parse(text, std::string_view(collection_file_name));
  } catch (const toml::parse_error& error) {
    std::string description(error.description());
    if (!description.empty() && description.front() >= 'A' && description.front() <= 'Z')
      description.front() = static_cast<char>(description.front() - 'A' + 'a');
    reading.fault = located({error.source().begin.line, error.source().begin.column, shown(description)});
    return reading;
  }
  CollectionReader reader;
  reader.read(file);
  // toml++ keeps a table's keys in order of their names: the findings go in order of the file.
  std::stable_sort(reader.faults.begin(), reader.faults.end(), earlier);
  std::stable_sort(reader.warnings.begin(), reader.warnings.end(), earlier);
  if (!reader.faults.empty()) reading.fault = located(reader.faults.front());
  for (const Finding& warning : reader.warnings)
    reading.warnings.push_back(located(warning));
  reading.collection = std::move(reader.collection);
  return reading;
}

}  // namespace molsite
