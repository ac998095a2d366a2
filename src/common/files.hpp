// Reading the files a run depends on and replacing the files it writes, safely: an input is read
// only when it is a regular file (a pipe or a device can neither hang nor flood the run), and an
// output file is replaced in one step by a complete new version, or left alone when it already
// holds exactly that content, so that a reader of the site never meets half a file.
#pragma once

#include <sys/stat.h>

#include <cstdint>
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

enum class InputStatus {
  read,         ///< the whole file is in `content`
  missing,      ///< no file of that name (or a folder on the way is missing, or the name holds a NUL)
  not_regular,  ///< a folder, pipe, device or socket: nothing is read from it
  unreadable,   ///< the file exists but could not be opened or read
};

struct Input {
  InputStatus status = InputStatus::missing;
  int error = 0;  ///< errno of the failure, 0 when there was none
};

/// Reads the whole of the regular file at `path` into `content` (replacing what it held). The
/// file is opened without waiting, so a pipe without a writer cannot block the run, and anything
/// that is not a regular file after opening is refused before a byte is read. `opened`, when not
/// -1, is a descriptor of `path` that open_to_read gave earlier: it is read instead of opening
/// the file again, and closed.
Input read_regular_file(const std::string& path, std::string& content, int opened = -1);

/// Opens `path` as read_regular_file does, for a read to come; the descriptor, or -1 when the
/// file cannot be opened (the read then opens it again and reports why).
int open_to_read(const std::string& path);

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

/// The reason of a status that is not `read`, in plain words ("not a regular file", or the
/// system's text for the error).
std::string input_failure_reason(const Input& input);

enum class Replacement {
  unchanged,  ///< the file already held exactly this content; it was not touched
  replaced,   ///< a new version is in place
};

/// A complete new file that has no name yet, in the folder where it is to be named. It vanishes
/// when it goes without having been named, so nothing is left behind whatever happens.
class UnnamedFile {
 public:
  UnnamedFile() = default;
  /// A new unnamed file holding `content`, in the folder of `path`; an empty one when this file
  /// system has no unnamed files (or the folder is not there). Throws FileError when writing fails.
  static UnnamedFile holding(const std::string& path, std::string_view content);
  ~UnnamedFile();
  UnnamedFile(UnnamedFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UnnamedFile& operator=(UnnamedFile&& other) noexcept;
  UnnamedFile(const UnnamedFile&) = delete;
  UnnamedFile& operator=(const UnnamedFile&) = delete;

  bool empty() const { return fd_ < 0; }
  int descriptor() const { return fd_; }
  /// Reads what the file holds into `content`. Returns 0 or the errno of the failure.
  int read_back(std::string& content) const;
  /// Closes it (an unnamed one vanishes); it is empty afterwards.
  void reset();

 private:
  explicit UnnamedFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

/// How a file that does not exist yet comes into being. The first that the system allows is
/// used; the later ones are what remains where it does not.
enum class NewFiles {
  unnamed_linked_by_descriptor,  ///< an unnamed file, named through its descriptor (a privilege)
  unnamed_linked_through_proc,   ///< an unnamed file, named through its /proc name
  named_temporary,               ///< a temporary file of the same folder, renamed
};

/// Brings the site's output files up to date. A new file is written unnamed and named when it is
/// complete; a file that exists is replaced by a temporary file of its own folder, renamed over it
/// when complete. A symbolic link in its place is replaced, not followed. A file that already holds
/// the new content is left as it is, time stamp included, so that a copy to a web server that
/// compares time stamps moves only what changed.
class FileReplacer {
 public:
  explicit FileReplacer(NewFiles new_files = NewFiles::unnamed_linked_by_descriptor);
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  /// Makes `path` hold exactly `content`. Throws FileError when it cannot: the old file is then
  /// intact and no temporary file is left behind.
  Replacement replace(const std::string& path, std::string_view content);
  /// The same for the content of `prepared`, an unnamed file written by another thread: it
  /// becomes the file when the name is free; otherwise its content is read back from it and
  /// goes the way above. It is used up either way.
  Replacement replace(const std::string& path, UnnamedFile prepared);

  /// The stamp of the file that the last replace() left in place, taken through the file written
  /// or compared, right after it was named or compared; empty when none could be taken.
  const FileStamp& last_stamp() const { return last_stamp_; }

  /// Whether the files met lately were new, so that preparing unnamed files for the next ones
  /// pays (rather than comparing them with what is in place).
  bool expects_new_files() const { return expect_new_files_ && unnamed_files_work_; }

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

  std::string prefix_;  // ".molsite-<process id>-": temporary names never collide between runs
  unsigned long long next_ = 0;
  bool unnamed_files_work_;  // the file system supports unnamed files (O_TMPFILE)
  bool link_by_descriptor_;  // linking by descriptor is allowed (else through /proc)
  bool expect_new_files_;    // the last file met was new: try to link the next one at once
  std::string temporary_;
  std::string existing_;  // buffer for the comparison with the file in place
  std::string prepared_;  // buffer for the content read back from an unnamed file
  FileStamp last_stamp_;
};

}  // namespace molsite
