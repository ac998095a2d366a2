// The files of one molecule, each under its name, and the one order in which they are put in
// place. What is kept of each file depends on who keeps it (its content as built, its print in
// the record of the build); which file it is never depends on where it stands in a list.
#pragma once

#include <array>
#include <cstddef>

namespace molsite {

/// The files a molecule may have in the site.
enum class MoleculeFile {
  coordinates,        ///< the coordinate file that the viewer page loads
  coordinate_script,  ///< the coordinate file as a script, for pages opened from disk (--offline)
  thumbnail,          ///< the picture that the catalogue shows
  page,               ///< the viewer page
};

/// A molecule's files in the order they are put in place: the coordinate file first, then the
/// files made from it, the viewer page last, so that a page in place never points at a file
/// that is not.
constexpr std::array<MoleculeFile, 4> molecule_files_in_order() {
  return {MoleculeFile::coordinates, MoleculeFile::coordinate_script, MoleculeFile::thumbnail,
          MoleculeFile::page};
}

/// One `File` for each file a molecule may have, under its name, and which of them the molecule
/// has: the coordinate file and the page always, the coordinate script and the thumbnail when
/// they are written.
template <typename File>
struct MoleculeFileSet {
  File coordinates{};
  File coordinate_script{};
  File thumbnail{};
  File page{};
  bool with_coordinate_script = false;
  bool with_thumbnail = false;

  bool has(MoleculeFile file) const {
    switch (file) {
      case MoleculeFile::coordinate_script:
        return with_coordinate_script;
      case MoleculeFile::thumbnail:
        return with_thumbnail;
      case MoleculeFile::coordinates:
      case MoleculeFile::page:
        break;
    }
    return true;
  }

  /// How many files the molecule has.
  std::size_t count() const { return 2 + (with_coordinate_script ? 1 : 0) + (with_thumbnail ? 1 : 0); }

  File& operator[](MoleculeFile file) { return pick(*this, file); }
  const File& operator[](MoleculeFile file) const { return pick(*this, file); }

  /// Calls `visit(file, value)` for each file the molecule has, in the order they are put in
  /// place.
  template <typename Visit>
  void for_each(Visit&& visit) {
    for (MoleculeFile file : molecule_files_in_order())
      if (has(file)) visit(file, (*this)[file]);
  }
  template <typename Visit>
  void for_each(Visit&& visit) const {
    for (MoleculeFile file : molecule_files_in_order())
      if (has(file)) visit(file, (*this)[file]);
  }

  /// Two sets are equal when they have the same files and those are equal.
  friend bool operator==(const MoleculeFileSet& a, const MoleculeFileSet& b) {
    if (a.with_coordinate_script != b.with_coordinate_script || a.with_thumbnail != b.with_thumbnail)
      return false;
    for (MoleculeFile file : molecule_files_in_order())
      if (a.has(file) && !(a[file] == b[file])) return false;
    return true;
  }

 private:
  template <typename Set>
  static auto& pick(Set& set, MoleculeFile file) {
    switch (file) {
      case MoleculeFile::coordinates:
        break;
      case MoleculeFile::coordinate_script:
        return set.coordinate_script;
      case MoleculeFile::thumbnail:
        return set.thumbnail;
      case MoleculeFile::page:
        return set.page;
    }
    return set.coordinates;
  }
};

}  // namespace molsite
