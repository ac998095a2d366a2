// Writing the index page: opening with the date, one five-line entry per molecule, closing.
#include "site/index_page.hpp"

#include "common/fields.hpp"

namespace molsite {

std::string date_text(const std::tm& when) {
  // The program never changes its locale, so names are the English ones of the C locale.
  char buffer[64];
  std::size_t length = std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y", &when);
  return std::string(buffer, length);
}

std::string current_date_text() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return date_text(local);
}

void write_index_opening(std::ostream& index, std::string_view date) {
  index << "  <HTML>\n"
        << "  <BODY>\n"
        << " Date:" << date << '\n';
}

void write_index_head(std::ostream& index, const std::vector<std::string>& head_lines) {
  for (const std::string& line : head_lines)
    index << line << '\n';
}

void write_index_row(std::ostream& index, const Molecule& molecule, int i) {
  index << "&nbsp; &nbsp;" << nbsp_pad(i) << int_field(i, 5) << "  &nbsp; &nbsp;\n"
        << "<a href=\"./" << viewer_page_name(molecule) << "\"> (JSmol)</a> &nbsp; &nbsp;\n"
        << molecule.species << '\n'
        << "<a name=\"" << molecule.page_stem << "\"></a><BR>\n"
        << '\n';
}

void write_index_closing(std::ostream& index) {
  index << "</TABLE></LEFT>\n"
        << "  <HTML><BODY>\n";
}

}  // namespace molsite
