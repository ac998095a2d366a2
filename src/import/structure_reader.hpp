// Reading structure files of any format that Open Babel reads, chosen by the file's extension,
// into imported structures: every structure of a file, in the file's order.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/dataset_text.hpp"

namespace molsite {

/// What one structure file gave.
struct FileReading {
  std::string format;       ///< the extension that chose the format, in lower case ("sdf")
  std::string description;  ///< the format's name as Open Babel gives it ("MDL MOL format")
  std::vector<ImportedStructure> structures;
  /// Why reading ended before the end of the file (the file's own structures before that point
  /// are in `structures`); nullopt when the whole file was read.
  std::optional<std::string> failure;
};

/// Reads every structure of a file. A structure without a title of its own (Open Babel gives
/// such a structure the file's name) has an empty title. An empty structure without a title at
/// the very end of a file (the end record of a PDB file after its last model) is not a
/// structure. A structure of more than max_geometry_atoms atoms comes with its title and its
/// `oversized_atom_count` only, and Open Babel is asked to perceive nothing of it (no bonds,
/// and so no bond orders, aromaticity or hydrogens). A file that cannot be opened, is not a
/// regular file, is larger than max_structure_file_size, has no readable format or gives no
/// structure has a `failure`. `keep_going`, when given, is asked after each structure; when it
/// says no, reading stops there without a failure (and what was read is not complete).
FileReading read_structure_file(const std::filesystem::path& file,
                                const std::function<bool()>& keep_going = {});

}  // namespace molsite
