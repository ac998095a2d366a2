// Room for the long texts a run builds and reads (pages, coordinate files, data sets), taken from
// the system in one go. The first touch of each fresh page of memory costs a page fault; on some
// machines, virtual ones above all, about ten microseconds each, while asking the system to put
// a whole range in place costs about one microsecond a page. For a site of large molecules the
// difference is a few percent of the run.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace molsite {

/// Asks the system to put the whole pages of [begin, begin + size) in place at once, writable.
/// Only a request: where the system cannot, the pages come one fault at a time as usual.
void put_in_place(void* begin, std::size_t size);

/// The standard allocator, except that blocks of many pages are put in place as they are
/// allocated: for the columns of a store that is filled as soon as it is made.
template <class T>
struct InPlaceAllocator {
  using value_type = T;
  InPlaceAllocator() = default;
  template <class U>
  InPlaceAllocator(const InPlaceAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) {
    T* block = std::allocator<T>{}.allocate(count);
    if (count * sizeof(T) >= many_pages) put_in_place(block, count * sizeof(T));
    return block;
  }
  void deallocate(T* block, std::size_t count) noexcept { std::allocator<T>{}.deallocate(block, count); }
  template <class U>
  bool operator==(const InPlaceAllocator<U>&) const noexcept {
    return true;
  }
  static constexpr std::size_t many_pages = 16 * 1024;
};

/// Gives `text` room for at least `needed` characters, keeping what it holds. When it has to grow,
/// it grows to at least twice its room (as a string does by itself), and the memory of the new
/// room is put in place before the text is copied into it.
void make_room(std::string& text, std::size_t needed);

}  // namespace molsite
