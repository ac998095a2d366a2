#include "support/import_support.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

namespace molsite::testing {

namespace fs = std::filesystem;

fs::path import_exe() {
  return MOLSITE_IMPORT_EXE;
}

namespace {

// Shell-quotes one argument for /bin/sh.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out.append("'\\''");
    else
      out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

}  // namespace

RunResult run_import(const fs::path& folder, const std::vector<std::string>& args) {
  std::random_device device;
  fs::path out_file = fs::temp_directory_path() /
                      ("molsite-import-out-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
  fs::path err_file = out_file;
  err_file += ".err";
  std::string command = "cd ";
  command.append(quoted(folder.string())).append(" && ").append(quoted(import_exe().string()));
  for (const std::string& arg : args)
    command.append(" ").append(quoted(arg));
  command.append(" </dev/null >").append(quoted(out_file.string()));
  command.append(" 2>").append(quoted(err_file.string()));
  int status = std::system(command.c_str());
  RunResult result;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = read_file(out_file);
  result.err = read_file(err_file);
  std::error_code ignored;
  fs::remove(out_file, ignored);
  fs::remove(err_file, ignored);
  return result;
}

}  // namespace molsite::testing
