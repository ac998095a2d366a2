// Room for the long texts a run builds and reads (pages, coordinate files, data sets), taken from
// the system in one go. The first touch of each fresh page of memory costs a page fault; on some
// machines, virtual ones above all, about ten microseconds each, while asking the system to put
// a whole range in place costs about one microsecond a page. For a site of large molecules the
// difference is a few percent of the run.
#pragma once

#include <cstddef>
#include <string>

namespace molsite {

/// Gives `text` room for at least `needed` characters, keeping what it holds. When it has to grow,
/// it grows to at least twice its room (as a string does by itself), and the memory of the new
/// room is put in place before the text is copied into it.
void make_room(std::string& text, std::size_t needed);

}  // namespace molsite
