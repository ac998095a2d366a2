// One run of molsite: prepare the output folder, read the command line and the control file,
// then write the index page and, molecule by molecule, its viewer page and coordinate file.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace molsite {

/// Where a run talks to its user.
struct Console {
  std::ostream& out;  ///< the run's messages
  std::ostream& err;  ///< reports of files that cannot be read or written, warnings
  /// Waits the given number of seconds before a run that ended early lets its window close.
  std::function<void(int seconds)> pause;
};

/// Waits `seconds` when standard input and standard output are both terminals; otherwise
/// returns at once (nobody is there to read the message).
void pause_if_interactive(int seconds);

/// Runs molsite in the current working folder with the arguments that follow the program
/// name. Returns the exit status: 0 when the site is complete, 1 when the run ended early
/// (its messages written). A fatal fault in a geometry propagates as RunEnded after the
/// pages written so far are flushed.
int run(const std::vector<std::string>& args, Console& console);

}  // namespace molsite
