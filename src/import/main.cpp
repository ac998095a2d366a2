// molsite-import: turns structure files of any format that Open Babel reads into data sets for
// molsite, and appends their records to a molecule list.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "import/import_run.hpp"
#include "import/messages.hpp"

#if defined(__SANITIZE_ADDRESS__)
// Open Babel's readers (and the XML library under its CML reader) keep some allocations until the
// process ends; the leak checker of a sanitizer build is told that those are not this program's.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:openbabel\nleak:libxml2.so\n";
}
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  molsite::ImportCommand command = molsite::read_import_command_line(args);
  switch (command.action) {
    case molsite::ImportCommand::Action::help:
      std::cout << molsite::import_usage();
      return 0;
    case molsite::ImportCommand::Action::version:
      std::cout << "molsite-import " << MOLSITE_IMPORT_VERSION << '\n';
      return 0;
    case molsite::ImportCommand::Action::usage_error:
      molsite::print_message(std::cerr, command.error);
      std::cerr << '\n' << molsite::import_usage();
      return 1;
    case molsite::ImportCommand::Action::import:
      break;
  }
  try {
    molsite::ImportEnd end = molsite::run_import(command.options, std::cout, std::cerr);
    if (end.reading_left_running) {
      // Open Babel still reads in a thread of its own: end before its tables are destroyed.
      std::cout.flush();
      std::cerr.flush();
      std::_Exit(end.exit_status);
    }
    return end.exit_status;
  } catch (const std::exception& failure) {
    std::cout.flush();
    molsite::print_message(std::cerr, failure.what());
    return 1;
  }
}
