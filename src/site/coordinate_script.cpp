#include "site/coordinate_script.hpp"

namespace molsite {

void write_json_string(std::ostream& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.put('"');
  // Runs of bytes that need no escape are written in one go: a coordinate file has only its
  // line feeds to escape.
  std::size_t run = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.write(text.data() + run, static_cast<std::streamsize>(k - run));
    run = k + 1;
    switch (c) {
      case '"':
        out << "\\\"";
        break;
      case '\\':
        out << "\\\\";
        break;
      case '\n':
        out << "\\n";
        break;
      case '\t':
        out << "\\t";
        break;
      case '\r':
        out << "\\r";
        break;
      default:
        out << "\\u00" << hex[c >> 4] << hex[c & 0xf];
    }
  }
  out.write(text.data() + run, static_cast<std::streamsize>(text.size() - run));
  out.put('"');
}

void write_coordinate_script(std::ostream& out, std::string_view name, std::string_view coordinates) {
  out << "molsiteCoordinates(";
  write_json_string(out, name);
  out << ", ";
  write_json_string(out, coordinates);
  out << ");\n";
}

}  // namespace molsite
