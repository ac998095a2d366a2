// The one exception of molsite: the run stops here. It is thrown after every message the stop
// requires has been written; main() catches it once and turns it into the exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace molsite {

class RunEnded : public std::runtime_error {
 public:
  /// `why` is the line that says why the run ended, as written (what() gives it), when there is
  /// one.
  explicit RunEnded(int exit_status, const std::string& why = "run ended")
      : std::runtime_error(why), exit_status_(exit_status) {}
  int exit_status() const noexcept { return exit_status_; }

 private:
  int exit_status_;
};

}  // namespace molsite
