// Writes the report of a run as JSON.
#include "site/run_report.hpp"

#include "common/web_text.hpp"
#include "site/json_lists.hpp"

namespace molsite {

namespace {

void write_molecule(std::ostream& out, const MoleculeReport& molecule) {
  out << "{\"number\": " << molecule.number << ", \"name\": ";
  write_json_string(out, molecule.name);
  out << ", \"dataset\": ";
  write_json_string(out, molecule.dataset);
  out << ", \"dataset_missing\": " << (molecule.dataset_missing ? "true" : "false") << ", \"faults\": ";
  write_json_faults(out, molecule.faults);
  out << ", \"messages\": ";
  write_json_texts(out, molecule.messages);
  out << '}';
}

}  // namespace

std::vector<std::string> message_lines(std::string_view messages) {
  std::vector<std::string> lines;
  while (!messages.empty()) {
    const std::size_t end = messages.find('\n');
    lines.emplace_back(messages.substr(0, end));
    messages = end == std::string_view::npos ? std::string_view{} : messages.substr(end + 1);
  }
  return lines;
}

void write_run_report(std::ostream& out, const RunReport& report) {
  out << "{\"molsite_version\": ";
  write_json_string(out, report.molsite_version);
  out << ", \"list\": ";
  write_json_string(out, report.list);
  out << ", \"exit_status\": " << report.exit_status
      << ", \"completed\": " << (report.completed ? "true" : "false") << ", \"ended\": ";
  if (report.ended)
    write_json_string(out, *report.ended);
  else
    out << "null";
  const RunCounts& counts = report.counts;
  out << ",\n\"summary\": {\"molecules\": " << counts.molecules
      << ", \"pages_written\": " << counts.pages_written
      << ", \"files_unchanged\": " << counts.files_unchanged
      << ", \"with_geometry_faults\": " << counts.with_geometry_faults
      << ", \"datasets_missing\": " << counts.datasets_missing << "},\n\"warnings\": ";
  write_json_texts(out, report.warnings);
  out << ",\n\"molecules\": [";
  for (std::size_t k = 0; k < report.molecules.size(); ++k) {
    out << (k == 0 ? "\n" : ",\n");
    write_molecule(out, report.molecules[k]);
  }
  out << "\n],\n\"files\": {\"written\": ";
  write_json_texts(out, report.files_written);
  out << ", \"unchanged\": ";
  write_json_texts(out, report.files_unchanged);
  out << ", \"removed\": ";
  write_json_texts(out, report.files_removed);
  out << "}}\n";
}

}  // namespace molsite
