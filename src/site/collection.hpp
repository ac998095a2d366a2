// A collection's metadata, from the file collection.toml beside files.txt: its title, authors,
// licence, DOI and the rest that a citation, a data repository and a search engine ask of a
// collection of molecules published as supporting information or as a benchmark. The file is
// optional and so is every key; a fault in it is one line naming the line and the key, and the
// run then ends before anything is written.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace molsite {

/// The name of the file, in the working folder.
inline constexpr std::string_view collection_file_name = "collection.toml";

/// A day of the calendar.
struct CalendarDate {
  int year = 1980;  ///< 1 to 9999
  int month = 1;    ///< 1 to 12
  int day = 1;      ///< 1 to the month's last day

  /// The date as "2026-05-01".
  std::string text() const;
  auto operator<=>(const CalendarDate&) const = default;
};

struct Author {
  std::string name{};                        ///< as written: "Ada Lovelace" or "Lovelace, Ada"
  std::optional<std::string> orcid{};        ///< the bare iD, "0000-0002-1825-0097"
  std::optional<std::string> affiliation{};  ///< as written
  bool operator==(const Author&) const = default;
};

/// The article that describes the collection.
struct Publication {
  std::optional<std::string> doi{};       ///< the bare DOI, "10.1021/..."
  std::optional<std::string> citation{};  ///< its citation as text
  bool operator==(const Publication&) const = default;
};

struct Collection {
  std::optional<std::string> title{};
  std::optional<std::string> description{};
  std::optional<std::string> version{};  ///< as written: "1.2", "2026a"
  std::optional<CalendarDate> date_published{};
  std::optional<std::string> licence{};  ///< an SPDX licence identifier, "CC-BY-4.0"
  std::optional<std::string> doi{};      ///< the bare DOI, "10.5281/zenodo.1234567"
  std::optional<std::string> url{};      ///< the address of the site's folder, ending in "/"
  std::vector<std::string> keywords{};
  std::vector<Author> authors{};  ///< in the order of the file
  std::optional<Publication> publication{};
  bool operator==(const Collection&) const = default;
};

/// What reading collection.toml gives: the collection, or the fault that ends the run.
struct CollectionReading {
  Collection collection;              ///< what the file says; meaningless when there is a fault
  std::optional<std::string> fault;   ///< the first fault in the file, one line without "molsite: "
  std::vector<std::string> warnings;  ///< keys that mean nothing here, in the order of the file
};

/// Reads the text of collection.toml (TOML 1.0). A syntax error and a key of the wrong kind or
/// form are faults, of which the first in the file is given: "collection.toml line 4:
/// 'date_published' must be a date such as 2026-05-01". Keys:
///   title, description, version: text; date_published: a TOML date or a text "YYYY-MM-DD";
///   licence (or license): an SPDX identifier; doi: a DOI 10.NNNN/... (or https://doi.org/...);
///   url: an http or https address; keywords: a list of texts;
///   [[authors]]: name (needed), orcid (an ORCID iD, its check digit checked; or
///   https://orcid.org/...), affiliation; [publication]: doi, citation.
/// Any other key is a warning and is ignored.
CollectionReading read_collection(std::string_view text);

/// The DOI as an address: "https://doi.org/10.5281/zenodo.1234567", each part of it between two
/// "/" escaped as a link name.
std::string doi_address(std::string_view doi);
/// The ORCID iD as an address: "https://orcid.org/0000-0002-1825-0097".
std::string orcid_address(std::string_view id);
/// The SPDX page of a licence of the SPDX list, "https://spdx.org/licenses/CC-BY-4.0.html";
/// nothing for a licence of one's own ("LicenseRef-..."), which has none.
std::optional<std::string> licence_address(std::string_view licence);
/// The address of a file of the site from the address of the site's folder (`url`, ending in
/// "/") and the file's name relative to that folder ("data_molecules/Water_jmol.html"): each
/// part of the name between two "/" escaped as a link name, and any byte of `url` beyond ASCII
/// as %XX.
std::string site_address(std::string_view url, std::string_view relative);

}  // namespace molsite
