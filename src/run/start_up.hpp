// The start-up of a run: everything a run needs is checked before anything is written (the
// control file, the data-set folder and that it holds the list's data sets), the likely mistakes
// of the list are warned of, and then the site's folders are created and the site is locked, so
// that two runs never write it at the same time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/files.hpp"
#include "run/command_line.hpp"
#include "run/console.hpp"
#include "site/molecule_table.hpp"

namespace molsite {

/// A site whose start-up checks passed and whose folders are there.
struct StartedSite {
  SiteList list;
  std::string control_text;                    ///< files.txt as read, for the archive (else empty)
  std::optional<std::string> collection_text;  ///< collection.toml as read, when there is one
  std::vector<bool> shares_files;  ///< molecule i at i - 1: its page or coordinate file is another's too
  bool first_build = false;        ///< the page folder was created by this run
  FolderLock lock;                 ///< held on the site folder until the run ends
};

/// Reads the control file of the working folder for the list of `command` and the collection's metadata
/// beside it, checks the data-set folder and that it holds the list's data sets, warns of likely mistakes in
/// the records, of keys of collection.toml that mean nothing and of names cut or shared, then creates the
/// output folders and takes the lock on the site, waiting for another run to end unless told not to. Ends the
/// run on a fault (RunEnded), its message written, with nothing created.
StartedSite start_up(CommandLine& command, Console& console);

/// Checks, before anything is written, that the report of the run can go to `path`: a regular
/// file or none, which is replaced whole like the site's files. Anything else in its place (a
/// folder, a device, a symbolic link) ends the run (RunEnded), rather than being replaced or
/// written through; so does a file the run reads (files.txt, collection.toml, the record of the
/// last build of list `list_name`, a data set).
void check_report_path(Console& console, const std::string& path, const std::string& list_name);

}  // namespace molsite
