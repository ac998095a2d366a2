#include "run/descriptor_budget.hpp"

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace molsite {

namespace {

// No run needs more descriptors than this; a larger or unlimited limit counts as this one.
constexpr rlim_t enough = rlim_t{1} << 20;

// Taken to be open where /proc cannot tell: standard input, output and error, the site's lock.
constexpr int open_where_unknown = 4;

// The descriptors open now, or -1 when none more can be opened to count them.
int descriptors_open() {
  DIR* entries = ::opendir("/proc/self/fd");
  if (entries == nullptr) return errno == EMFILE || errno == ENFILE ? -1 : open_where_unknown;
  int open = 0;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") ++open;
  }
  ::closedir(entries);
  return open - 1;  // the folder's own
}

}  // namespace

int descriptors_free() {
  rlimit limit{};
  const rlim_t allowed = ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY
                             ? enough
                             : std::min(limit.rlim_cur, enough);
  const int open = descriptors_open();
  if (open < 0) return 0;
  return std::max(static_cast<int>(allowed) - open, 0);
}

DescriptorShares share_descriptors(int free, std::size_t builders, std::size_t writers, int ahead) {
  int left = std::max(free - reserved_descriptors, 0);
  DescriptorShares shares;
  shares.builders =
      std::clamp<std::size_t>(static_cast<std::size_t>(left), 1, std::max<std::size_t>(builders, 1));
  left = std::max(left - static_cast<int>(shares.builders), 0);
  const std::size_t more_writers =
      std::min(static_cast<std::size_t>(left / writer_descriptors), std::max<std::size_t>(writers, 1) - 1);
  shares.writers = 1 + more_writers;
  left -= static_cast<int>(more_writers) * writer_descriptors;
  shares.datasets_ahead = std::clamp(left, 0, std::max(ahead, 0));
  return shares;
}

}  // namespace molsite
