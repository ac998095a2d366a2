#include "import/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/files.hpp"

namespace molsite {

namespace {

// What a file that is not a regular one is, in the words of the refusal.
std::string not_regular_reason(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a pipe, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  return "it is not a regular file";
}

}  // namespace

InputFile::InputFile(const std::string& path, std::uint64_t limit, std::string_view limit_text) {
  // Without waiting: opening a pipe that nobody writes to would otherwise block for ever.
  int fd = open_to_read(path);
  if (fd < 0) {
    int error = errno;
    missing_ = error == ENOENT || error == ENOTDIR;
    failure_ = std::strerror(error);
    return;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    failure_ = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    failure_ = not_regular_reason(status.st_mode);
  } else if (static_cast<std::uint64_t>(status.st_size) > limit) {
    too_large_ = true;
    failure_ = "it holds " + std::to_string(status.st_size) + " bytes, more than the " +
               std::string(limit_text) + " read from such a file";
  } else {
    size_ = static_cast<std::uint64_t>(status.st_size);
    // Reads from now on may wait for the disk as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    return;
  }
  ::close(fd);
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool InputFile::read_all(std::string& content) {
  Input input = read_regular_file({}, content, release());
  if (input.status == InputStatus::read) return true;
  failure_ = input_failure_reason(input);
  return false;
}

}  // namespace molsite
