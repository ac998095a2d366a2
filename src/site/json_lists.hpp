// Lists that several JSON files of a site hold alike: a list of texts, and the faults of a
// molecule's geometry as objects with their code and their words.
#pragma once

#include <ostream>
#include <span>
#include <string>

namespace molsite {

/// Writes the texts as a JSON array of strings: ["a", "b"].
void write_json_texts(std::ostream& out, std::span<const std::string> texts);

/// Writes fault codes (see fault_code) as a JSON array of objects with each code and its words:
/// [{"code": "label_too_long", "words": "..."}], the words empty for an unknown code.
void write_json_faults(std::ostream& out, std::span<const std::string> codes);

}  // namespace molsite
