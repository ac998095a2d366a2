#include "site/coordinate_script.hpp"

#include "common/web_text.hpp"

namespace molsite {

void write_coordinate_script(std::ostream& out, std::string_view name, std::string_view coordinates) {
  out << "molsiteCoordinates(";
  write_json_string(out, name);
  out << ", ";
  write_json_string(out, coordinates);
  out << ");\n";
}

}  // namespace molsite
