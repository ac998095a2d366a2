#include "support/test_support.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "site/viewer_kit.hpp"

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
    // create_directory returns false when the name is already taken, so a clash leads to another
    // number and two tests never share a folder.
    if (fs::create_directory(candidate)) {
      root_ = candidate;
      fs::create_directory(work());
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempSite::~TempSite() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void TempSite::write(const fs::path& relative, const std::string& text) const {
  fs::path file = work() / relative;
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
}

Child::Child(const fs::path& program, const fs::path& folder, const std::vector<std::string>& args,
             ChildOptions options) {
  std::random_device device;
  out_file_ = fs::temp_directory_path() /
              ("molsite-out-" + std::to_string(::getpid()) + "-" + std::to_string(device()));
  err_file_ = out_file_;
  err_file_ += ".err";
  std::vector<std::string> argv_text{program.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_text)
    argv.push_back(arg.data());
  argv.push_back(nullptr);

  int pipe_ends[2] = {-1, -1};
  if (options.err == ErrorStream::reader_gone) {
    if (::pipe(pipe_ends) != 0) throw std::runtime_error("cannot make a pipe");
    ::close(pipe_ends[0]);
  }
  // The error file is made even when the program's standard error goes elsewhere, so that
  // err_so_far() reads it.
  ::close(::open(err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot start " + program.string());
  if (pid_ == 0) {
    // The child: only calls that are safe after fork, then the program.
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(out_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = options.err == ErrorStream::reader_gone ? pipe_ends[1] : ::open(err_file_.c_str(), O_WRONLY);
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(folder.c_str()) != 0)
      ::_exit(127);
    // The program gets standard input, output and error and nothing else of the test's.
    ::close_range(3, ~0U, 0);
    if (options.err == ErrorStream::closed) ::close(2);
    if (options.address_space != 0) {
      const rlimit limit{options.address_space, options.address_space};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    if (options.open_files != 0) {
      const rlimit limit{options.open_files, options.open_files};
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
}

std::string Child::err_so_far() const {
  return read_file(err_file_);
}

Child::~Child() {
  // pid_ is -1 once wait() has collected the program, so a process number that the system may have
  // reused is not killed here. The waitpid after the kill keeps a zombie from staying behind.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  std::error_code ignored;
  fs::remove(out_file_, ignored);
  fs::remove(err_file_, ignored);
}

void Child::signal(int number) {
  if (pid_ > 0) ::kill(pid_, number);
}

RunResult Child::wait(std::chrono::seconds limit) {
  RunResult result;
  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // WNOHANG makes waitpid return 0 at once while the program still runs, which leaves room for
    // the deadline check between polls.
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (done < 0) return result;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);  // a run that hangs fails its test instead of holding up the suite
      ::waitpid(pid_, &status, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  pid_ = -1;
  // After a signal, exit_status keeps its -1 and killed_by holds the signal number, so a run
  // stopped at the deadline normally shows SIGKILL together with timed_out.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.killed_by = WTERMSIG(status);
  result.out = read_file(out_file_);
  result.err = read_file(err_file_);
  return result;
}

RunResult run_program(const fs::path& program, const fs::path& folder, const std::vector<std::string>& args) {
  return Child(program, folder, args).wait();
}

RunResult run_molsite(const fs::path& folder, const std::vector<std::string>& args) {
  RunResult result = run_program(molsite_exe(), folder, args);
  // A build without the viewer kit says so at the end of every run; the tests of everything
  // else read standard error as a build with the kit writes it.
  if (!viewer_kit_built()) {
    const std::string line =
        "molsite: no viewer written to '../jsmol/': this molsite was built without its viewer kit\n";
    if (std::size_t at = result.err.find(line); at != std::string::npos) result.err.erase(at, line.size());
  }
  return result;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  // A final line end adds no empty line: "a\n\nb\n" gives "a", "" and "b", and an empty text gives
  // no lines.
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

std::string water(std::string_view title, std::string_view oh) {
  return "PM7\n" + std::string(title) + "\n\nO 0.0 0.0 0.0\nH " + std::string(oh) +
         " 0.0 0.0\nH -0.24 0.93 0.0\n\n";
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
  // Directory iteration has no fixed order, so only sorted names can be compared with a list.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, FileState> files_below(const fs::path& folder) {
  std::map<std::string, FileState> files;
  std::error_code error;
  for (auto entry = fs::recursive_directory_iterator(folder, error); !error && entry != fs::end(entry);
       entry.increment(error)) {
    struct stat status {};
    if (::lstat(entry->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    files[fs::relative(entry->path(), folder).string()] = {
        read_file(entry->path()), status.st_ino,
        status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec,
        status.st_ctim.tv_sec * 1'000'000'000LL + status.st_ctim.tv_nsec};
  }
  return files;
}

bool is_date_line(const std::string& line) {
  // The day is a blank or a digit followed by a digit, as in " 5" or "15". regex_match has to
  // cover the whole line, so trailing text makes it fail.
  static const std::regex date_line(
      R"( Date:(Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123]\d )"
      R"([0-2]\d:[0-5]\d:[0-5]\d \d{4})");
  return std::regex_match(line, date_line);
}

}  // namespace molsite::testing
