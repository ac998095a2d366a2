// The archive of a collection, LIST.zip, for a data repository or a journal's supporting
// information: everything the site was built from and what it gives for machines, in one zip
// with the SHA-256 of every file. The same inputs always give the same bytes (members in a fixed
// order, each dated 1980-01-01 00:00 with the mode rw-r--r--, no owner and no time in any extra
// field), so an archive that did not change is left untouched like every file of the site.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "site/collection.hpp"

namespace molsite {

/// One file of an archive: its name inside the archive ("LIST/files.txt") and its bytes.
struct ArchiveMember {
  std::string name{};
  std::string_view bytes{};  ///< must outlive the writing of the archive
};

/// An archive that cannot be made (a member's name that is not a safe relative name, a name
/// given twice, or a fault of the zip library).
class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A name for a file inside an archive, made from a relative path: valid UTF-8, parts separated
/// by "/", with no empty part, no "." and no ".." (which becomes "__"), and control characters
/// and "\" as "_", so that unpacking the archive puts every file inside its folder.
std::string archive_member_name(std::string_view path);

/// The zip archive of the members in the order given, compressed with deflate, each member a
/// regular file dated 1980-01-01 00:00 with the mode rw-r--r--; names beyond ASCII are marked as
/// UTF-8. Throws ArchiveError when a name is not one that archive_member_name gives (or empty)
/// or is given twice.
std::string zip_archive(std::span<const ArchiveMember> members);

/// SHA256SUMS of the members, in the form `sha256sum -c` checks: one line "<digest>  <name>"
/// per member, the names relative to `folder` (a prefix "LIST/" of every name, or empty).
std::string sha256sums(std::span<const ArchiveMember> members, std::string_view folder);

/// A file that goes into the archive, by its name relative to the folder it is read from.
struct CollectionFile {
  std::string name{};        ///< "Water.kvi", "data_molecules/Water.xyz"
  std::string_view bytes{};  ///< must outlive the writing of the archive; unused when `source` is given
  /// Where the file is read from while the archive is written, when its bytes are not in
  /// memory beforehand (see ReadSource); empty when they are.
  std::string source{};
};

/// Reads a file of the archive from its source, when the archive comes to it: its bytes, valid
/// until the next call, or nothing when it cannot be read (it is then left out of the archive,
/// and of SHA256SUMS). So a collection's data sets are read one at a time rather than held
/// in memory all at once.
using ReadSource = std::function<std::optional<std::string_view>(const std::string& source)>;

/// Everything the archive of a collection holds. In the archive every file is in the folder
/// named after the list ("LIST/"), laid out so that `molsite LIST data_sets` there builds the
/// site again.
struct CollectionArchive {
  std::string list_name{};                            ///< "LIST": the folder and the files' names
  std::string_view control_file{};                    ///< files.txt as read
  std::optional<std::string_view> collection_file{};  ///< collection.toml as read, when there is one
  std::vector<CollectionFile> notes{};                ///< notes files as read, by their names
  std::vector<CollectionFile> datasets{};             ///< data sets as read, by their names in the folder
  std::vector<CollectionFile> coordinate_files{};     ///< "data_molecules/STEM.xyz" as the site has them
  std::string_view extended_xyz{};                    ///< LIST.xyz
  std::string_view catalogue_data{};                  ///< LIST.json
  std::string_view citation_cff{};                    ///< CITATION.cff
  std::string_view readme{};                          ///< README.txt
};

/// The members of the collection's archive, in this order: README.txt, CITATION.cff, files.txt,
/// collection.toml, the notes files, data_sets/ (the data sets), data_molecules/ (the coordinate
/// files), LIST.xyz, LIST.json, and last SHA256SUMS (of every other member), all in "LIST/".
/// A file whose name comes twice (a data set that two molecules share) is taken once, the
/// first time. `sums` receives the text of SHA256SUMS, which the last member's bytes point to.
/// Every file must be in memory (no source).
std::vector<ArchiveMember> collection_archive_members(const CollectionArchive& archive, std::string& sums);

/// The zip archive of the collection (see collection_archive_members), the files with a source
/// read by `read` as the archive comes to them. Throws ArchiveError, and what `read` throws.
std::string collection_archive(const CollectionArchive& archive, const ReadSource& read = {});

/// The zip library and the compression library under it, with their versions: another version
/// may compress the same files to other bytes.
std::string_view zip_library_version();

/// Writes README.txt of the archive: what is inside, the licence and how to cite the collection,
/// and how to build the site again.
void write_archive_readme(std::ostream& out, const Collection& collection, std::string_view list_name,
                          std::string_view molsite_version);

}  // namespace molsite
