// Where the fault reports send the reader: the installed user manual. molsite may be installed
// under another prefix than the one it was configured for (cmake --install --prefix), so the
// manual is first looked for beside the running program.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace molsite {

/// The manual's folder as a file URL ending in "/": `<prefix>/<doc folder>/` when the program
/// runs as `<prefix>/<bin folder>/molsite` and that folder holds the manual, else `configured`.
/// The two folders are the relative install folders molsite was configured with.
std::string manual_address_for(const std::filesystem::path& executable, std::string_view bin_folder,
                               std::string_view doc_folder, std::string_view configured);

/// The manual address for this process (the running program found through /proc/self/exe).
std::string installed_manual_address_here();

/// A file URL for an absolute path: "file://" and the path, with every byte other than letters,
/// digits, "/", "-", ".", "_" and "~" written as %XX.
std::string file_url(const std::filesystem::path& absolute);

}  // namespace molsite
