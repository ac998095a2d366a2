// Fuzz target: one data set end to end, from the keyword line to the coordinate file. The one
// geometry store lives as long as the fuzzing process and is never reset, as in a run of many
// molecules, so every input meets what the inputs before it left in the store.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "entry_points.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static molsite::Geometry geometry;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string complaint = molsite::fuzzing::dataset_input(geometry, bytes);
  if (!complaint.empty()) {
    std::fprintf(stderr, "fuzz_dataset: %s\n", complaint.c_str());
    std::abort();
  }
  return 0;
}
