// Fuzz target: the record of a list's files that decides which files of the site a run removes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "entry_points.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string complaint = molsite::fuzzing::site_manifest_input(bytes);
  if (!complaint.empty()) {
    std::fprintf(stderr, "fuzz_site_manifest: %s\n", complaint.c_str());
    std::abort();
  }
  return 0;
}
