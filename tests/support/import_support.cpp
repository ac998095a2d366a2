/*
 * Starts the built import program, whose path the build supplies as a macro, through run_program.
 */
#include "support/import_support.hpp"

namespace molsite::testing {

namespace fs = std::filesystem;

fs::path import_exe() {
  return MOLSITE_IMPORT_EXE;
}

RunResult run_import(const fs::path& folder, const std::vector<std::string>& args) {
  return run_program(import_exe(), folder, args);
}

}  // namespace molsite::testing
