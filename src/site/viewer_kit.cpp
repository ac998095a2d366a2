/*
 * Hands out the kit's files and composes the note that goes beside them. The begin and end symbols
 * of each embedded file become a string view in one constant table, and viewer_kit_files returns a
 * span over that table without copying. MOLSITE_VIEWER_KIT decides at compile time whether the
 * symbols are named at all, so a build without the kit needs none of them and gives an empty span.
 * The note does not depend on that switch.
 */
#include "site/viewer_kit.hpp"

#include <array>

namespace molsite {

namespace {

#if MOLSITE_VIEWER_KIT
// The embedded files, in the order of cmake/viewer_kit.cmake's list: each lies between its
// begin and end symbols.
extern "C" {
extern const char molsite_viewer_kit_0_begin[], molsite_viewer_kit_0_end[];
extern const char molsite_viewer_kit_1_begin[], molsite_viewer_kit_1_end[];
extern const char molsite_viewer_kit_2_begin[], molsite_viewer_kit_2_end[];
extern const char molsite_viewer_kit_3_begin[], molsite_viewer_kit_3_end[];
}

// The length is the distance between the two symbols, so a zero byte inside a file does not cut it
// short.
std::string_view between(const char* begin, const char* end) {
  return {begin, static_cast<std::size_t>(end - begin)};
}

// The number in a symbol is the only tie between a name and its content: a change in the order of
// the CMake list must be made here too, or a name would be served with another file's bytes.
const std::array<KitFile, 4> embedded_files{{
    {"JSmol.min.js", between(molsite_viewer_kit_0_begin, molsite_viewer_kit_0_end)},
    {"3Dmol-min.js", between(molsite_viewer_kit_1_begin, molsite_viewer_kit_1_end)},
    {"3Dmol-min.js.LICENSE.txt", between(molsite_viewer_kit_2_begin, molsite_viewer_kit_2_end)},
    {"LICENSE-3Dmol.txt", between(molsite_viewer_kit_3_begin, molsite_viewer_kit_3_end)},
}};
#endif

}  // namespace

bool viewer_kit_built() {
#if MOLSITE_VIEWER_KIT
  return true;
#else
  return false;
#endif
}

std::span<const KitFile> viewer_kit_files() {
#if MOLSITE_VIEWER_KIT
  return embedded_files;
#else
  return {};
#endif
}

std::string viewer_kit_note(std::string_view version) {
  std::string note =
      "This folder is the viewer kit of a site built by molsite: the viewer that the site's pages\n"
      "load from here (JSmol.min.js, molsite's own viewer script, which draws with 3Dmol.js), and\n"
      "3Dmol.js with its licence (3Dmol-min.js, 3Dmol-min.js.LICENSE.txt, LICENSE-3Dmol.txt).\n"
      "\n"
      "Written by molsite ";
  note.append(version);
  note +=
      ". molsite replaces this folder's files at each build of the site, as long\n"
      "as this note is here.\n"
      "\n"
      "JSmol's own folder may take this one's place: remove this folder, this note included, and put\n"
      "JSmol's folder here under the name jsmol. molsite then leaves the folder alone.\n";
  return note;
}

}  // namespace molsite
