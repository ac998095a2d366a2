// Reading the files a run depends on and replacing the files it writes, safely: an input is read
// only when it is a regular file of a size no real input reaches (a pipe, a device or a huge file
// can neither hang nor flood the run), and an output file is replaced in one step by a complete
// new version that keeps the old one's mode and owner, or left alone when it already holds
// exactly that content, so that a reader of the site never meets half a file.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace molsite {

/// A file that could not be read or written: the action, the path and the system's reason.
class FileError : public std::runtime_error {
 public:
  FileError(std::string_view action, const std::string& path, int error);
  const std::string& path() const noexcept { return path_; }
  int error() const noexcept { return error_; }

 private:
  std::string path_;
  int error_;
};

/// A file's or a folder's descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  /// Gives the descriptor away, to a caller that closes it.
  int release() { return std::exchange(fd_, -1); }
  /// Closes now and reports the error of the close (a delayed write error shows here).
  int close();

 private:
  int fd_;
};

enum class InputStatus {
  read,         ///< the whole file is in `content`
  missing,      ///< no file of that name (or a folder on the way is missing, or the name holds a NUL)
  not_regular,  ///< a folder, pipe, device or socket: nothing is read from it
  unreadable,   ///< the file exists but its permissions (or a loop of links) keep it from being read
  too_large,    ///< a regular file larger than the limit: nothing is read from it
  /// The system could not open or read the file just now: too many files open, memory
  /// exhausted, an input/output error. It says nothing of the file, which may be a good one.
  failed,
};

/// The largest input read (control file, data set, notes file, build record): 256 MiB, far above
/// any real one (a list of 9989 molecules, or a data set of a protein, is a few megabytes), and
/// low enough that a file given by mistake cannot exhaust the memory.
constexpr std::uint64_t input_size_limit = std::uint64_t{256} << 20;

struct Input {
  InputStatus status = InputStatus::missing;
  int error = 0;            ///< errno of the failure, 0 when there was none
  std::uint64_t limit = 0;  ///< the size limit that a `too_large` file exceeds, in bytes
};

/// Reads the whole of the regular file at `path` into `content` (replacing what it held). The
/// file is opened without waiting, so a pipe without a writer cannot block the run, and anything
/// that is not a regular file after opening, or that holds more than `limit` bytes, is refused
/// before a byte is read. `opened`, when not -1, is a descriptor of `path` that open_to_read gave
/// earlier: it is read instead of opening the file again, and closed.
Input read_regular_file(const std::string& path, std::string& content, int opened = -1,
                        std::uint64_t limit = input_size_limit);

/// Opens `path` as read_regular_file does, for a read to come; the descriptor, or -1 when the
/// file cannot be opened (the read then opens it again and reports why).
int open_to_read(const std::string& path);

/// What the errno of a failed open or read says of the file: `missing` (ENOENT, ENOTDIR),
/// `unreadable` for what lies in the file and its name (permissions, a loop of links, a name too
/// long, a socket or a device without a driver), and `failed` for everything else, which lies in
/// the system (EMFILE, ENFILE, ENOMEM, EIO, ...).
InputStatus input_status_of(int error);

/// What the file system tells of a file without reading it: which file it is (device and inode),
/// its size, and when its content (modified) and its status (changed) last changed. The time of
/// the last change cannot be set by any user: whatever is done to a file, its name or its content
/// moves it to the present. Two equal stamps thus mean that the file was not touched in between,
/// unless it was touched within the same tick of the file system's clock (see
/// `settled_before`). An empty stamp (all zero) is equal to no file's.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::int64_t modified_nanoseconds = 0;
  std::int64_t changed_seconds = 0;
  std::int64_t changed_nanoseconds = 0;

  /// The stamp of a regular file's or a folder's status; empty for anything else.
  static FileStamp of(const struct stat& status);
  bool empty() const { return inode == 0; }
  bool operator==(const FileStamp&) const = default;

  /// Whether both times of this stamp lie before both times of `later` (a stamp taken of the
  /// file's folder once everything was in place). A change made to the file afterwards gets a
  /// time of at least the folder's, so it cannot leave this stamp as it is: equal stamps then
  /// mean an untouched file even where the clock ticks coarsely (every two seconds on some file
  /// systems), as long as nobody changed the file while the run was writing its folder.
  bool settled_before(const FileStamp& later) const;
};

/// The stamp of the regular file or the folder at `path` (a symbolic link is not followed, unless
/// the path ends in "/"); empty when there is neither or it cannot be looked at.
FileStamp stamp_of(const std::string& path);

/// Reads the file at `path` into `content` when it is a regular file of exactly `size` bytes,
/// taken as it is (a symbolic link is not followed), and gives its stamp as it was read; false,
/// with nothing read, otherwise.
bool read_file_of_size(const std::string& path, std::size_t size, std::string& content, FileStamp& stamp);

/// The reason of a status that is not `read`, in plain words ("not a regular file", "larger than
/// the limit of 256 MiB", or the system's text for the error).
std::string input_failure_reason(const Input& input);

enum class Replacement {
  unchanged,  ///< the file already held exactly this content; it was not touched
  replaced,   ///< a new version is in place
};

/// Writes a file's whole content into the stream it is given.
using ContentWriter = std::function<void(std::ostream&)>;

/// A complete new file that has no name yet, in the folder where it is to be named. It vanishes
/// when it goes without having been named, so nothing is left behind whatever happens.
class UnnamedFile {
 public:
  UnnamedFile() = default;
  /// A new unnamed file holding `content`, in the folder of `path`; an empty one when this file
  /// system has no unnamed files (or the folder is not there), and then `open_error`, when given,
  /// receives the errno of the failed open. Throws FileError when writing fails.
  static UnnamedFile holding(const std::string& path, std::string_view content, int* open_error = nullptr);
  ~UnnamedFile();
  UnnamedFile(UnnamedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UnnamedFile& operator=(UnnamedFile&& other) noexcept;
  UnnamedFile(const UnnamedFile&) = delete;
  UnnamedFile& operator=(const UnnamedFile&) = delete;

  bool empty() const { return fd_ < 0; }
  int descriptor() const { return fd_; }
  /// Closes it (an unnamed one vanishes); it is empty afterwards.
  void reset();

 private:
  explicit UnnamedFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

/// How a file that does not exist yet comes into being. The first is used where the system
/// allows it; the second is what remains where it does not.
enum class NewFiles {
  unnamed,          ///< an unnamed file, named through its /proc name once complete
  named_temporary,  ///< a temporary file of the same folder, renamed
};

/// Brings the site's output files up to date. A new file is written unnamed and named when it is
/// complete; a file that exists is replaced by a temporary file of its own folder, renamed over it
/// when complete, with the mode of the file it replaces, and its owner and group where the process
/// may set them (a page made private stays private). A symbolic link in its place is replaced, not
/// followed, by a file of the usual mode. A file that already holds the new content is left as it
/// is, time stamp included, so that a copy to a web server that compares time stamps moves only
/// what changed. The temporary files are named ".molsite-<process id>-<n>.tmp"; the replacers of
/// one process that work at the same time are told apart by their `lane` (0 to `lanes` - 1), so
/// their temporary names never meet.
class FileReplacer {
 public:
  explicit FileReplacer(NewFiles new_files = NewFiles::unnamed, unsigned lane = 0, unsigned lanes = 1);
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  /// Makes `path` hold exactly `content`. Throws FileError when it cannot: the old file is then
  /// intact and no temporary file is left behind.
  Replacement replace(const std::string& path, std::string_view content);
  /// Makes `path` hold exactly what `write` puts into the stream it is given, as replace() does,
  /// for a file too long to be held in memory whole: the text passes through a small buffer and
  /// is compared with the file in place for as long as it matches it; from the first byte that
  /// differs it goes into a temporary file of the same folder (the matching part copied over
  /// from the file in place), which is renamed over `path` at the end. A file that holds the text
  /// already is left as it is. Throws FileError as replace() does; what `write` throws is passed
  /// on. Either way the old file is intact and no temporary file is left behind.
  Replacement replace_streamed(const std::string& path, const ContentWriter& write);
  /// The stamp of the file that the last replace() left in place, taken through the file written
  /// or compared, right after it was named or compared; empty when none could be taken.
  const FileStamp& last_stamp() const { return last_stamp_; }

 private:
  // Whether the file at `path`, of the given status, already holds exactly `content`.
  bool holds(const std::string& path, const struct stat& status, std::string_view content);
  enum class Linked { yes, name_taken, not_here };
  // Gives the unnamed file its name; tells when the name is taken or the system cannot do it.
  Linked link(const UnnamedFile& file, const std::string& path);
  // Writes a file that does not exist yet as an unnamed file and then gives it its name.
  Linked link_new_file(const std::string& path, std::string_view content);
  // Makes `path` hold `content` once it is known not to be a new file to be named at once:
  // leaves it alone when it holds the content, else replaces it through a temporary file.
  Replacement replace_in_place(const std::string& path, std::string_view content);
  // Creates a temporary file in the folder of `path` (its name in `temporary_`), open to write.
  int create_temporary(const std::string& path);
  // Closes the temporary file written through `fd` and renames it over `path`, and takes its
  // stamp; on failure (or `error`, the errno of a failed write) removes it and throws FileError.
  void put_temporary_in_place(int fd, const std::string& path, int error);

  std::string prefix_;       // ".molsite-<process id>-": temporary names never collide between runs
  unsigned long long next_;  // the next temporary file's number, counted in steps of `lanes_`
  unsigned long long lanes_;
  bool unnamed_files_work_;  // the file system supports unnamed files (O_TMPFILE) and /proc is there
  bool expect_new_files_;    // the last file met was new: try to link the next one at once
  std::string temporary_;
  std::string existing_;  // buffer for the comparison with the file in place
  FileStamp last_stamp_;
};

/// An advisory lock on a folder, so that one process at a time writes what it holds. The kernel
/// drops it when the process ends, however it ends, so a killed run leaves no lock behind; it
/// leaves no file either.
class FolderLock {
 public:
  enum class Result {
    taken,   ///< this process holds the lock
    busy,    ///< another process holds it (only when not waiting)
    failed,  ///< the folder cannot be opened or locked here; `error()` tells why
  };
  FolderLock() = default;
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), error_(other.error_), held_(std::exchange(other.held_, false)) {}
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  /// Takes the lock on `folder`, waiting for another holder to let it go when `wait` is set.
  Result take(const std::string& folder, bool wait);
  int error() const { return error_; }
  /// Whether this process holds the lock.
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  bool held_ = false;
};

/// Removes from `folder` the temporary files (".molsite-<process id>-<n>.tmp") that FileReplacers
/// of processes no longer alive left behind, a run killed while writing, so that they are not
/// published with the site. Those of live processes, this one included, are kept. Returns how many
/// were removed; a folder that cannot be read removes none.
int remove_stale_temporaries(const std::string& folder);

}  // namespace molsite
