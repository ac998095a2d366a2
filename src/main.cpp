// molsite: turns a list of molecular data sets into a static web site of JSmol viewer pages.
// Hands the arguments to the run driver and turns the way the run ended into the exit status.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "common/run_ended.hpp"
#include "run/run.hpp"

int main(int argc, char** argv) {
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
    std::cerr << "molsite: " << failure.what() << '\n';
    return 1;
  }
}
