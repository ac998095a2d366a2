// The site's archive (--archive), LIST.zip: what each molecule gives it, noted by the molecule's
// step; and at the end of a completed run, the archive itself. It is made from the files as
// they are then, read again from the working folder and the site one at a time, unless
// everything it would hold is what the last build's archive held and that zip is still as the
// build wrote it: then it is kept, and a rebuild with nothing changed does not deflate the
// collection again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "run/build_record.hpp"
#include "run/site_writer.hpp"
#include "run/start_up.hpp"
#include "site/catalogue.hpp"
#include "site/molecule_build.hpp"

namespace molsite {

/// What the archive takes of one molecule, as the molecule's step found it.
struct MoleculeForArchive {
  std::optional<FilePrint> notes;    ///< the notes file as read, when it was read
  std::optional<FilePrint> dataset;  ///< the data set as read, when it was read
  FilePrint coordinates;             ///< the coordinate file as the molecule's files have it
};

/// What the archive takes of a molecule whose notes and data set were read as `texts` and
/// whose coordinate file holds what `coordinates` is the print of.
MoleculeForArchive molecule_for_archive(const MoleculeTexts& texts, const FilePrint& coordinates);

/// Everything the archive is made of besides the molecules' files themselves.
struct SiteArchive {
  const StartedSite& started;                     ///< the list, files.txt and collection.toml as read
  std::span<const MoleculeSummary> summaries;     ///< molecule i at i - 1
  std::span<const MoleculeForArchive> molecules;  ///< molecule i at i - 1
  std::string_view catalogue_data;                ///< LIST.json as the site has it
  std::uint64_t program;                          ///< see program_identity()
  std::string_view version;                       ///< molsite's version, for README.txt
};

/// Where the archive of list `list_name` goes, seen from the working folder.
std::string archive_path(std::string_view list_name);

/// The step that puts the archive in place: the zip kept as it is (its file marked in place, with
/// its stamp as found) when the last build's record says that it holds everything it would hold
/// now and the file is still as written, else made afresh. `this_build` receives the archive's
/// record; the zip's stamp, once it is in place, and the folder's, are for the caller to set.
/// `between_files` is called every so many files read, so that an interrupt can end the run while
/// the archive is made. Throws ArchiveError when the zip library fails.
Step archive_step(const SiteArchive& archive, const BuildRecord& last_build, BuildRecord& this_build,
                  const std::function<void()>& between_files);

}  // namespace molsite
