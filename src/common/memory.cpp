#include "common/memory.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace molsite {
namespace {

// Below this much room a text grows as strings do: its pages are few and mostly in use already.
constexpr std::size_t small_text = 16 * 1024;

}  // namespace

void put_in_place([[maybe_unused]] void* begin, [[maybe_unused]] std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
  // An older kernel or another system refuses the request; nothing else is to be done then.
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  if (page == 0 || (page & (page - 1)) != 0) return;
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(begin) + page - 1) & ~(page - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(begin) + size) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
}

void make_room(std::string& text, std::size_t needed) {
  if (needed <= text.capacity()) return;
  const std::size_t room = std::max(needed, 2 * text.capacity());
  if (room < small_text) {
    text.reserve(room);
    return;
  }
  std::string larger;
  larger.reserve(room);
  put_in_place(larger.data(), larger.capacity());
  larger.append(text);
  text.swap(larger);
}

}  // namespace molsite
