// The files molsite-import reads (structure files, the molecule list, data sets already there):
// only regular files, each up to a size limit, opened without waiting so that a pipe or a device
// named by mistake neither hangs the import nor floods its memory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace molsite {

/// Most bytes read from one structure file: far more than any structure file of molecules that
/// molsite can show (9989 structures of 1000 atoms each).
inline constexpr std::uint64_t max_structure_file_size = std::uint64_t{1} << 30;
inline constexpr std::string_view max_structure_file_size_text = "1 GiB";
/// Most bytes read from a molecule list: far more than 9989 records of the longest lines molsite
/// reads.
inline constexpr std::uint64_t max_list_size = std::uint64_t{64} << 20;
inline constexpr std::string_view max_list_size_text = "64 MiB";

/// A file opened for reading once it is known to be a regular file within its size limit.
class InputFile {
 public:
  /// Opens `path` without waiting and looks at what it is. `limit_text` names the limit in
  /// the reason given for a larger file ("1 GiB").
  InputFile(const std::string& path, std::uint64_t limit, std::string_view limit_text);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  /// Whether the file can be read: a regular file of at most the limit.
  bool readable() const { return fd_ >= 0; }
  /// Whether there is no file of that name (or a folder on its way is missing).
  bool missing() const { return missing_; }
  /// Why it is not read, in plain words ("it is a folder", "it is a pipe, not a regular file",
  /// the system's text for an error); empty when it is readable.
  const std::string& failure() const { return failure_; }
  /// Whether it is a regular file larger than the limit.
  bool too_large() const { return too_large_; }
  /// Its size in bytes, as it was when opened.
  std::uint64_t size() const { return size_; }

  /// The descriptor, for the caller to read and close from now on; -1 afterwards.
  int release() { return std::exchange(fd_, -1); }
  /// Reads the whole file into `content`; false with the reason in failure() when reading
  /// fails. The descriptor is used up.
  bool read_all(std::string& content);

 private:
  int fd_ = -1;
  bool missing_ = false;
  bool too_large_ = false;
  std::string failure_;
  std::uint64_t size_ = 0;
};

}  // namespace molsite
