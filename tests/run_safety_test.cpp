// Runs that must not lose or mislead, end to end: a wrong data-set folder leaves the site as it
// was, a replaced page keeps its mode and owner, a second run on the site waits for the first
// (or refuses), the temporary files of dead runs are cleared away, a closed standard error does
// not cut the run short, likely mistakes in the records are named, and inputs far too large are
// refused by name even under a memory limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::ErrorStream;
using testing::is_date_line;
using testing::molsite_exe;
using testing::read_file;
using testing::RunResult;
using testing::split_lines;
using testing::TempSite;

std::string water(std::string_view title) {
  return "PM7\n" + std::string(title) + "\n\nO 0.0 0.0 0.0\nH 0.96 0.0 0.0\nH -0.24 0.93 0.0\n\n";
}

constexpr const char* two_molecules = "h\n++++\n++++\nH2O\nWater\nS1\nH2O\nSteam\nS2\n";

// Two molecules whose data sets are in "sets".
void write_inputs(const TempSite& site) {
  site.write("files.txt", two_molecules);
  site.write("sets/Water.kvi", water("water"));
  site.write("sets/Steam.kvi", water("steam"));
}

RunResult run(const TempSite& site, const std::vector<std::string>& args, ErrorStream err = ErrorStream::file,
              rlim_t address_space = 0) {
  return Child(molsite_exe(), site.work(), args, {.err = err, .address_space = address_space}).wait();
}

// Every file of the site and of the working folder (relative path -> content), the date line of
// an index page and the build record (which holds time stamps) left out, so that two builds of
// the same inputs compare equal.
std::map<std::string, std::string> site_content(const TempSite& site) {
  std::map<std::string, std::string> files;
  for (const fs::path& folder : {site.html(), site.work()}) {
    if (!fs::exists(folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      if (!entry.is_regular_file() || entry.path().filename() == ".gas.molsite-cache") continue;
      std::string content;
      for (const std::string& line : split_lines(read_file(entry.path())))
        if (!is_date_line(line)) content += line + "\n";
      files[fs::relative(entry.path(), site.root()).string()] = content;
    }
  }
  return files;
}

// The site of a fresh build of the same inputs.
std::map<std::string, std::string> fresh_build() {
  TempSite fresh;
  write_inputs(fresh);
  EXPECT_EQ(run(fresh, {"gas.txt", "sets"}).exit_status, 0);
  return site_content(fresh);
}

constexpr std::uintmax_t huge = std::uintmax_t{1} << 30;  // sparse: no disk is used

// Every file of the site and the working folder with its time stamp, byte for byte (a huge
// input by its size only).
struct FileState {
  std::string content;
  fs::file_time_type written;
  bool operator==(const FileState&) const = default;
};
std::map<std::string, FileState> snapshot(const TempSite& site) {
  std::map<std::string, FileState> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(site.root()))
    if (entry.is_regular_file() && !entry.path().filename().string().starts_with("out.") &&
        !entry.path().filename().string().starts_with("err."))
      files[fs::relative(entry.path(), site.root()).string()] = {
          entry.file_size() < huge ? read_file(entry.path()) : "(huge)", entry.last_write_time()};
  return files;
}

// A process id that no process has now.
pid_t dead_process() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// Holds the lock a run takes on the site, as a run in progress would.
class SiteHeld {
 public:
  explicit SiteHeld(const TempSite& site)
      : fd_(::open(site.html().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~SiteHeld() { release(); }
  SiteHeld(const SiteHeld&) = delete;
  SiteHeld& operator=(const SiteHeld&) = delete;
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The huge inputs are read under a limit of the address space, which a program built with a
// sanitizer cannot start under (its shadow memory alone is terabytes of address space): there
// they run without it, and still must be refused by their size.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr rlim_t memory_limit = 0;
#else
constexpr rlim_t memory_limit = rlim_t{512} << 20;
#endif
const std::string page = "HTML Files/data_molecules/Water_jmol.html";
const std::string waiting =
    "molsite: another run is writing the site '../HTML Files/'; waiting for it to end";

// Each case starts from a site built once from two molecules.
TEST(RunSafety, EndToEndCases) {
  const std::map<std::string, std::string> fresh = fresh_build();
  struct Case {
    const char* name;
    std::function<void(const TempSite&)> prepare;
    std::vector<std::string> args;
    ErrorStream err;
    rlim_t address_space;
    int exit_status;
    std::string expected_err;  // the whole of standard error; "" when not a file
    std::function<void(const TempSite&, const std::map<std::string, FileState>& before)> check;
  };
  auto unchanged = [](const TempSite& site, const std::map<std::string, FileState>& before) {
    EXPECT_EQ(snapshot(site), before);
  };
  auto as_fresh = [&fresh](const TempSite& site, const std::map<std::string, FileState>&) {
    EXPECT_EQ(site_content(site), fresh);
  };
  // A molecule with a fault line to write, and no index page: the run must write both.
  auto new_fault_line = [](const TempSite& site) {
    site.write("sets/Steam.kvi", "PM7\nno atoms\n\n");
    fs::remove(site.html() / "gas.html");
  };
  auto completed_quietly = [](const TempSite& site, const std::map<std::string, FileState>& before) {
    EXPECT_TRUE(fs::exists(site.html() / "gas.html"));
    const std::string steam = "HTML Files/data_molecules/Steam_jmol.html";
    EXPECT_NE(read_file(site.root() / steam), before.at(steam).content);
    // The build record keeps the lines on purpose; the viewer kit is not written from them.
    for (const auto& [name, state] : snapshot(site))
      if (!name.ends_with(".molsite-cache") && !name.starts_with("jsmol/")) {
        EXPECT_EQ(state.content.find("molsite:"), std::string::npos) << name;
      }
  };
  const Case cases[] = {
      {"a wrong data-set folder leaves the site byte for byte",
       [](const TempSite& site) { fs::create_directories(site.work() / "elsewhere"); },
       {"gas.txt", "elsewhere"},
       ErrorStream::file,
       0,
       1,
       "molsite: no data set of the list can be read in the data-set folder 'elsewhere' (2 looked for); "
       "nothing was "
       "written\n",
       unchanged},
      {"a replaced page keeps mode 600 and its owner",
       [](const TempSite& site) {
         site.write("sets/Water.kvi", water("water, changed"));
         ASSERT_EQ(::chmod((site.root() / page).c_str(), 0600), 0);
         if (::geteuid() == 0) {
           ASSERT_EQ(::chown((site.root() / page).c_str(), 65534, 65534), 0);
         }
       },
       {"--quiet", "gas.txt", "sets"},
       ErrorStream::file,
       0,
       0,
       "",
       [](const TempSite& site, const std::map<std::string, FileState>& before) {
         EXPECT_NE(read_file(site.root() / page), before.at(page).content);
         struct stat status {};
         ASSERT_EQ(::stat((site.root() / page).c_str(), &status), 0);
         EXPECT_EQ(status.st_mode & 07777, 0600u);
         if (::geteuid() == 0) {
           EXPECT_EQ(status.st_uid, 65534u);
         }
       }},
      {"a stale temporary file is removed, a live one's kept",
       [](const TempSite& site) {
         const std::string dead = std::to_string(dead_process());
         const std::string live = std::to_string(::getpid());
         for (const fs::path& folder : {site.pages(), site.html(), site.work()}) {
           std::ofstream(folder / (".molsite-" + dead + "-0.tmp")) << "<HTML>half a pa";
           std::ofstream(folder / (".molsite-" + live + "-0.tmp")) << "being written";
         }
       },
       {"--quiet", "gas.txt", "sets"},
       ErrorStream::file,
       0,
       0,
       "",
       [](const TempSite& site, const std::map<std::string, FileState>&) {
         const std::string live = ".molsite-" + std::to_string(::getpid()) + "-0.tmp";
         for (const fs::path& folder : {site.pages(), site.html(), site.work()}) {
           SCOPED_TRACE(folder.string());
           std::vector<std::string> temporaries;
           for (const std::string& name : testing::file_names(folder))
             if (name.ends_with(".tmp")) temporaries.push_back(name);
           EXPECT_EQ(temporaries, std::vector<std::string>{live});
         }
       }},
      {"standard error without a reader: the run completes",
       new_fault_line,
       {"gas.txt", "sets"},
       ErrorStream::reader_gone,
       0,
       0,
       "",
       completed_quietly},
      {"standard error closed: the run completes and no file gets its lines",
       new_fault_line,
       {"gas.txt", "sets"},
       ErrorStream::closed,
       0,
       0,
       "",
       completed_quietly},
      {"a blank line and a Ref: line in the records are named",
       [](const TempSite& site) {
         site.write("files.txt", "h\n++++\n++++\nH2O\nWater\nRef: a book\nS1\n\nH2O\nSteam\nS2\n");
       },
       {"--quiet", "gas.txt", "sets"},
       ErrorStream::file,
       0,
       0,
       "molsite: line 6 of 'files.txt' begins with 'Ref:' rather than 'REF:', so it is not read as a "
       "reference; the records after it may be out of step\n"
       "molsite: line 8 of 'files.txt' is blank, inside the molecule records; the records after it may be "
       "out of step\n"
       "molsite: data set 'sets/.kvi' not found; listed as empty\n",  // the record after it, shifted
       nullptr},
      {"a huge data set is refused by name under a memory limit",
       [](const TempSite& site) { fs::resize_file(site.work() / "sets/Water.kvi", huge); },
       {"--quiet", "gas.txt", "sets"},
       ErrorStream::file,
       memory_limit,
       0,
       "molsite: data set 'sets/Water.kvi' cannot be read: larger than the limit of 256 MiB; listed as "
       "empty\n",
       nullptr},
      {"a huge notes file is left out by name",
       [](const TempSite& site) {
         site.write("Water.txt", "");
         fs::resize_file(site.work() / "Water.txt", huge);
       },
       {"--quiet", "gas.txt", "sets"},
       ErrorStream::file,
       memory_limit,
       0,
       "molsite: notes file 'Water.txt' left out: larger than the limit of 256 MiB\n",
       nullptr},
      {"a huge build record is ignored and replaced",
       [](const TempSite& site) { fs::resize_file(site.work() / ".gas.molsite-cache", huge); },
       {"--quiet", "gas.txt", "sets"},
       ErrorStream::file,
       memory_limit,
       0,
       "",
       [&as_fresh](const TempSite& site, const std::map<std::string, FileState>& before) {
         as_fresh(site, before);
         EXPECT_LT(fs::file_size(site.work() / ".gas.molsite-cache"), std::uintmax_t{10000});
       }},
      {"a huge files.txt is a start-up fault",
       [](const TempSite& site) { fs::resize_file(site.work() / "files.txt", huge); },
       {"gas.txt", "sets"},
       ErrorStream::file,
       memory_limit,
       1,
       "molsite: cannot read 'files.txt': larger than the limit of 256 MiB\n",
       [](const TempSite& site, const std::map<std::string, FileState>& before) {
         auto after = snapshot(site);
         after.erase("work/files.txt");
         auto was = before;
         was.erase("work/files.txt");
         EXPECT_EQ(after, was);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempSite site;
    write_inputs(site);
    ASSERT_EQ(run(site, {"--quiet", "gas.txt", "sets"}).exit_status, 0);
    c.prepare(site);
    const std::map<std::string, FileState> before = snapshot(site);
    RunResult r = run(site, c.args, c.err, c.address_space);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.killed_by, 0);
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_EQ(r.out, "");
    if (c.err == ErrorStream::file) {
      EXPECT_EQ(r.err, c.expected_err);
    }
    if (c.check) c.check(site, before);
  }
}

// Forty molecules with a notes file each, one of them changed by `version`: enough for data sets
// opened ahead, builders and the writer to want more descriptors than a low limit gives.
void write_forty(const TempSite& site, int version = 1) {
  std::string list = "h\n++++\n++++\n";
  for (int k = 1; k <= 40; ++k) {
    const std::string name = std::string("W").append(std::to_string(k));
    list.append("H2O\n").append(name).append("\nWater\n");
    site.write("sets/" + name + ".kvi",
               water(k == 7 ? std::string("version ").append(std::to_string(version)) : name));
    site.write(name + ".txt", "<p>Notes of " + name + "</p>\n");
  }
  site.write("files.txt", list);
}

RunResult run_with_open_files(const TempSite& site, rlim_t open_files) {
  return Child(molsite_exe(), site.work(), {"gas", "sets"}, {.open_files = open_files}).wait();
}

// Under a low limit of open files the run either completes with the site of an unlimited run, or
// ends with the line that names the file and the reason: never is a good data set "listed as
// empty", a notes file "left out" or a page emptied.
TEST(RunSafety, ALowLimitOfOpenFilesEmptiesNoPage) {
  TempSite unlimited;
  write_forty(unlimited);
  ASSERT_EQ(run(unlimited, {"gas", "sets"}).exit_status, 0);
  const std::map<std::string, std::string> fresh = site_content(unlimited);
  for (rlim_t limit = 10; limit <= 64; ++limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    TempSite site;
    write_forty(site);
    const RunResult r = run_with_open_files(site, limit);
    EXPECT_EQ(r.killed_by, 0);
    EXPECT_EQ(r.err.find("listed as empty"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("left out"), std::string::npos) << r.err;
    if (r.exit_status == 0) {
      EXPECT_EQ(site_content(site), fresh);
      continue;
    }
    EXPECT_EQ(r.exit_status, 1) << r.err;
    const std::vector<std::string> lines = split_lines(r.err);
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_TRUE(lines[0].starts_with("molsite: cannot ") && lines[0].ends_with("': Too many open files"))
        << lines[0];
    EXPECT_EQ(lines[1], "molsite: the run ended early; no index page was written");
    for (const auto& [name, content] : site_content(site)) {
      EXPECT_EQ(content, fresh.at(name)) << name;
    }
  }
}

// Under a low limit of address space the system refuses some of the run's threads or their
// memory: the run goes on with the threads it has, or ends with one line, and is never killed.
// (Not in a build with sanitizers, which cannot start under such a limit.)
TEST(RunSafety, ALowLimitOfAddressSpaceEndsNoRunByASignal) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer cannot start under a limit of address space";
#endif
  TempSite unlimited;
  write_forty(unlimited);
  ASSERT_EQ(run(unlimited, {"gas", "sets"}).exit_status, 0);
  const std::map<std::string, std::string> fresh = site_content(unlimited);
  for (rlim_t mib = 96; mib <= 640; mib += 32) {
    SCOPED_TRACE("ulimit -v " + std::to_string(mib * 1024));
    TempSite site;
    write_forty(site);
    const RunResult r = run(site, {"gas", "sets"}, ErrorStream::file, mib << 20);
    EXPECT_EQ(r.killed_by, 0) << r.err;
    if (r.exit_status == 0) {
      EXPECT_EQ(site_content(site), fresh);
      continue;
    }
    EXPECT_EQ(r.exit_status, 1) << r.err;
    EXPECT_TRUE(r.err.starts_with("molsite: ")) << r.err;
    EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
  }
}

// A process with no descriptor to spare once the site is locked cannot open the first notes
// file: the run ends at once, naming it, and the site of the run before stays as it was. (Not in
// a build with sanitizers, whose own checks need descriptors to work.)
TEST(RunSafety, NoDescriptorToSpareEndsTheRunAndKeepsTheSite) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's checks fail without descriptors";
#endif
  TempSite site;
  write_forty(site);
  ASSERT_EQ(run(site, {"gas", "sets"}).exit_status, 0);
  write_forty(site, 2);
  const std::map<std::string, FileState> before = snapshot(site);
  // Standard input, output and error, the control file and the data set looked at in turn, then
  // the lock: nothing is left for the molecules.
  const RunResult r = run_with_open_files(site, 4);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.err,
            "molsite: cannot read 'W1.txt': Too many open files\n"
            "molsite: the run ended early; the index page '../HTML Files/gas.html' of the run before is left "
            "as it was\n");
  EXPECT_EQ(snapshot(site), before);
}

// Two runs started while a third holds the site: each waits, says so once, and runs when the site
// is free; the site is then that of a fresh build. --no-wait refuses instead, writing nothing.
TEST(RunSafety, RunsOnOneSiteTakeTurns) {
  const std::map<std::string, std::string> fresh = fresh_build();
  TempSite site;
  write_inputs(site);
  fs::create_directories(site.pages());
  SiteHeld held(site);

  const std::map<std::string, FileState> before = snapshot(site);
  RunResult refused = run(site, {"--no-wait", "gas.txt", "sets"});
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_EQ(refused.err,
            "molsite: another run is writing the site '../HTML Files/'; not waiting for it (--no-wait)\n");
  EXPECT_EQ(snapshot(site), before);

  Child first(molsite_exe(), site.work(), {"gas.txt", "sets"});
  Child second(molsite_exe(), site.work(), {"gas.txt", "sets"});
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((first.err_so_far().empty() || second.err_so_far().empty()) &&
         std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(first.err_so_far(), waiting + "\n");
  EXPECT_EQ(second.err_so_far(), waiting + "\n");
  EXPECT_FALSE(fs::exists(site.html() / "gas.html"));  // nothing written while waiting
  held.release();
  for (Child* started : {&first, &second}) {
    RunResult r = started->wait();
    EXPECT_EQ(r.exit_status, 0);
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(split_lines(r.err).front(), waiting);
    EXPECT_EQ(split_lines(r.err).size(), 2u) << r.err;  // the wait, then the summary
  }
  EXPECT_EQ(site_content(site), fresh);
}

}  // namespace
}  // namespace molsite
