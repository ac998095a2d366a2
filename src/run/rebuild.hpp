// What lets a rebuild take a molecule from the record of the last build instead of building it
// again: the fingerprints of everything a molecule's files are built from, the check that its
// files still hold what the last build wrote, and the record's own file beside the control file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.hpp"
#include "run/build_record.hpp"
#include "run/command_line.hpp"
#include "run/site_writer.hpp"
#include "site/catalogue.hpp"
#include "site/molecule_build.hpp"
#include "site/molecule_table.hpp"

namespace molsite {

/// The record of the last build of list `list_name`, kept in the working folder beside the
/// control file rather than in the site, which is copied to a web server as it is.
std::string build_record_path(const std::string& list_name);

/// The record at `path` for molecules 1..count, made by the program of identity `program`; an
/// empty one when there is none, it was made by another program or is damaged, or the site is
/// new (`first_build`: no file of the last build can be in place).
BuildRecord load_build_record(const std::string& path, std::uint64_t program, int count, bool first_build);

/// Saves the record of a complete build, molecule i with what `summaries`[i - 1] says of it. A
/// record that cannot be saved costs the next run time, not a file or a page, so the run does
/// not fail for it.
void save_build_record(const std::string& path, const BuildRecord& record,
                       std::span<const MoleculeSummary> summaries);

/// Whether the file at `file.path` still holds what the record says it held: told by its stamp
/// when that is the recorded one and was settled before the last build ended (`last_folder`,
/// the stamp of the file's folder then), else by reading the file into `buffer`. Sets the
/// file's stamp as it was found.
bool still_holds(OutputFile& file, const RecordedFile& recorded, const FileStamp& last_folder,
                 std::string& buffer);

/// The fingerprint of what every molecule's files are built from besides the molecule's own
/// part of the list and its files: the program, the options, the manual's address, the list's
/// name and page head. 0 when no record is kept (`program` is 0). The collection and --archive
/// change no molecule's file (only the catalogue, the sitemap and the archive, which are made
/// afresh at the end of every run) and so are not in it: a molecule's file that comes to show
/// anything of them must add it here.
std::uint64_t site_inputs(const SiteList& site, const RunOptions& options, const std::string& manual,
                          std::uint64_t program);

/// The fingerprint of everything molecule i's files are built from (the site's part, the
/// molecule's record and those of the molecules its page shows, its notes and its data set) when
/// its files can be kept in the record, else 0: molecules that share a file with another are
/// always built, and so are those whose notes or data set is neither read nor missing (a report
/// about it must be made afresh). Whatever a molecule's files are made of must go in here, or a
/// rebuild could keep a file it should change.
std::uint64_t recorded_inputs(const SiteList& site, std::uint64_t site_inputs, bool shares_files, int i,
                              const MoleculeTexts& texts);

/// Takes molecule i (`molecule` of the table) from the last build's record when it was built from
/// the same `inputs` and each of the files the record names still holds what that build wrote:
/// the step then lists them, in the order they are put in place, marked in place with their
/// stamps as found, and gets the molecule's messages; this build keeps the record, and the record
/// is returned. Otherwise nullptr, and the step's files are to be laid out afresh. `buffer` holds
/// a file read to compare.
const MoleculeRecord* take_from_record(const BuildRecord& last_build, BuildRecord& this_build, int i,
                                       const Molecule& molecule, std::uint64_t inputs, Step& step,
                                       std::string& buffer);

/// The record this build keeps of a molecule built from `inputs` into `built`.
MoleculeRecord record_of(std::uint64_t inputs, const MoleculeBuild& built);

}  // namespace molsite
