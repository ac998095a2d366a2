// molsite: turns a list of molecular data sets into a static web site of JSmol viewer pages.
// Hands the arguments to the run driver and turns the way the run ended into the exit status.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "common/run_ended.hpp"
#include "run/run.hpp"
#include "site/message_line.hpp"

namespace {

// Standard input, output and error each lead somewhere: one that was closed when molsite started
// is opened on /dev/null, so that no file the run opens takes its number and gets the messages.
void keep_standard_streams_open() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  keep_standard_streams_open();
  // A reader that goes away (`molsite ... | head -1`) must not end the run half-way: the write
  // fails instead, the stream stops taking messages, and the site is finished.
  ::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  molsite::Console console{std::cout, std::cerr};
  try {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return molsite::run(args, console);
  } catch (const molsite::RunEnded& ended) {
    std::cout.flush();
    return ended.exit_status();
  } catch (const std::exception& failure) {
    std::cout.flush();
    molsite::write_message_line(std::cerr, failure.what());
    return 1;
  }
}
