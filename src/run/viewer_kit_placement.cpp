#include "run/viewer_kit_placement.hpp"

#include <filesystem>
#include <system_error>

#include "common/files.hpp"
#include "install_paths.hpp"
#include "site/message_line.hpp"
#include "site/viewer_kit.hpp"

namespace molsite {

namespace fs = std::filesystem;

namespace {

// Whether the folder may be written: it holds the kit's note (an earlier kit, or one written in
// part) or nothing at all. Creates it when it is not there.
bool is_ours(const std::string& folder) {
  // Looked at by its name without the final "/", so that a file or a link of that name is seen
  // as what it is.
  const fs::path name = fs::path(folder).parent_path();
  std::error_code error;
  const fs::file_status own = fs::symlink_status(name, error);
  if (own.type() == fs::file_type::not_found) {
    if (!fs::create_directory(name, error) && error)
      throw FileError("create the folder", folder, error.value());
    return true;
  }
  if (error) throw FileError("look at the folder", folder, error.value());
  // A link to a folder is followed: the user's link to a kit of molsite's own is written through.
  if (!fs::is_directory(fs::status(name, error))) return false;
  if (fs::is_regular_file(fs::symlink_status(folder + std::string(viewer_kit_note_name), error))) return true;
  const bool empty = fs::is_empty(name, error);
  if (error) throw FileError("read the folder", folder, error.value());
  return empty;
}

}  // namespace

KitPlacement place_viewer_kit(const std::string& folder, std::ostream& err) {
  if (!viewer_kit_built()) {
    write_message_line(err, "no viewer written to '", folder,
                       "': this molsite was built without its viewer kit");
    return KitPlacement::not_built;
  }
  if (!is_ours(folder)) {
    write_message_line(err, "'", folder, "' is not molsite's viewer kit (no ", viewer_kit_note_name,
                       " in it); left as it is");
    return KitPlacement::left_alone;
  }
  FileReplacer files;
  files.replace(folder + std::string(viewer_kit_note_name), viewer_kit_note(molsite_version));
  for (const KitFile& file : viewer_kit_files())
    files.replace(folder + std::string(file.name), file.content);
  return KitPlacement::placed;
}

}  // namespace molsite
