// The files of the site that a list no longer has. Once a run has completed, everything that
// molsite wrote in the site for the list is either current or gone: the files that the list's
// last build put in place and this run did not (the pages, coordinate files, scripts and
// thumbnails of molecules taken out of the list or renamed, the coordinate scripts after a run
// without --offline, the catalogue, its JSON file and the thumbnails after a run with
// --no-catalogue) are removed. Never removed: a file that the record of another list of the site
// names, a file that was changed since molsite wrote it (a warning names it, and it is kept), and
// anything but the regular file molsite wrote: a symbolic link is never followed, in the site's
// folder or out of it. Each list's record of its files is kept in the site (see site_manifest);
// the index page, which every completed run writes, is not in it.
//
// A run that ends early removes nothing, but the files it put in place join the list's record,
// so that a later run that completes can still remove those the list no longer has. Removing
// takes the site's lock, which the run holds: a run that could not lock the site removes
// nothing.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "run/site_writer.hpp"
#include "site/site_manifest.hpp"

namespace molsite {

class ListFiles {
 public:
  /// For a run of list `list_name` of `count` molecules; `site_locked` tells whether the run
  /// holds the site's lock.
  ListFiles(std::string list_name, int count, bool site_locked);
  /// A run that did not get to finish(): its files join the list's record, nothing is removed.
  ~ListFiles();
  ListFiles(const ListFiles&) = delete;
  ListFiles& operator=(const ListFiles&) = delete;

  /// Takes note of a step's files once they are all in place (a writer thread calls it; safe
  /// to call from several at once).
  void placed(const Step& step);

  /// After a completed run, every file of it in place: removes the files of the list's last
  /// build that this run did not put in place, writing a line on `err` for each one kept that
  /// would have gone, and saves the list's record of this run's files.
  void finish(std::ostream& err);

  /// The files that finish() removed, as the run names them ("../HTML Files/data_molecules/
  /// Old_jmol.html"), in the order of their names.
  const std::vector<std::string>& removed() const { return removed_; }

 private:
  // The record's lines of the files placed so far, in the order of the list.
  std::string placed_lines();
  void save(const std::string& text);

  const std::string list_name_;
  const std::string index_path_;
  const bool site_locked_;
  bool finished_ = false;
  std::mutex mutex_;
  // The record's lines of each step's files, by the step's molecule (the site's own at 0), so
  // that the record is the same whichever thread put which file in place. Guarded by mutex_.
  std::vector<std::string> lines_;
  std::vector<std::string> removed_;
};

}  // namespace molsite
