// The record, kept in the site's folder, of the files that one list's last build put in the site:
// each file by its name seen from the site's folder, with its size and the fingerprint of what it
// held. It tells a later build of the list which of its files it no longer writes, and the builds
// of the other lists which files of the site are this list's.
//
// It lives in the site rather than beside files.txt because the lists that share a site may be
// built from different working folders, and each must see what the others write; a site that is
// deleted or moved takes it along, so it never speaks of files that are not there. It is hidden
// (".LIST.molsite-files") and holds only names and numbers that the site shows anyway.
//
// The record is text, one file a line in the order the list puts them in place, and ends with a
// fingerprint of the whole. A record that is
// cut short or damaged in any way, or that names a file outside the site's folder and its
// molecules' folder, is not trusted at all: then no file is removed for it.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/fingerprint.hpp"

namespace molsite {

/// One file of a list in the site: its name seen from the site's folder ("list.json",
/// "data_molecules/Water_jmol.html") and what it held.
struct ListFile {
  std::string name;
  FilePrint print;
  bool operator==(const ListFile&) const = default;
};

/// A list's files in the site by name, as a record gives them.
using SiteFiles = std::map<std::string, FilePrint>;

/// The name of list `list_name`'s record in the site's folder: ".LIST.molsite-files".
std::string site_manifest_name(std::string_view list_name);

/// Whether `name`, a file of the site's folder, is the record of some list.
bool is_site_manifest_name(std::string_view name);

/// Whether a record may name `name`: a file of the site's folder, or one of its molecules' folder
/// ("data_molecules/NAME"), and nothing else (no other folder, no "..", no NUL).
bool is_site_file_name(std::string_view name);

/// Appends the line of one file to the lines of a record.
void append_site_manifest_line(std::string& lines, std::string_view name, const FilePrint& print);

/// The record as it is saved, of the lines given (see append_site_manifest_line) in their order.
/// A file named twice (two molecules that share it) is written twice, and the later line holds.
std::string site_manifest_text(std::string_view lines);

/// The record of `files` as it is saved, one line each in the order given.
std::string site_manifest_text(std::span<const ListFile> files);

/// Whether two records, as saved, name the same files in the same order, whatever the files
/// held: then neither names a file that the other does not. Looks at nothing but the names.
bool name_the_same_files(std::string_view record, std::string_view other);

/// The record saved as `text`, the later line holding for a file named twice; nullopt when it is
/// not one, or damaged, or names a file that is_site_file_name refuses.
std::optional<SiteFiles> read_site_manifest(std::string_view text);

}  // namespace molsite
