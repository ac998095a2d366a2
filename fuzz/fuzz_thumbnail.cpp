// Fuzz target: the thumbnail's bond search by cells against trying every pair of atoms, and the
// picture of the same atoms.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "entry_points.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string complaint = molsite::fuzzing::thumbnail_input(bytes);
  if (!complaint.empty()) {
    std::fprintf(stderr, "fuzz_thumbnail: %s\n", complaint.c_str());
    std::abort();
  }
  return 0;
}
