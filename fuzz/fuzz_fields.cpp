// Fuzz target: the fixed-width number fields against printf and std::to_chars, alone and written
// one after another by every writer of the fields module.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "entry_points.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string complaint = molsite::fuzzing::fields_input(bytes);
  if (!complaint.empty()) {
    std::fprintf(stderr, "fuzz_fields: %s\n", complaint.c_str());
    std::abort();
  }
  return 0;
}
