// Fuzz target: the search for point groups on molecules made symmetric by construction, which
// must find a group holding every operation of the one built, and only operations that hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "point_group_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string complaint = molsite::fuzzing::point_group_input(bytes);
  if (!complaint.empty()) {
    std::fprintf(stderr, "fuzz_point_group: %s\n", complaint.c_str());
    std::abort();
  }
  return 0;
}
