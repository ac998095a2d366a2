// Running the built molsite-import in a working folder, for the import tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace molsite::testing {

/// Path of the built molsite-import program.
std::filesystem::path import_exe();

/// Runs molsite-import with `args` in `folder` (standard input from /dev/null).
RunResult run_import(const std::filesystem::path& folder, const std::vector<std::string>& args);

}  // namespace molsite::testing
