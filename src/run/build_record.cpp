#include "run/build_record.hpp"

#include <sys/stat.h>

#include <cstring>

#include "common/fingerprint.hpp"
#include "common/memory_streams.hpp"
#include "install_paths.hpp"

namespace molsite {
namespace {

constexpr std::string_view heading = "molsite build record 5\n";

// Numbers are saved as 8 little-endian bytes; a stamp takes 7 numbers, a file 9, the archive 17
// (its inputs, its file and the site folder's stamp), and a molecule 6 besides its files,
// messages and summary. Which files a molecule has is one number
// (the coordinate file and the page always; 1: its coordinate script, 2: its thumbnail), and
// its files follow in the order they are put in place.
constexpr std::uint64_t with_coordinate_script = 1;
constexpr std::uint64_t with_thumbnail = 2;

std::uint64_t files_had(const RecordedFiles& files) {
  return (files.with_coordinate_script ? with_coordinate_script : 0) |
         (files.with_thumbnail ? with_thumbnail : 0);
}

void put(std::string& text, std::uint64_t number) {
  // Lowest byte first on any machine: 258 becomes 2, 1 and six zero bytes.
  for (int k = 0; k < 8; ++k)
    text.push_back(static_cast<char>(number >> (8 * k)));
}

void put(std::string& text, const FileStamp& stamp) {
  put(text, stamp.device);
  put(text, stamp.inode);
  put(text, stamp.size);
  // A negative time keeps its bits through the cast, and Cursor::stamp() casts them back.
  for (std::int64_t time :
       {stamp.modified_seconds, stamp.modified_nanoseconds, stamp.changed_seconds, stamp.changed_nanoseconds})
    put(text, static_cast<std::uint64_t>(time));
}

void put(std::string& text, const RecordedFile& file) {
  put(text, file.print.size);
  put(text, file.print.fingerprint);
  put(text, file.stamp);
}

// Takes the saved numbers and texts off the front of a record, failing for good at the first
// that is not all there.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : rest_(text) {}
  bool ok() const { return ok_; }
  bool at_end() const { return rest_.empty(); }

  std::uint64_t number() {
    // After a failure every number is 0, so a caller may read on and test ok() once at the end.
    if (!take(8)) return 0;
    std::uint64_t value = 0;
    for (int k = 7; k >= 0; --k)
      value = value << 8 | static_cast<unsigned char>(taken_[static_cast<std::size_t>(k)]);
    return value;
  }
  std::string_view bytes(std::uint64_t length) { return take(length) ? taken_ : std::string_view{}; }
  FileStamp stamp() {
    // Braced initializers run left to right, so the three numbers are taken in the order put()
    // wrote them.
    FileStamp stamp{.device = number(), .inode = number(), .size = number()};
    stamp.modified_seconds = static_cast<std::int64_t>(number());
    stamp.modified_nanoseconds = static_cast<std::int64_t>(number());
    stamp.changed_seconds = static_cast<std::int64_t>(number());
    stamp.changed_nanoseconds = static_cast<std::int64_t>(number());
    return stamp;
  }
  RecordedFile file() {
    RecordedFile file;
    file.print.size = number();
    file.print.fingerprint = number();
    file.stamp = stamp();
    return file;
  }

 private:
  bool take(std::uint64_t length) {
    // Compared in 64 bits before the casts below, so a huge damaged length fails here. Once ok_ is
    // false, even a length of 0 is refused.
    if (!ok_ || length > rest_.size()) return ok_ = false;
    taken_ = rest_.substr(0, static_cast<std::size_t>(length));
    rest_.remove_prefix(static_cast<std::size_t>(length));
    return true;
  }
  // Views into the caller's text, which must outlive the cursor.
  std::string_view rest_;
  std::string_view taken_;
  bool ok_ = true;
};

}  // namespace

BuildRecord::BuildRecord(std::uint64_t program, int count)
    : program_(program), molecules_(static_cast<std::size_t>(count > 0 ? count : 0)) {}

BuildRecord BuildRecord::from_text(std::string_view text, std::uint64_t program, int count) {
  // What is not trusted gives a record without room for any molecule: a long list's room is
  // megabytes, taken only for the record read.
  BuildRecord record(program, 0);
  if (program == 0 || !text.starts_with(heading) || text.size() < heading.size() + 8) return record;
  std::string_view body = text.substr(0, text.size() - 8);
  Cursor check(text.substr(body.size()));
  if (check.number() != fingerprint_of(body)) return record;

  Cursor cursor(body.substr(heading.size()));
  if (cursor.number() != program) return record;
  BuildRecord read(program, count);
  read.folder_ = cursor.stamp();
  read.archive_.inputs = cursor.number();
  read.archive_.file = cursor.file();
  read.archive_.folder = cursor.stamp();
  while (cursor.ok() && !cursor.at_end()) {
    std::uint64_t molecule = cursor.number();
    MoleculeRecord entry;
    entry.inputs = cursor.number();
    const std::uint64_t had = cursor.number();
    if ((had & ~(with_coordinate_script | with_thumbnail)) != 0) return record;
    entry.files.with_coordinate_script = (had & with_coordinate_script) != 0;
    entry.files.with_thumbnail = (had & with_thumbnail) != 0;
    entry.files.for_each([&cursor](MoleculeFile, RecordedFile& file) { file = cursor.file(); });
    std::uint64_t flags = cursor.number();
    entry.with_faults = (flags & 1) != 0;
    entry.dataset_missing = (flags & 2) != 0;
    entry.messages = cursor.bytes(cursor.number());
    entry.summary = cursor.bytes(cursor.number());
    if (molecule >= 1 && molecule <= read.molecules_.size()) read.molecules_[molecule - 1] = std::move(entry);
  }
  if (!cursor.ok()) return record;
  return read;
}

const MoleculeRecord* BuildRecord::find(int molecule, std::uint64_t inputs) const {
  // Inputs of 0 mark an empty slot and must not match one.
  if (molecule < 1 || static_cast<std::size_t>(molecule) > molecules_.size() || inputs == 0) return nullptr;
  const MoleculeRecord& entry = molecules_[static_cast<std::size_t>(molecule - 1)];
  return entry.inputs == inputs ? &entry : nullptr;
}

void BuildRecord::keep(int molecule, MoleculeRecord record) {
  // The slots exist since construction and the vector does not grow here, so threads keeping
  // different molecules touch different elements.
  if (molecule >= 1 && static_cast<std::size_t>(molecule) <= molecules_.size())
    molecules_[static_cast<std::size_t>(molecule - 1)] = std::move(record);
}

void BuildRecord::stamp(int molecule, MoleculeFile file, const FileStamp& stamp) {
  if (molecule < 1 || static_cast<std::size_t>(molecule) > molecules_.size()) return;
  MoleculeRecord& entry = molecules_[static_cast<std::size_t>(molecule - 1)];
  if (entry.files.has(file)) entry.files[file].stamp = stamp;
}

std::string BuildRecord::text() const {
  std::string text;
  StringOutput out(text);
  write(out);
  return text;
}

void BuildRecord::write(std::ostream& out, const std::function<std::string(int molecule)>& summary_of) const {
  // Each molecule's part is put together in one buffer, which is then written and added to the
  // fingerprint of the whole.
  BytesFingerprint whole;
  std::string part(heading);
  auto hand_on = [&out, &whole, &part] {
    out.write(part.data(), static_cast<std::streamsize>(part.size()));
    whole.add(part);
    part.clear();
  };
  put(part, program_);
  put(part, folder_);
  put(part, archive_.inputs);
  put(part, archive_.file);
  put(part, archive_.folder);
  hand_on();
  for (std::size_t k = 0; k < molecules_.size(); ++k) {
    const MoleculeRecord& entry = molecules_[k];
    if (entry.inputs == 0) continue;
    put(part, k + 1);
    put(part, entry.inputs);
    put(part, files_had(entry.files));
    entry.files.for_each([&part](MoleculeFile, const RecordedFile& file) { put(part, file); });
    put(part, (entry.with_faults ? 1u : 0u) | (entry.dataset_missing ? 2u : 0u));
    put(part, entry.messages.size());
    part += entry.messages;
    if (summary_of) {
      const std::string summary = summary_of(static_cast<int>(k + 1));
      put(part, summary.size());
      part += summary;
    } else {
      put(part, entry.summary.size());
      part += entry.summary;
    }
    hand_on();
  }
  put(part, whole.value());
  out.write(part.data(), static_cast<std::streamsize>(part.size()));
}

std::uint64_t program_identity() {
  struct stat program {};
  if (::stat("/proc/self/exe", &program) != 0) return 0;
  Fingerprint identity;
  identity.add(std::string_view(molsite_version))
      .add(static_cast<std::uint64_t>(program.st_dev))
      .add(static_cast<std::uint64_t>(program.st_ino))
      .add(static_cast<std::uint64_t>(program.st_size))
      .add(static_cast<std::uint64_t>(program.st_mtim.tv_sec))
      .add(static_cast<std::uint64_t>(program.st_mtim.tv_nsec))
      .add(static_cast<std::uint64_t>(program.st_ctim.tv_sec))
      .add(static_cast<std::uint64_t>(program.st_ctim.tv_nsec));
  // 0 is kept for a failed stat, so a fingerprint that comes out as 0 becomes 1.
  return identity.value() == 0 ? 1 : identity.value();
}

}  // namespace molsite
