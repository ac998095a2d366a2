// Writes a collection's archive with libarchive's zip writer, in memory.
//
// What keeps the bytes the same from one run to the next: the members come in the order given;
// no member has a time set, so the zip writer dates each 1980-01-01 00:00 (the earliest date
// of a zip, which does not depend on the time zone, as a set time would) and its extended
// timestamp field holds no time; owner and group are 0; the mode is fixed; the names are marked
// as UTF-8 whatever the locale.
#include "site/collection_archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <set>

#include "common/sha256.hpp"
#include "common/web_text.hpp"
#include "site/citation.hpp"

namespace molsite {

namespace {

constexpr int member_mode = 0644;

struct ArchiveDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

la_ssize_t append_to_string(archive*, void* target, const void* bytes, size_t size) {
  static_cast<std::string*>(target)->append(static_cast<const char*>(bytes), size);
  return static_cast<la_ssize_t>(size);
}

[[noreturn]] void fail(archive* a, std::string_view what) {
  const char* reason = archive_error_string(a);
  throw ArchiveError(std::string(what) + ": " + (reason != nullptr ? reason : "the zip library failed"));
}

void check(archive* a, int status, std::string_view what) {
  if (status != ARCHIVE_OK) fail(a, what);
}

// Writes the text as one word of a shell's command line, in single quotes when it needs them.
void write_shell_word(std::ostream& out, std::string_view text) {
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._+,/").find(c) != std::string_view::npos;
  });
  if (plain) {
    out << text;
    return;
  }
  out << '\'';
  for (char c : text)
    if (c == '\'')
      out << "'\\''";
    else
      out << c;
  out << '\'';
}

// Writes a zip archive member by member, in memory.
class ZipWriter {
 public:
  ZipWriter() : writer_(archive_write_new()), entry_(archive_entry_new()) {
    if (!writer_ || !entry_) throw ArchiveError("the zip library cannot make an archive");
    archive* a = writer_.get();
    check(a, archive_write_set_format_zip(a), "zip format");
    check(a, archive_write_set_format_option(a, "zip", "compression", "deflate"), "deflate");
    // zlib's usual level, named so that a change of the library's default cannot change the bytes.
    check(a, archive_write_set_format_option(a, "zip", "compression-level", "6"), "compression level");
    // Names as UTF-8, marked as such, whatever the locale of the run.
    check(a, archive_write_set_format_option(a, "zip", "hdrcharset", "UTF-8"), "UTF-8 names");
    // Written as it comes, with no padding of a last block.
    check(a, archive_write_set_bytes_per_block(a, 0), "blocks");
    check(a, archive_write_open2(a, &zip_, nullptr, append_to_string, nullptr, nullptr),
          "opening the archive");
  }

  /// Adds a member; its name must be one that archive_member_name gives, and new.
  void add(const std::string& name, std::string_view bytes) {
    if (name.empty() || archive_member_name(name) != name)
      throw ArchiveError("'" + archive_member_name(name) + "' is not a name for a file of an archive");
    if (!names_.insert(name).second) throw ArchiveError("'" + name + "' is twice in the archive");
    archive* a = writer_.get();
    archive_entry* e = entry_.get();
    archive_entry_clear(e);
    archive_entry_set_pathname_utf8(e, name.c_str());
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, member_mode);
    archive_entry_set_size(e, static_cast<la_int64_t>(bytes.size()));
    check(a, archive_write_header(a, e), name);
    for (std::string_view rest = bytes; !rest.empty();) {
      const la_ssize_t written = archive_write_data(a, rest.data(), rest.size());
      if (written <= 0) fail(a, name);
      rest.remove_prefix(static_cast<std::size_t>(written));
    }
    check(a, archive_write_finish_entry(a), name);
  }

  /// Ends the archive and gives its bytes.
  std::string finish() {
    check(writer_.get(), archive_write_close(writer_.get()), "closing the archive");
    return std::move(zip_);
  }

 private:
  std::string zip_;  // before the writer, which appends to it until it goes
  std::unique_ptr<archive, ArchiveDeleter> writer_;
  std::unique_ptr<archive_entry, EntryDeleter> entry_;
  std::set<std::string> names_;
};

// The line of SHA256SUMS for a member, its name relative to `folder`.
void append_sum(std::string& sums, std::string_view name, std::string_view bytes, std::string_view folder) {
  if (name.starts_with(folder)) name.remove_prefix(folder.size());
  sums.append(hex_text(sha256(bytes))).append("  ").append(name).append("\n");
}

// A member of a collection's archive: its name and its bytes, or where the bytes are read from.
struct PlannedMember {
  std::string name;
  std::string_view bytes;
  const std::string* source = nullptr;
};

// The members of the collection's archive but SHA256SUMS, in their order, each name once.
std::vector<PlannedMember> planned_members(const CollectionArchive& archive) {
  const std::string folder = archive_member_name(archive.list_name) + "/";
  std::vector<PlannedMember> members;
  std::set<std::string> names;
  const auto add = [&](std::string_view name, std::string_view bytes, const std::string* source = nullptr) {
    std::string in_folder = folder + archive_member_name(name);
    if (names.insert(in_folder).second)
      members.push_back(
          {std::move(in_folder), bytes, source != nullptr && !source->empty() ? source : nullptr});
  };
  const auto add_file = [&](std::string_view prefix, const CollectionFile& file) {
    add(std::string(prefix) + file.name, file.bytes, &file.source);
  };
  add("README.txt", archive.readme);
  add("CITATION.cff", archive.citation_cff);
  add("files.txt", archive.control_file);
  if (archive.collection_file) add(collection_file_name, *archive.collection_file);
  for (const CollectionFile& notes : archive.notes)
    add_file("", notes);
  for (const CollectionFile& dataset : archive.datasets)
    add_file("data_sets/", dataset);
  for (const CollectionFile& coordinates : archive.coordinate_files)
    add_file("", coordinates);
  add(archive.list_name + ".xyz", archive.extended_xyz);
  add(archive.list_name + ".json", archive.catalogue_data);
  return members;
}

}  // namespace

std::string archive_member_name(std::string_view path) {
  const std::string valid = valid_utf8(path);
  std::string name;
  for (std::size_t start = 0; start <= valid.size();) {
    const std::size_t slash = std::min(valid.find('/', start), valid.size());
    std::string part = valid.substr(start, slash - start);
    start = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") part = "__";
    for (char& c : part)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '\\') c = '_';
    if (!name.empty()) name += '/';
    name += part;
  }
  return name;
}

std::string zip_archive(std::span<const ArchiveMember> members) {
  ZipWriter zip;
  for (const ArchiveMember& member : members)
    zip.add(member.name, member.bytes);
  return zip.finish();
}

std::string sha256sums(std::span<const ArchiveMember> members, std::string_view folder) {
  std::string sums;
  for (const ArchiveMember& member : members)
    append_sum(sums, member.name, member.bytes, folder);
  return sums;
}

std::vector<ArchiveMember> collection_archive_members(const CollectionArchive& archive, std::string& sums) {
  const std::string folder = archive_member_name(archive.list_name) + "/";
  std::vector<ArchiveMember> members;
  for (PlannedMember& member : planned_members(archive))
    members.push_back({std::move(member.name), member.bytes});
  sums = sha256sums(members, folder);
  members.push_back({folder + "SHA256SUMS", sums});
  return members;
}

std::string collection_archive(const CollectionArchive& archive, const ReadSource& read) {
  const std::string folder = archive_member_name(archive.list_name) + "/";
  ZipWriter zip;
  std::string sums;
  for (const PlannedMember& member : planned_members(archive)) {
    std::string_view bytes = member.bytes;
    if (member.source != nullptr) {
      const std::optional<std::string_view> read_bytes = read ? read(*member.source) : std::nullopt;
      if (!read_bytes) continue;
      bytes = *read_bytes;
    }
    zip.add(member.name, bytes);
    append_sum(sums, member.name, bytes, folder);
  }
  zip.add(folder + "SHA256SUMS", sums);
  return zip.finish();
}

std::string_view zip_library_version() {
  // Asked once: the library makes its text anew at every call and lets go of the earlier one.
  static const std::string version = archive_version_details();
  return version;
}

void write_archive_readme(std::ostream& out, const Collection& collection, std::string_view list_name,
                          std::string_view molsite_version) {
  const std::string title = single_line_text(collection.title.value_or(std::string(list_name)));
  const std::string list(list_name);
  // As many "=" as the title has characters (bytes that do not continue a UTF-8 character).
  const auto characters = static_cast<std::size_t>(std::count_if(
      title.begin(), title.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  out << title << "\n" << std::string(std::min<std::size_t>(characters, 72), '=') << "\n\n";
  if (collection.description) out << *collection.description << "\n\n";
  out << "This archive holds the collection as molsite " << molsite_version << " published it:\n\n"
      << "  README.txt        this file\n"
      << "  CITATION.cff      how to cite the collection (Citation File Format 1.2.0)\n"
      << "  files.txt         the list of the molecules, as molsite read it\n"
      << "  collection.toml   the collection's metadata (when it has any)\n"
      << "  data_sets/        the data sets of the molecules, as molsite read them\n"
      << "  data_molecules/   one coordinate file (.xyz, in Å) per molecule with atoms\n"
      << "  " << list << ".xyz    all molecules in one extended-XYZ file, one frame each\n"
      << "  " << list << ".json   the catalogue: each molecule with its formula, atoms and faults\n"
      << "  SHA256SUMS        the SHA-256 of every other file; check them with\n"
      << "                    sha256sum -c SHA256SUMS\n\n";
  out << "Licence: ";
  if (collection.licence) {
    out << *collection.licence;
    if (const std::optional<std::string> address = licence_address(*collection.licence))
      out << " (" << *address << ")";
    out << "\n\n";
  } else {
    out << "none is given; ask the authors before you reuse the collection.\n\n";
  }
  out << "How to cite:\n  " << plain_citation(collection) << "\n";
  if (const std::optional<Publication>& publication = collection.publication) {
    out << "and the article that describes the collection:\n  "
        << single_line_text(publication->citation.value_or(""));
    if (publication->doi) out << (publication->citation ? " " : "") << doi_address(*publication->doi);
    out << "\n";
  }
  out << "\nTo build the site again, run in this folder:\n  molsite ";
  write_shell_word(out, list);
  out << " data_sets\n";
}

}  // namespace molsite
