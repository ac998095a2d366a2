// Puts the viewer kit beside the site after a completed run: the folder "../jsmol/" that every
// viewer page loads its viewer from. molsite writes the folder only while it is molsite's own kit;
// a folder that holds anything else (JSmol itself, put there by the user) is never touched.
#pragma once

#include <ostream>
#include <string>

namespace molsite {

/// Where the kit goes, seen from the working folder.
inline constexpr const char* viewer_kit_folder = "../jsmol/";

/// What became of the kit's folder.
enum class KitPlacement {
  placed,      ///< every file of the kit is in place (those that held their content untouched)
  left_alone,  ///< the folder holds something that is not molsite's kit; one line says so
  not_built,   ///< this build of molsite has no kit; one line says that no viewer was written
};

/// Writes the kit into `folder` (a path ending in "/") when the folder does not exist, is empty,
/// or holds the kit's note; each file is replaced safely and left untouched when it holds its
/// content already, the note first, so that a kit written only in part is still recognised. Says
/// on `err` when it writes nothing. Throws FileError when the folder or a file cannot be written.
KitPlacement place_viewer_kit(const std::string& folder, std::ostream& err);

}  // namespace molsite
