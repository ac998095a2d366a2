#include "site/message_line.hpp"

namespace molsite {

std::string shown(std::string_view path) {
  std::string text(path);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return text;
}

}  // namespace molsite
