// One run of molsite: check the command line, the control file and the data-set folder before
// anything is written, then build the index page and, molecule by molecule, its viewer page and
// coordinate file, and put each file in place only when it is complete.
#pragma once

#include <string>
#include <vector>

#include "run/console.hpp"

namespace molsite {

/// Runs molsite in the current working folder with the arguments that follow the program
/// name. Returns the exit status: 0 when the site is complete, 1 when the run ended early (its
/// messages written). A run that ends early throws RunEnded with its exit status (1, or 128 +
/// the signal for SIGINT and SIGTERM), after the files finished so far are in place; the index
/// page of the run before is then left as it was.
int run(const std::vector<std::string>& args, Console& console);

}  // namespace molsite
