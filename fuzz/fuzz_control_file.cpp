// Fuzz target: the control file, with the index rows and viewer pages of the molecules it
// yields.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "entry_points.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string complaint = molsite::fuzzing::control_file_input(bytes);
  if (!complaint.empty()) {
    std::fprintf(stderr, "fuzz_control_file: %s\n", complaint.c_str());
    std::abort();
  }
  return 0;
}
