// Fuzz target: the number reader at every start position and the upper-casing with counts
// below, inside and beyond the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "entry_points.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string complaint = molsite::fuzzing::text_utils_input(bytes);
  if (!complaint.empty()) {
    std::fprintf(stderr, "fuzz_text_utils: %s\n", complaint.c_str());
    std::abort();
  }
  return 0;
}
