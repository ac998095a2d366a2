#include "common/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <functional>
#include <streambuf>
#include <utility>
#include <vector>

namespace molsite {
namespace {

// Reads `fd` into `content`: the `expected` bytes its size announced, or fewer when it ends
// sooner (a file that grows meanwhile is read as it was when it was measured). Returns 0 or
// the errno of the failed read.
int read_all(int fd, std::string& content, std::size_t expected) {
  content.clear();
  content.resize(expected);
  std::size_t size = 0;
  while (size < expected) {
    ssize_t got = ::read(fd, content.data() + size, content.size() - size);
    if (got < 0) {
      if (errno == EINTR) continue;
      content.clear();
      return errno;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  content.resize(size);
  return 0;
}

// Writes all of `text` to `fd`. Returns 0 or the errno of the failed write.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t put = ::write(fd, text.data(), text.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
}

// The folder part of a path, with its trailing "/"; empty for a file of the working folder.
std::string_view folder_of(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash + 1);
}

// A size in bytes as a message shows it: in MiB when it is a whole number of them.
std::string size_text(std::uint64_t bytes) {
  constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
  if (bytes >= mebibyte && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

// The name that the file open as `fd` has in /proc, through which it can be given a name.
std::string proc_name(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// Gives the file being written as `fd`, which is to replace a file of the given status, that
// file's owner, group and mode, as far as this process may set them. The owner first: a change of
// owner clears the set-user-ID bits, which the mode then restores when the owner is kept.
void keep_mode_and_owner(int fd, const struct stat& replaced) {
  struct stat written {};
  if (::fstat(fd, &written) != 0) return;
  bool owner_kept = written.st_uid == replaced.st_uid && written.st_gid == replaced.st_gid;
  if (!owner_kept) {
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) == 0)
      owner_kept = true;
    else if (written.st_gid != replaced.st_gid)
      static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid));  // a group of ours
  }
  // The special bits only on a file of the same owner: never a set-ID file of someone else's.
  const mode_t mode = replaced.st_mode & (owner_kept ? 07777 : 0777);
  if ((written.st_mode & 07777) != mode || !owner_kept) static_cast<void>(::fchmod(fd, mode));
}

// The process id of a FileReplacer's temporary file name ".molsite-<pid>-<n>.tmp", or 0 for any
// other name.
pid_t temporary_owner(std::string_view name) {
  constexpr std::string_view prefix = ".molsite-";
  constexpr std::string_view suffix = ".tmp";
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
  name.remove_prefix(prefix.size());
  name.remove_suffix(suffix.size());
  pid_t pid = 0;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  if (error != std::errc{} || pid <= 0 || end == name.data() + name.size() || *end != '-') return 0;
  std::string_view number = name.substr(static_cast<std::size_t>(end - name.data()) + 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) return 0;
  return pid;
}

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int Descriptor::close() {
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0 ? 0 : errno;
}

FileError::FileError(std::string_view action, const std::string& path, int error)
    : std::runtime_error("cannot " + std::string(action) + " '" + path +
                         "': " + (error != 0 ? std::strerror(error) : "input/output error")),
      path_(path),
      error_(error) {}

int open_to_read(const std::string& path) {
  // A name holding a NUL names no file: the system would read only the part before it.
  if (path.find('\0') != std::string::npos) {
    errno = ENOENT;
    return -1;
  }
  // Without waiting: opening a pipe that nobody writes to would otherwise block for ever.
  return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

InputStatus input_status_of(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return InputStatus::missing;
    case EACCES:
    case EPERM:
    case ELOOP:
    case ENAMETOOLONG:
    case ENXIO:
    case ENODEV:
      return InputStatus::unreadable;
    default:
      return InputStatus::failed;
  }
}

Input read_regular_file(const std::string& path, std::string& content, int opened, std::uint64_t limit) {
  content.clear();
  if (opened < 0 && path.find('\0') != std::string::npos) return {InputStatus::missing, 0};
  const int fd = opened >= 0 ? opened : open_to_read(path);
  if (fd < 0) {
    const int error = errno;
    return {input_status_of(error), error};
  }
  Descriptor file(fd);
  struct stat status {};
  // Once the file is open, a failure of fstat or read lies in the system, not in the file.
  if (::fstat(fd, &status) != 0) return {InputStatus::failed, errno};
  if (!S_ISREG(status.st_mode)) return {InputStatus::not_regular, 0};
  if (static_cast<std::uint64_t>(status.st_size) > limit) return {InputStatus::too_large, 0, limit};
  if (int error = read_all(fd, content, static_cast<std::size_t>(status.st_size)); error != 0)
    return {InputStatus::failed, error};
  return {InputStatus::read, 0};
}

FileStamp FileStamp::of(const struct stat& status) {
  if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) return {};
  return {.device = static_cast<std::uint64_t>(status.st_dev),
          .inode = static_cast<std::uint64_t>(status.st_ino),
          .size = static_cast<std::uint64_t>(status.st_size),
          .modified_seconds = status.st_mtim.tv_sec,
          .modified_nanoseconds = status.st_mtim.tv_nsec,
          .changed_seconds = status.st_ctim.tv_sec,
          .changed_nanoseconds = status.st_ctim.tv_nsec};
}

bool FileStamp::settled_before(const FileStamp& later) const {
  if (empty() || later.empty()) return false;
  auto before = [](std::int64_t seconds, std::int64_t nanoseconds, std::int64_t later_seconds,
                   std::int64_t later_nanoseconds) {
    return seconds < later_seconds || (seconds == later_seconds && nanoseconds < later_nanoseconds);
  };
  for (auto [seconds, nanoseconds] :
       {std::pair{modified_seconds, modified_nanoseconds}, std::pair{changed_seconds, changed_nanoseconds}}) {
    if (!before(seconds, nanoseconds, later.modified_seconds, later.modified_nanoseconds) ||
        !before(seconds, nanoseconds, later.changed_seconds, later.changed_nanoseconds))
      return false;
  }
  return true;
}

FileStamp stamp_of(const std::string& path) {
  struct stat status {};
  if (path.find('\0') != std::string::npos || ::lstat(path.c_str(), &status) != 0) return {};
  return FileStamp::of(status);
}

bool read_file_of_size(const std::string& path, std::size_t size, std::string& content, FileStamp& stamp) {
  content.clear();
  stamp = {};
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  Descriptor file(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::size_t>(status.st_size) != size)
    return false;
  if (read_all(fd, content, size) != 0 || content.size() != size) return false;
  // Taken before the content was read: a change made meanwhile shows in the next look.
  stamp = FileStamp::of(status);
  return true;
}

std::string input_failure_reason(const Input& input) {
  switch (input.status) {
    case InputStatus::read:
      return "read";
    case InputStatus::missing:
      return "not found";
    case InputStatus::not_regular:
      return "not a regular file";
    case InputStatus::too_large:
      return "larger than the limit of " + size_text(input.limit);
    case InputStatus::unreadable:
    case InputStatus::failed:
      break;
  }
  return input.error != 0 ? std::strerror(input.error) : "input/output error";
}

FileReplacer::FileReplacer(NewFiles new_files, unsigned lane, unsigned lanes)
    : prefix_(".molsite-" + std::to_string(::getpid()) + "-"),
      next_(lane),
      lanes_(lanes < 1 ? 1 : lanes),
      unnamed_files_work_(new_files == NewFiles::unnamed),
      expect_new_files_(unnamed_files_work_) {}

bool FileReplacer::holds(const std::string& path, const struct stat& status, std::string_view content) {
  // A symbolic link, a folder or anything else that is not a regular file of the right size
  // cannot hold the content: it is replaced.
  if (!S_ISREG(status.st_mode) || static_cast<std::size_t>(status.st_size) != content.size()) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  Descriptor file(fd);
  struct stat compared {};
  if (::fstat(fd, &compared) != 0 || read_all(fd, existing_, content.size()) != 0) return false;
  if (existing_ != content) return false;
  last_stamp_ = FileStamp::of(compared);
  return true;
}

UnnamedFile UnnamedFile::holding(const std::string& path, std::string_view content, int* open_error) {
  const std::string folder(folder_of(path));
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (open_error != nullptr) *open_error = errno;
    return {};
  }
  UnnamedFile file(fd);
  if (int error = write_all(fd, content); error != 0) throw FileError("write", path, error);
  return file;
}

UnnamedFile::~UnnamedFile() {
  reset();
}

UnnamedFile& UnnamedFile::operator=(UnnamedFile&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void UnnamedFile::reset() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

FileReplacer::Linked FileReplacer::link(const UnnamedFile& file, const std::string& path) {
  const int fd = file.descriptor();
  // Through the file's /proc name: naming a file by its descriptor alone takes a privilege.
  const std::string name = proc_name(fd);
  if (::linkat(AT_FDCWD, name.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    // Naming the file changes its status time: its stamp is taken once it has its name.
    struct stat status {};
    last_stamp_ = ::fstat(fd, &status) == 0 ? FileStamp::of(status) : FileStamp{};
    return Linked::yes;
  }
  const int error = errno;
  if (error == EEXIST) return Linked::name_taken;
  if (error == ENOENT) {
    // Either the folder is not there (the temporary file then tells why) or there is no /proc.
    if (::access(name.c_str(), F_OK) != 0) unnamed_files_work_ = false;
    return Linked::not_here;
  }
  throw FileError("write", path, error);
}

FileReplacer::Linked FileReplacer::link_new_file(const std::string& path, std::string_view content) {
  if (!unnamed_files_work_) return Linked::not_here;
  int open_error = 0;
  UnnamedFile file = UnnamedFile::holding(path, content, &open_error);
  if (file.empty()) {
    // This file system has no unnamed files (or the folder is not there: the named temporary
    // file then reports why).
    if (open_error != ENOENT) unnamed_files_work_ = false;
    return Linked::not_here;
  }
  return link(file, path);
}

Replacement FileReplacer::replace(const std::string& path, std::string_view content) {
  // A new file appears complete under its name in one step, and nothing is left behind even
  // when the process is killed on the way. While the files met are new (a first build), that is
  // tried straight away; once one is found in place, each is first compared with what is there.
  last_stamp_ = {};
  if (expect_new_files_) {
    Linked linked = link_new_file(path, content);
    if (linked == Linked::yes) return Replacement::replaced;
    if (linked == Linked::name_taken) expect_new_files_ = false;
  }
  return replace_in_place(path, content);
}

Replacement FileReplacer::replace_in_place(const std::string& path, std::string_view content) {
  struct stat status {};
  const bool exists = ::lstat(path.c_str(), &status) == 0;
  if (exists && holds(path, status, content)) return Replacement::unchanged;
  if (!exists && !expect_new_files_) {
    Linked linked = link_new_file(path, content);
    if (linked == Linked::yes) {
      expect_new_files_ = true;
      return Replacement::replaced;
    }
  }

  const int fd = create_temporary(path);
  // The new version of a file keeps the old one's mode and owner; one in place of a symbolic
  // link or of nothing keeps the usual mode.
  if (exists && S_ISREG(status.st_mode)) keep_mode_and_owner(fd, status);
  put_temporary_in_place(fd, path, write_all(fd, content));
  return Replacement::replaced;
}

int FileReplacer::create_temporary(const std::string& path) {
  // The temporary file lies in the same folder, so that the rename is one step of one file
  // system. Its name is short whatever the final name's length, and unique to this run.
  for (int attempt = 0;; ++attempt) {
    temporary_.assign(folder_of(path)).append(prefix_).append(std::to_string(next_)).append(".tmp");
    next_ += lanes_;
    const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST || attempt >= 100) throw FileError("create", path, errno);
  }
}

void FileReplacer::put_temporary_in_place(int fd, const std::string& path, int error) {
  Descriptor file(fd);
  struct stat written {};
  if (error == 0 && ::fstat(fd, &written) != 0) error = errno;
  if (error == 0) error = file.close();
  if (error == 0 && ::rename(temporary_.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary_.c_str());
    throw FileError("write", path, error);
  }
  // The rename changed the file's status time; the stamp is that of the file now under the name,
  // when it is still the one written.
  FileStamp renamed = stamp_of(path);
  if (renamed.device == static_cast<std::uint64_t>(written.st_dev) &&
      renamed.inode == static_cast<std::uint64_t>(written.st_ino))
    last_stamp_ = renamed;
}

namespace {

// The text of a file being replaced, as a writer streams it: compared with the file in place
// while it matches it, and from the first difference on written to a temporary file, which
// then first receives the matching part from the file in place. It throws nothing: the first
// failure is kept (and the stream goes bad), for the caller to report.
class ComparingBuffer final : public std::streambuf {
 public:
  // `in_place`: the file in place, open to read, or -1 when there is none to compare with;
  // `open_temporary` creates the temporary file (it may throw).
  ComparingBuffer(int in_place, std::function<int()> open_temporary)
      : in_place_(in_place), open_temporary_(std::move(open_temporary)), buffer_(buffer_size) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (in_place_ < 0) start_writing();
  }

  // Hands on what is left in the buffer, and tells whether the text is the file in place's,
  // byte for byte, length included.
  bool finish() {
    if (!drain()) return false;
    if (out_ >= 0) return false;
    char extra = 0;
    ssize_t got = 0;
    do
      got = ::read(in_place_, &extra, 1);
    while (got < 0 && errno == EINTR);
    if (got == 0) return true;
    start_writing();  // the file in place is longer
    return false;
  }
  int error() const { return error_; }
  std::exception_ptr failure() const { return failure_; }
  int temporary() const { return out_; }

 protected:
  int_type overflow(int_type c) override {
    if (!drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

 private:
  static constexpr std::size_t buffer_size = std::size_t{1} << 16;

  bool failed() const { return error_ != 0 || failure_; }

  // Opens the temporary file and copies into it the `matched_` bytes of the file in place
  // that the text began with.
  void start_writing() {
    try {
      out_ = open_temporary_();
    } catch (...) {
      failure_ = std::current_exception();
      return;
    }
    for (off_t at = 0; at < matched_ && error_ == 0;) {
      const std::size_t part = static_cast<std::size_t>(std::min<off_t>(matched_ - at, buffer_size));
      compared_.resize(part);
      const ssize_t got = ::pread(in_place_, compared_.data(), part, at);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        error_ = got < 0 ? errno : EIO;  // the file in place was cut short meanwhile
        break;
      }
      error_ = write_all(out_, {compared_.data(), static_cast<std::size_t>(got)});
      at += got;
    }
  }

  // Compares or writes the buffer's text, and empties the buffer.
  bool drain() {
    const std::string_view text(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (failed()) return false;
    if (out_ < 0) {
      if (int error = read_all(in_place_, compared_, text.size()); error != 0) {
        error_ = error;
        return false;
      }
      if (compared_ == text) {
        matched_ += static_cast<off_t>(text.size());
        return true;
      }
      start_writing();
      if (failed()) return false;
    }
    error_ = write_all(out_, text);
    return error_ == 0;
  }

  const int in_place_;
  const std::function<int()> open_temporary_;
  std::vector<char> buffer_;
  std::string compared_;  // the same stretch of the file in place
  off_t matched_ = 0;     // bytes of the text found the same as the file in place's
  int out_ = -1;          // the temporary file, once the text differs
  int error_ = 0;
  std::exception_ptr failure_;
};

}  // namespace

Replacement FileReplacer::replace_streamed(const std::string& path, const ContentWriter& write) {
  last_stamp_ = {};
  struct stat status {};
  const bool exists = ::lstat(path.c_str(), &status) == 0;
  // Only a regular file is compared with; anything else in its place is replaced.
  Descriptor in_place(exists && S_ISREG(status.st_mode)
                          ? ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                          : -1);
  struct stat compared {};
  if (in_place.get() >= 0 && ::fstat(in_place.get(), &compared) != 0) compared = {};
  bool temporary_made = false;
  ComparingBuffer buffer(in_place.get(), [&] {
    const int fd = create_temporary(path);
    temporary_made = true;
    if (exists && S_ISREG(status.st_mode)) keep_mode_and_owner(fd, status);
    return fd;
  });
  // Whatever ends the writing early, the temporary file goes.
  auto discard = [&] {
    if (buffer.temporary() >= 0) ::close(buffer.temporary());
    if (temporary_made) ::unlink(temporary_.c_str());
  };
  std::ostream out(&buffer);
  try {
    write(out);
  } catch (...) {
    discard();
    throw;
  }
  const bool same = buffer.finish();
  if (buffer.failure()) {
    discard();
    std::rethrow_exception(buffer.failure());
  }
  if (buffer.error() != 0) {
    discard();
    throw FileError("write", path, buffer.error());
  }
  if (same) {
    last_stamp_ = FileStamp::of(compared);
    return Replacement::unchanged;
  }
  put_temporary_in_place(buffer.temporary(), path, 0);
  return Replacement::replaced;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // the lock goes with the last descriptor of the folder
}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
    held_ = std::exchange(other.held_, false);
  }
  return *this;
}

FolderLock::Result FolderLock::take(const std::string& folder, bool wait) {
  if (fd_ < 0) fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return Result::failed;
  }
  for (;;) {
    if (::flock(fd_, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) {
      held_ = true;
      return Result::taken;
    }
    const int error = errno;
    if (error == EINTR) continue;
    if (error == EWOULDBLOCK) return Result::busy;
    error_ = error;
    return Result::failed;
  }
}

int remove_stale_temporaries(const std::string& folder) {
  DIR* entries = ::opendir(folder.empty() ? "." : folder.c_str());
  if (entries == nullptr) return 0;
  const pid_t self = ::getpid();
  int removed = 0;
  while (const dirent* entry = ::readdir(entries)) {
    const pid_t owner = temporary_owner(entry->d_name);
    if (owner == 0 || owner == self) continue;
    // Only a process that is surely gone: one of another user answers EPERM and is alive.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    if (::unlinkat(::dirfd(entries), entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(entries);
  return removed;
}

}  // namespace molsite
