// The viewer kit: the folder beside the site that the viewer pages load their viewer from
// ("../../jsmol/JSmol.min.js" seen from a page). It holds molsite's own viewer script, 3Dmol.js
// with its licence files, and a note of molsite's own that marks the folder as molsite's kit. The
// files are embedded in the program when it is built; a build without them has no kit.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace molsite {

/// The note that marks a folder as molsite's viewer kit.
inline constexpr std::string_view viewer_kit_note_name = "molsite-viewer-kit.txt";

/// One embedded file of the kit: its name in the kit's folder and its whole content.
struct KitFile {
  std::string_view name;
  std::string_view content;
};

/// Whether this build of molsite holds the viewer kit.
bool viewer_kit_built();

/// The kit's files besides the note, exactly as they were embedded: the viewer script, 3Dmol.js
/// and its licence files. Empty when the build holds no kit.
std::span<const KitFile> viewer_kit_files();

/// The note's text: what the folder is, which version of molsite wrote it, that molsite replaces
/// it at each build, and that JSmol's own folder may take its place.
std::string viewer_kit_note(std::string_view version);

}  // namespace molsite
