// How to cite a collection: a citation as plain text, a BibTeX entry and a CITATION.cff file
// (Citation File Format 1.2.0), all from the collection's metadata. Every text from
// collection.toml is text in each of them: escaped for TeX in BibTeX and quoted for YAML in the
// CFF, so that no title or name breaks the entry or the file it goes into.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "site/collection.hpp"

namespace molsite {

/// The text on one line: line breaks, tabs and other control characters become blanks, runs of
/// blanks one blank, and the blanks at either end go.
std::string single_line_text(std::string_view text);

/// A person's name in its parts, as citations list it.
struct PersonName {
  std::string given;     ///< "Johannes Diderik"; empty for a name of one word
  std::string particle;  ///< "van der"
  std::string family;    ///< "Waals"
  std::string suffix;    ///< "Jr."
  bool operator==(const PersonName&) const = default;
};

/// The parts of a name as collection.toml gives it. "Family, Given" and "Family, Suffix, Given"
/// are taken as written. Otherwise the last word is the family name, a "Jr.", "Sr.", "II", "III"
/// or "IV" after it the suffix, and the words before it that begin with a small letter ("van
/// der", "de la") the particle; a name of one word is a family name alone. Blanks are
/// collapsed.
PersonName split_name(std::string_view name);

/// The collection's citation as one line of text:
///   "Lovelace, Ada; Babbage, Charles (2026). Title. Version 1.2. https://site/. https://doi.org/DOI"
/// leaving out what the collection does not give.
std::string plain_citation(const Collection& collection);

/// The key of the collection's BibTeX entry: the first author's family name, the year and the
/// first word of the title, in ASCII letters and digits ("lovelace2026water"); the same
/// metadata always gives the same key.
std::string bibtex_key(const Collection& collection);

/// Writes the collection's BibTeX entry, an @misc (which every BibTeX style and biblatex know)
/// with author, title, year, note (the version), doi, url and keywords, as the collection gives
/// them. TeX's special characters in texts are written as commands ("\&", "\textbackslash{}"),
/// so the entry's braces always balance.
void write_bibtex(std::ostream& out, const Collection& collection);

/// Writes CITATION.cff: cff-version 1.2.0, message, type dataset, title, abstract, authors (with
/// family and given names, name particle and suffix, ORCID iD as an address, affiliation),
/// version, doi, date-released, license, url, keywords, and, when the collection names a
/// publication, the article as preferred-citation. Every text is a double-quoted YAML scalar.
/// The format needs authors: without any, the authors are the entity "anonymous".
void write_citation_cff(std::ostream& out, const Collection& collection);

}  // namespace molsite
