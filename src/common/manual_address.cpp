#include "common/manual_address.hpp"

#include <system_error>

#include "common/web_text.hpp"
#include "install_paths.hpp"

namespace molsite {

namespace fs = std::filesystem;

std::string file_url(const fs::path& absolute) {
  return "file://" + url_escaped(absolute.string(), kept_in_file_url);
}

std::string manual_address_for(const fs::path& executable, std::string_view bin_folder,
                               std::string_view doc_folder, std::string_view configured) {
  fs::path bin(bin_folder);
  fs::path doc(doc_folder);
  if (executable.empty() || bin.is_absolute() || doc.is_absolute()) return std::string(configured);
  // The prefix is what is left of the program's folder once the bin folder is taken off its end.
  fs::path prefix = executable.parent_path();
  // With the bin folder "bin", /opt/m/bin/molsite leaves the prefix /opt/m.
  for (auto part = bin.end(); part != bin.begin();) {
    --part;
    // A bin folder written with a trailing slash, as "bin/", ends in an empty part that would
    // match no folder name.
    if (part->empty()) continue;
    if (prefix.filename() != *part) return std::string(configured);
    prefix = prefix.parent_path();
  }
  fs::path manual = prefix / doc;
  std::error_code error;
  if (!fs::is_regular_file(manual / "geometry_specification.html", error)) return std::string(configured);
  std::string address = file_url(manual.lexically_normal());
  if (!address.ends_with('/')) address += '/';
  return address;
}

std::string installed_manual_address_here() {
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  // An empty path makes manual_address_for return the configured address.
  if (error) executable.clear();
  return manual_address_for(executable, installed_bin_folder, installed_doc_folder, installed_manual_address);
}

}  // namespace molsite
