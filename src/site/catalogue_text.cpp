// Escaping of names for the catalogue page and the thumbnails.
#include "site/catalogue_text.hpp"

#include "common/web_text.hpp"

namespace molsite {

void write_markup_text(std::ostream& out, std::string_view text) {
  for_each_utf8_character(text, [&out](std::string_view c) {
    if (c.size() > 1) {
      out << c;
      return;
    }
    switch (c[0]) {
      case '&':
        out << "&amp;";
        break;
      case '<':
        out << "&lt;";
        break;
      case '>':
        out << "&gt;";
        break;
      case '"':
        out << "&quot;";
        break;
      case '\'':
        out << "&#39;";
        break;
      case '\t':
      case '\n':
      case '\r':
        out << c;
        break;
      default:
        if (static_cast<unsigned char>(c[0]) < 0x20 || c[0] == 0x7F)
          out << replacement_character;
        else
          out << c;
    }
  });
}

}  // namespace molsite
