#include "run/stale_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "common/files.hpp"
#include "site/message_line.hpp"
#include "site/molecule_table.hpp"

namespace molsite {

namespace {

constexpr int open_flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// A path of the site as the run names it, from its name seen from the site's folder.
std::string site_path(std::string_view name) {
  return std::string(site_folder).append(name);
}

// A list's record as found in the site's folder: its text and its files, or why it cannot be
// trusted.
struct FoundRecord {
  bool read = false;               // the record is there and was read whole
  std::string text;                // as read
  std::optional<SiteFiles> files;  // an absent record holds no file
  std::string problem;             // when `files` is empty: "damaged" or the system's reason

  // Takes the files from the text read.
  void take_files() {
    files = read_site_manifest(text);
    if (!files) problem = "damaged";
  }
};

// Reads the record `name`, and its files unless told not to.
FoundRecord read_record(int site, const std::string& name, bool with_files = true) {
  FoundRecord record;
  const int fd = ::openat(site, name.c_str(), open_flags);
  if (fd < 0) {
    if (errno == ENOENT)
      record.files.emplace();
    else
      record.problem = std::strerror(errno);
    return record;
  }
  const Input input = read_regular_file(site_path(name), record.text, fd);
  if (input.status != InputStatus::read) {
    record.problem = input_failure_reason(input);
    return record;
  }
  record.read = true;
  if (with_files) record.take_files();
  return record;
}

// The records of the site's other lists, and whether each of them could be read: the files they
// name belong to those lists, and a record not read may name any file.
struct OtherLists {
  std::set<std::string, std::less<>> claimed;
  bool all_read = true;
};

OtherLists read_other_records(int site, const std::string& own, std::ostream& err) {
  OtherLists others;
  const int listing = ::openat(site, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* entries = listing < 0 ? nullptr : ::fdopendir(listing);
  if (entries == nullptr) {
    if (listing >= 0) ::close(listing);
    others.all_read = false;
    return others;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(entries))
    if (is_site_manifest_name(entry->d_name) && entry->d_name != own) names.emplace_back(entry->d_name);
  ::closedir(entries);
  for (const std::string& name : names) {
    FoundRecord record = read_record(site, name);
    if (!record.files) {
      write_message_line(err, "the record of another list's files '", shown(site_path(name)),
                         "' cannot be read (", record.problem,
                         "); no file that this list no longer writes was removed");
      others.all_read = false;
      continue;
    }
    for (auto& [file, print] : *record.files)
      others.claimed.insert(file);
  }
  return others;
}

enum class Outcome {
  removed,
  gone,           // not there any more
  changed,        // not the file that was written: kept
  cannot_remove,  // it could not be looked at or removed: kept, `error` tells why
};

// Removes `leaf` of `folder` when it is the regular file that held `print`, not following a
// symbolic link.
Outcome remove_if_unchanged(int folder, const std::string& leaf, const FilePrint& print, std::string& buffer,
                            int& error) {
  Descriptor file(::openat(folder, leaf.c_str(), open_flags));
  if (file.get() < 0) {
    error = errno;
    return error == ENOENT ? Outcome::gone : error == ELOOP ? Outcome::changed : Outcome::cannot_remove;
  }
  struct stat opened {};
  if (::fstat(file.get(), &opened) != 0) {
    error = errno;
    return Outcome::cannot_remove;
  }
  if (!S_ISREG(opened.st_mode) || static_cast<std::uint64_t>(opened.st_size) != print.size)
    return Outcome::changed;
  const Input input = read_regular_file(leaf, buffer, file.release(), print.size);
  if (input.status == InputStatus::failed) {
    error = input.error;
    return Outcome::cannot_remove;
  }
  if (input.status != InputStatus::read || FilePrint::of(buffer) != print) return Outcome::changed;
  // The name still stands for the file that was read.
  struct stat named {};
  if (::fstatat(folder, leaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != opened.st_dev ||
      named.st_ino != opened.st_ino)
    return Outcome::changed;
  if (::unlinkat(folder, leaf.c_str(), 0) == 0) return Outcome::removed;
  error = errno;
  return error == ENOENT ? Outcome::gone : Outcome::cannot_remove;
}

}  // namespace

ListFiles::ListFiles(std::string list_name, int count, bool site_locked)
    : list_name_(std::move(list_name)),
      index_path_(index_page_path(list_name_)),
      site_locked_(site_locked),
      lines_(static_cast<std::size_t>(std::max(count, 0)) + 1) {}

ListFiles::~ListFiles() {
  if (finished_) return;
  // A run that ended early: what it put in place is recorded beside what the last build wrote.
  try {
    std::string lines = placed_lines();
    if (lines.empty()) return;
    Descriptor site(::open(std::string(site_folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (site.get() < 0) return;
    const FoundRecord last = read_record(site.get(), site_manifest_name(list_name_));
    const std::optional<SiteFiles> placed = read_site_manifest(site_manifest_text(lines));
    if (last.files && placed)
      for (const auto& [name, print] : *last.files)
        if (!placed->contains(name)) append_site_manifest_line(lines, name, print);
    save(site_manifest_text(lines));
  } catch (...) {
    // Memory exhausted on the way out: the files stay, unrecorded.
  }
}

void ListFiles::placed(const Step& step) {
  std::string lines;
  for (const OutputFile& file : step.files) {
    std::string_view path = file.path;
    // The index page is every completed run's, never stale; and its date would make the record
    // change with every run.
    if (!path.starts_with(site_folder) || path == index_path_) continue;
    path.remove_prefix(site_folder.size());
    // A molecule's files come printed by its step, and streamed files by the writer; the site's
    // other files are printed here.
    append_site_manifest_line(lines, path,
                              step.molecule > 0 || file.write ? file.print : FilePrint::of(file.content));
  }
  const auto slot = static_cast<std::size_t>(std::max(step.molecule, 0));
  std::lock_guard lock(mutex_);
  if (slot < lines_.size()) lines_[slot].append(lines);
}

std::string ListFiles::placed_lines() {
  std::lock_guard lock(mutex_);
  std::size_t size = 0;
  for (const std::string& lines : lines_)
    size += lines.size();
  std::string all;
  all.reserve(size);
  for (std::size_t k = 1; k < lines_.size(); ++k)
    all.append(lines_[k]);
  if (lines_.empty()) return all;
  // The site's own files last, by name: several writers put them in place at the same time, in
  // any order.
  std::vector<std::string_view> own;
  for (std::string_view rest = lines_[0]; !rest.empty();) {
    const std::size_t end = rest.find('\n') + 1;  // every line ends in one
    own.push_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  auto name = [](std::string_view line) { return line.substr(line.find(' ', line.find(' ') + 1) + 1); };
  std::sort(own.begin(), own.end(),
            [&name](std::string_view a, std::string_view b) { return name(a) < name(b); });
  for (std::string_view line : own)
    all.append(line);
  return all;
}

void ListFiles::finish(std::ostream& err) {
  finished_ = true;
  std::string lines = placed_lines();
  {
    // The lines of each step are not needed any more: for a long list they run to megabytes.
    std::lock_guard lock(mutex_);
    std::vector<std::string>().swap(lines_);
  }
  std::string text = site_manifest_text(lines);
  Descriptor site(::open(std::string(site_folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (site.get() < 0) return;
  const std::string own = site_manifest_name(list_name_);
  // The record of a rebuild that changed nothing is the last build's, byte for byte, and one
  // that changed some files names the same ones: nothing is stale then. Only a record that names
  // other files is read line by line.
  FoundRecord last = read_record(site.get(), own, false);
  if (last.read) {
    if (last.text == text) return;
    if (name_the_same_files(text, last.text)) {
      save(text);
      return;
    }
    last.take_files();
  }
  if (!last.files) {
    write_message_line(err, "the record of this list's files '", shown(site_path(own)), "' cannot be read (",
                       last.problem, "); no file that this list no longer writes was removed");
    save(text);
    return;
  }
  // A first build, or one after a build that wrote nothing: nothing can be stale.
  if (last.files->empty()) {
    save(text);
    return;
  }
  std::vector<std::pair<std::string_view, FilePrint>> stale;
  if (const std::optional<SiteFiles> placed = read_site_manifest(text))
    for (const auto& [name, print] : *last.files)
      if (!placed->contains(name)) stale.emplace_back(name, print);
  if (stale.empty()) {
    save(text);
    return;
  }

  const OtherLists others = read_other_records(site.get(), own, err);
  // The molecules' folder is taken as it is: a symbolic link in its place is not followed.
  Descriptor pages(::openat(site.get(), std::string(molecules_folder_name).c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const std::size_t placed_size = lines.size();
  std::string buffer;
  for (const auto& [name, print] : stale) {
    if (others.claimed.contains(name)) continue;  // that list's file now
    const bool in_pages = name.starts_with(molecules_folder_name);
    const int folder = in_pages ? pages.get() : site.get();
    if (!site_locked_ || !others.all_read || folder < 0) {
      append_site_manifest_line(lines, name, print);  // to be seen to by a later run
      continue;
    }
    const std::string leaf(in_pages ? name.substr(molecules_folder_name.size()) : name);
    int error = 0;
    switch (remove_if_unchanged(folder, leaf, print, buffer, error)) {
      case Outcome::removed:
        removed_.push_back(site_path(name));
        break;
      case Outcome::gone:
        break;
      case Outcome::changed:
        write_message_line(err, "kept '", shown(site_path(name)),
                           "', which this list no longer writes: it was changed since molsite wrote it");
        break;
      case Outcome::cannot_remove:
        write_message_line(err, "cannot remove '", shown(site_path(name)),
                           "', which this list no longer writes: ", std::strerror(error), "; left as it is");
        append_site_manifest_line(lines, name, print);
        break;
    }
  }
  if (lines.size() != placed_size) text = site_manifest_text(lines);
  save(text);
}

void ListFiles::save(const std::string& text) {
  const std::string path = site_path(site_manifest_name(list_name_));
  try {
    FileReplacer replacer;
    replacer.replace(path, text);
  } catch (const FileError&) {
    // A record that cannot be saved must not speak for the files of an older build: without one
    // the next run removes nothing, which costs a stale file, never a good one.
    ::unlink(path.c_str());
  }
}

}  // namespace molsite
