// The record of a site's last build, kept beside the control file: for every molecule, a
// fingerprint of everything its files (coordinate file, viewer page and the others a run may
// write) were built from, the size and fingerprint of each file as it was written with the file
// system's stamp of it, the lines the molecule printed and what the catalogue says of it; and the
// same of the site's archive, when it has one. A rebuild that
// finds a molecule's inputs unchanged and its files still holding what was written takes the molecule from
// the record instead of reading, converting and writing its geometry again. Whether a file still holds what
// was written is told by its stamp when the stamp was settled before the build ended (see
// FileStamp::settled_before), else by reading it.
//
// The record is only ever a shortcut: a molecule whose record is missing, made by another build of
// the program, or damaged, or whose files were changed, moved or removed since, is built as in a
// first build. Deleting the record costs time, never a file.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.hpp"
#include "common/fingerprint.hpp"
#include "site/molecule_files.hpp"

namespace molsite {

/// One of a molecule's files: what it held, and its stamp once it held it (empty when none
/// could be taken: the file is then read to be compared).
struct RecordedFile {
  FilePrint print;
  FileStamp stamp;
  bool operator==(const RecordedFile&) const = default;
};

/// A molecule's files as its last build wrote them, by name.
using RecordedFiles = MoleculeFileSet<RecordedFile>;

/// One molecule's files as its last build wrote them.
struct MoleculeRecord {
  std::uint64_t inputs = 0;  ///< fingerprint of what the files were built from; 0: no record
  RecordedFiles files;
  std::string messages;  ///< the molecule's lines on standard error
  /// What the catalogue says of the molecule, as a saved record holds it. A record being built
  /// leaves it empty: the run holds the summaries, and hands them to write().
  std::string summary;
  bool with_faults = false;
  bool dataset_missing = false;
};

/// The archive of the site (LIST.zip) as the build that wrote it left it, so that a rebuild whose
/// archive would hold the same keeps it without deflating it again.
struct ArchiveRecord {
  std::uint64_t inputs = 0;  ///< fingerprint of everything the archive holds; 0: no archive
  RecordedFile file;         ///< the zip as written
  /// The stamp of the site's folder when that build ended: the zip's stamp tells an untouched
  /// file only when settled before it.
  FileStamp folder;
  bool operator==(const ArchiveRecord&) const = default;
};

class BuildRecord {
 public:
  /// An empty record for molecules 1..count, made by the program of identity `program`.
  BuildRecord(std::uint64_t program, int count);
  /// The record in `text` (as `text()` gives it) for molecules 1..count; an empty one, which
  /// finds no molecule, when it was made by another program or is damaged in any way.
  static BuildRecord from_text(std::string_view text, std::uint64_t program, int count);

  /// The record of molecule i (1-based) when it was built from exactly `inputs`, else nullptr.
  const MoleculeRecord* find(int molecule, std::uint64_t inputs) const;
  /// Keeps the record of molecule i. Different molecules may be kept from different threads at
  /// the same time.
  void keep(int molecule, MoleculeRecord record);
  /// Sets the stamp of molecule i's file `file` as it was put in place, to a record kept before
  /// that has the file.
  void stamp(int molecule, MoleculeFile file, const FileStamp& stamp);

  /// The stamp of the folder of the molecules' files when the build ended (empty while unknown):
  /// only file stamps settled before it tell an untouched file.
  const FileStamp& folder() const { return folder_; }
  void set_folder(const FileStamp& folder) { folder_ = folder; }
  /// The site's archive; inputs 0 when the build wrote none.
  const ArchiveRecord& archive() const { return archive_; }
  void set_archive(const ArchiveRecord& archive) { archive_ = archive; }
  /// The record as it is saved: compact, with a fingerprint of the whole that tells a file cut
  /// short or damaged.
  std::string text() const;
  /// Writes text() into `out` molecule by molecule, without holding it whole (a long list's
  /// record runs to megabytes); with `summary_of`, each molecule's summary is the text it gives
  /// for the molecule's number instead of the one kept.
  void write(std::ostream& out, const std::function<std::string(int molecule)>& summary_of = {}) const;

 private:
  std::uint64_t program_;
  FileStamp folder_;
  ArchiveRecord archive_;
  std::vector<MoleculeRecord> molecules_;  // molecule i at i - 1
};

/// The identity of the running program: its version and the program file (its place, size and
/// time stamps), so that a record made by another build is never trusted. 0 when the program
/// file cannot be looked at; a record is then neither read nor written.
std::uint64_t program_identity();

}  // namespace molsite
