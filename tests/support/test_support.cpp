#include "support/test_support.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace molsite::testing {

namespace fs = std::filesystem;

fs::path molsite_exe() {
  return MOLSITE_EXE;
}
fs::path source_dir() {
  return MOLSITE_SOURCE_DIR;
}

TempSite::TempSite() {
  std::random_device device;
  std::mt19937_64 engine(device());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("molsite-test-" + std::to_string(engine()));
    if (fs::create_directory(candidate)) {
      root_ = candidate;
      fs::create_directory(work());
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempSite::~TempSite() {
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void TempSite::write(const fs::path& relative, const std::string& text) const {
  fs::path file = work() / relative;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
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

RunResult run_molsite(const fs::path& folder, const std::vector<std::string>& args) {
  std::random_device device;
  fs::path out_file = fs::temp_directory_path() /
                      ("molsite-out-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
  fs::path err_file = out_file;
  err_file += ".err";
  std::string command = "cd ";
  command.append(quoted(folder.string())).append(" && ").append(quoted(molsite_exe().string()));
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

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> read_lines(const fs::path& file) {
  return split_lines(read_file(file));
}

std::vector<std::string> file_names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool is_date_line(const std::string& line) {
  static const std::regex date_line(
      R"( Date:(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123]\d )"
      R"([0-2]\d:[0-5]\d:[0-5]\d \d{4})");
  return std::regex_match(line, date_line);
}

}  // namespace molsite::testing
