// Writes the lists that several JSON files of a site hold alike.
#include "site/json_lists.hpp"

#include "common/web_text.hpp"
#include "site/catalogue.hpp"

namespace molsite {

void write_json_texts(std::ostream& out, std::span<const std::string> texts) {
  out << '[';
  std::string_view separator;
  for (const std::string& text : texts) {
    out << separator;
    write_json_string(out, text);
    separator = ", ";
  }
  out << ']';
}

void write_json_faults(std::ostream& out, std::span<const std::string> codes) {
  out << '[';
  std::string_view separator;
  for (const std::string& code : codes) {
    out << separator << "{\"code\": ";
    write_json_string(out, code);
    out << ", \"words\": ";
    write_json_string(out, fault_words(code));
    out << '}';
    separator = ", ";
  }
  out << ']';
}

}  // namespace molsite
