// Reading inputs that may not be regular files or may be huge, replacing output files in one
// step with the mode and owner of the old ones, clearing away the temporary files of dead runs,
// and holding back interrupts until the run asks for them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/files.hpp"
#include "common/interrupts.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempSite;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ReadRegularFile, ReadsFilesAndRefusesEverythingElseWithoutWaiting) {
  TempSite site;
  site.write("set.kvi", "PM7\ntitle\n");
  fs::create_directory(site.work() / "folder");
  ASSERT_EQ(::mkfifo((site.work() / "pipe").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", site.work() / "zeros");
  fs::create_symlink(site.work() / "set.kvi", site.work() / "link.kvi");
  struct Case {
    std::string name;
    InputStatus status;
    std::string content;
    std::uint64_t limit = input_size_limit;
  } cases[] = {
      {"set.kvi", InputStatus::read, "PM7\ntitle\n"},
      {"set.kvi", InputStatus::read, "PM7\ntitle\n", 10},  // exactly at the limit
      {"set.kvi", InputStatus::too_large, "", 9},
      {"link.kvi", InputStatus::read, "PM7\ntitle\n"},  // a link to a regular file is read
      {"absent.kvi", InputStatus::missing, ""},
      {"absent/x.kvi", InputStatus::missing, ""},
      {std::string("set.kvi\0.kvi", 12), InputStatus::missing, ""},  // a NUL names no file
      {"folder", InputStatus::not_regular, ""},
      {"pipe", InputStatus::not_regular, ""},  // a pipe without a writer must not block
      {"zeros", InputStatus::not_regular, ""},
  };
  std::string content = "left over";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input input = read_regular_file((site.work() / c.name).string(), content, -1, c.limit);
    EXPECT_EQ(input.status, c.status);
    EXPECT_EQ(content, c.content);
  }
  EXPECT_EQ(input_failure_reason({InputStatus::not_regular, 0}), "not a regular file");
  EXPECT_EQ(input_failure_reason({InputStatus::too_large, 0, 9}), "larger than the limit of 9 bytes");
  EXPECT_EQ(input_failure_reason({InputStatus::too_large, 0, input_size_limit}),
            "larger than the limit of 256 MiB");
}

// Only what lies in the file or its name makes an input missing or unreadable; a failure of the
// system (no descriptor left, no memory, a disk that fails) says nothing of the file.
TEST(ReadRegularFile, TellsTheFilesFaultsFromTheSystems) {
  TempSite site;
  fs::create_symlink("loop", site.work() / "loop");
  site.write("set.kvi", "PM7\ntitle\n");
  std::string content;
  EXPECT_EQ(read_regular_file((site.work() / "loop").string(), content).status, InputStatus::unreadable);
  for (int error : {EMFILE, ENFILE, ENOMEM, EIO, EINTR}) {
    SCOPED_TRACE(error);
    EXPECT_EQ(input_status_of(error), InputStatus::failed);
  }
  EXPECT_EQ(input_status_of(EACCES), InputStatus::unreadable);
  EXPECT_EQ(input_failure_reason({InputStatus::failed, EMFILE}), "Too many open files");

  // A process that may open no more files: a good data set is not "missing" or "unreadable".
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_NOFILE, &none);
    std::string text;
    const Input input = read_regular_file((site.work() / "set.kvi").string(), text);
    ::_exit(input.status == InputStatus::failed && input.error == EMFILE ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Every way of bringing a new file into being, and of replacing an old one.
class FileReplacerTest : public ::testing::TestWithParam<NewFiles> {};
INSTANTIATE_TEST_SUITE_P(EveryWay, FileReplacerTest,
                         ::testing::Values(NewFiles::unnamed, NewFiles::named_temporary));

TEST_P(FileReplacerTest, WritesNewFilesAndLeavesUnchangedOnesAlone) {
  TempSite site;
  fs::path file = site.work() / "page.html";
  FileReplacer replacer(GetParam());
  EXPECT_EQ(replacer.replace(file.string(), "one\n"), Replacement::replaced);
  EXPECT_EQ(read_file(file), "one\n");
  // Readable by whom the umask lets read it, like any file the user creates.
  mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(file).permissions()), 0666 & ~mask);

  // An unchanged file keeps its time stamp.
  fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  fs::last_write_time(file, old_time);
  EXPECT_EQ(replacer.replace(file.string(), "one\n"), Replacement::unchanged);
  EXPECT_EQ(fs::last_write_time(file), old_time);

  // Same size, other bytes; then another size.
  EXPECT_EQ(replacer.replace(file.string(), "two\n"), Replacement::replaced);
  EXPECT_EQ(read_file(file), "two\n");
  EXPECT_EQ(replacer.replace(file.string(), ""), Replacement::replaced);
  EXPECT_EQ(read_file(file), "");
  EXPECT_EQ(names_in(site.work()), std::vector<std::string>{"page.html"});
}

TEST_P(FileReplacerTest, ANewFileAfterATakenNameIsStillNew) {
  // Files new and in place, in turn: a name found taken must not make a later free one look
  // taken, nor one in place look free.
  TempSite site;
  FileReplacer replacer(GetParam());
  struct Case {
    const char* what;
    std::string name;
    std::string content;
    Replacement result;
  } cases[] = {
      {"a new file", "page.html", "one\n", Replacement::replaced},
      {"the same content in place", "page.html", "one\n", Replacement::unchanged},
      {"other content in place", "page.html", std::string(100000, 'x') + "two\n", Replacement::replaced},
      {"a new file after a taken name", "other.html", "three\n", Replacement::replaced},
      {"another new file", "third.html", "four\n", Replacement::replaced},
      {"a taken name after new files", "other.html", "five\n", Replacement::replaced},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = (site.work() / c.name).string();
    EXPECT_EQ(replacer.replace(file, c.content), c.result);
    EXPECT_EQ(read_file(file), c.content);
    EXPECT_EQ(replacer.last_stamp(), stamp_of(file));
  }
  EXPECT_EQ(names_in(site.work()), (std::vector<std::string>{"other.html", "page.html", "third.html"}));
}

TEST_P(FileReplacerTest, AReplacedFileKeepsItsModeAndOwner) {
  TempSite site;
  const fs::path file = site.work() / "page.html";
  FileReplacer replacer(GetParam());
  for (mode_t mode : {0600, 0640, 0444}) {
    SCOPED_TRACE(mode);
    site.write("page.html", "old\n");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    EXPECT_EQ(replacer.replace(file.string(), "new\n"), Replacement::replaced);
    EXPECT_EQ(read_file(file), "new\n");
    EXPECT_EQ(static_cast<mode_t>(fs::status(file).permissions()), mode);
  }
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes root";
  const uid_t nobody = 65534;
  ASSERT_EQ(::chown(file.c_str(), nobody, nobody), 0);
  EXPECT_EQ(replacer.replace(file.string(), "newer\n"), Replacement::replaced);
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, nobody);
  EXPECT_EQ(status.st_gid, nobody);
  EXPECT_EQ(status.st_mode & 07777, 0444u);
}

TEST_P(FileReplacerTest, GivesTheStampOfTheFileItLeftInPlace) {
  TempSite site;
  fs::path file = site.work() / "page.html";
  FileReplacer replacer(GetParam());
  for (std::string_view content : {"one\n", "one\n", "two\n", "three\n"}) {  // new, unchanged, replaced twice
    SCOPED_TRACE(content);
    replacer.replace(file.string(), content);
    const FileStamp stamp = replacer.last_stamp();
    EXPECT_FALSE(stamp.empty());
    EXPECT_EQ(stamp, stamp_of(file.string()));
    EXPECT_EQ(stamp.size, content.size());
  }
}

TEST(FileStamp, IsSettledOnlyWhenBothTimesPrecedeBothTimesOfTheLaterStamp) {
  auto stamp = [](std::int64_t modified_s, std::int64_t modified_ns, std::int64_t changed_s,
                  std::int64_t changed_ns) {
    return FileStamp{.device = 1,
                     .inode = 2,
                     .size = 3,
                     .modified_seconds = modified_s,
                     .modified_nanoseconds = modified_ns,
                     .changed_seconds = changed_s,
                     .changed_nanoseconds = changed_ns};
  };
  const FileStamp folder = stamp(100, 500, 100, 500);
  struct Case {
    const char* what;
    FileStamp file;
    FileStamp later;
    bool settled;
  } cases[] = {
      {"both times earlier", stamp(99, 900, 100, 499), folder, true},
      {"changed in the same tick as the folder", stamp(99, 0, 100, 500), folder, false},
      {"modified in the same tick as the folder", stamp(100, 500, 99, 0), folder, false},
      {"changed after the folder (a file touched later)", stamp(99, 0, 101, 0), folder, false},
      {"a coarse clock: the same second", stamp(100, 0, 100, 0), stamp(100, 0, 100, 0), false},
      {"the folder's time put back before the file's", stamp(99, 0, 99, 0), stamp(50, 0, 100, 500), false},
      {"no stamp of the file", FileStamp{}, folder, false},
      {"no stamp of the folder", stamp(1, 0, 1, 0), FileStamp{}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.file.settled_before(c.later), c.settled) << c.what;
}

TEST(FileStamp, TellsAFileFromAnotherAndFromOtherKindsOfEntry) {
  TempSite site;
  site.write("a.txt", "same\n");
  site.write("b.txt", "same\n");
  fs::create_symlink(site.work() / "a.txt", site.work() / "link.txt");
  const FileStamp a = stamp_of((site.work() / "a.txt").string());
  EXPECT_FALSE(a.empty());
  EXPECT_NE(a, stamp_of((site.work() / "b.txt").string()));
  EXPECT_FALSE(stamp_of(site.work().string()).empty());                // a folder
  EXPECT_TRUE(stamp_of((site.work() / "link.txt").string()).empty());  // a link is not followed
  EXPECT_TRUE(stamp_of((site.work() / "absent").string()).empty());

  // Its modification time put back, a file edited still shows the change (a clock tick later:
  // within one tick only a stamp settled before a later one tells, which the test above shows).
  const fs::file_time_type time = fs::last_write_time(site.work() / "a.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  site.write("a.txt", "SAME\n");
  fs::last_write_time(site.work() / "a.txt", time);
  const FileStamp edited = stamp_of((site.work() / "a.txt").string());
  EXPECT_EQ(edited.modified_nanoseconds, a.modified_nanoseconds);
  EXPECT_EQ(edited.inode, a.inode);
  EXPECT_NE(edited, a);
}

TEST_P(FileReplacerTest, ReplacesASymbolicLinkInsteadOfWritingThroughIt) {
  TempSite site;
  site.write("outside.txt", "precious\n");
  fs::path link = site.work() / "Water.xyz";
  fs::create_symlink(site.work() / "outside.txt", link);
  FileReplacer replacer(GetParam());
  // The link's target holds the same text: still the link is no file of the site.
  EXPECT_EQ(replacer.replace(link.string(), "precious\n"), Replacement::replaced);
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(replacer.replace(link.string(), "    1\n \n"), Replacement::replaced);
  EXPECT_EQ(read_file(link), "    1\n \n");
  EXPECT_EQ(read_file(site.work() / "outside.txt"), "precious\n");
}

TEST_P(FileReplacerTest, AFailureLeavesTheOldVersionAndNoTemporaryFile) {
  TempSite site;
  // A folder stands where the page should go: the rename cannot replace it.
  fs::create_directories(site.work() / "page.html" / "inside");
  FileReplacer replacer(GetParam());
  try {
    replacer.replace((site.work() / "page.html").string(), "new\n");
    FAIL() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.path(), (site.work() / "page.html").string());
    EXPECT_TRUE(std::string(error.what()).starts_with("cannot write '")) << error.what();
  }
  EXPECT_TRUE(fs::is_directory(site.work() / "page.html" / "inside"));
  EXPECT_EQ(names_in(site.work()), std::vector<std::string>{"page.html"});

  // A folder that does not exist: nothing can be created there.
  EXPECT_THROW(replacer.replace((site.work() / "absent" / "page.html").string(), "x"), FileError);
}

// A text streamed into a file in pieces, the way a writer of a long page sends it: compared with
// the file in place while it matches, and written only from where it differs.
TEST(FileReplacer, ReplacesAStreamedFileOnlyWhenItsTextDiffers) {
  const std::string long_text = [] {
    std::string text;
    for (int k = 0; text.size() < 300000; ++k)
      text += "row " + std::to_string(k) + "\n";
    return text;
  }();
  std::string changed_far_on = long_text;
  changed_far_on[250000] = '#';  // beyond the first stretches compared
  struct Case {
    const char* what;
    std::optional<std::string> in_place;  // nullopt: no file
    std::string text;
    Replacement result;
  } cases[] = {
      {"a new file", std::nullopt, long_text, Replacement::replaced},
      {"a new empty file", std::nullopt, "", Replacement::replaced},
      {"the same text in place", long_text, long_text, Replacement::unchanged},
      {"the same empty file", "", "", Replacement::unchanged},
      {"a byte changed far on", long_text, changed_far_on, Replacement::replaced},
      {"the first byte changed", "x" + long_text.substr(1), long_text, Replacement::replaced},
      {"the file in place is longer", long_text + "more\n", long_text, Replacement::replaced},
      {"the file in place is shorter", long_text.substr(0, 200000), long_text, Replacement::replaced},
      {"the text is empty", long_text, "", Replacement::replaced},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempSite site;
    const fs::path file = site.work() / "catalogue.html";
    fs::file_time_type old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
    if (c.in_place) {
      site.write("catalogue.html", *c.in_place);
      ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
      fs::last_write_time(file, old_time);
    }
    const FileStamp before = stamp_of(file.string());
    FileReplacer replacer;
    const Replacement result = replacer.replace_streamed(file.string(), [&c](std::ostream& out) {
      for (std::size_t at = 0; at < c.text.size(); at += 1000)  // in pieces of 1000 bytes
        out << std::string_view(c.text).substr(at, 1000);
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(read_file(file), c.text);
    EXPECT_EQ(replacer.last_stamp(), stamp_of(file.string()));
    if (result == Replacement::unchanged) {
      EXPECT_EQ(stamp_of(file.string()), before);  // not touched at all
      EXPECT_EQ(fs::last_write_time(file), old_time);
    }
    if (c.in_place) {
      EXPECT_EQ(static_cast<mode_t>(fs::status(file).permissions()), 0640u);
    }
    EXPECT_EQ(names_in(site.work()), std::vector<std::string>{"catalogue.html"});
  }
}

TEST(FileReplacer, AStreamedFileThatFailsLeavesTheOldVersionAndNoTemporaryFile) {
  TempSite site;
  const fs::path file = site.work() / "catalogue.json";
  site.write("catalogue.json", "old\n");
  FileReplacer replacer;
  // What the writer throws is passed on, whether it threw before or after the text differed.
  for (const char* written : {"o", "new"}) {
    SCOPED_TRACE(written);
    EXPECT_THROW(replacer.replace_streamed(file.string(),
                                           [written](std::ostream& out) {
                                             out << written << std::string(100000, 'x');
                                             throw std::runtime_error("out of memory");
                                           }),
                 std::runtime_error);
    EXPECT_EQ(read_file(file), "old\n");
    EXPECT_EQ(names_in(site.work()), std::vector<std::string>{"catalogue.json"});
  }
  // A symbolic link in place is replaced, not written through.
  site.write("outside.txt", "precious\n");
  const fs::path link = site.work() / "link.json";
  fs::create_symlink(site.work() / "outside.txt", link);
  EXPECT_EQ(replacer.replace_streamed(link.string(), [](std::ostream& out) { out << "precious\n"; }),
            Replacement::replaced);
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(read_file(site.work() / "outside.txt"), "precious\n");
  // A folder in place, and a folder that is not there.
  fs::create_directories(site.work() / "page.html" / "inside");
  for (const fs::path& path : {site.work() / "page.html", site.work() / "absent" / "page.html"}) {
    SCOPED_TRACE(path);
    try {
      replacer.replace_streamed(path.string(), [](std::ostream& out) { out << "new\n"; });
      FAIL() << "no error";
    } catch (const FileError& error) {
      EXPECT_EQ(error.path(), path.string());
    }
  }
  EXPECT_EQ(names_in(site.work()),
            (std::vector<std::string>{"catalogue.json", "link.json", "outside.txt", "page.html"}));
}

TEST(RemoveStaleTemporaries, RemovesThoseOfDeadProcessesOnly) {
  TempSite site;
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  const std::string self = std::to_string(::getpid());
  const std::string gone = std::to_string(dead);
  const std::vector<std::string> kept = {
      ".molsite-" + self + "-0.tmp",  // this process's own, being written
      ".molsite-1-0.tmp",             // a live process's (init)
      ".molsite-" + gone + "-x.tmp",  // not a name the replacer gives
      ".molsite-" + gone + "-0.tmp~",
      "page.html",
  };
  for (const std::string& name : kept)
    site.write(name, "x");
  site.write(".molsite-" + gone + "-0.tmp", "half a pa");
  site.write(".molsite-" + gone + "-17.tmp", "");
  EXPECT_EQ(remove_stale_temporaries(site.work().string()), 2);
  std::vector<std::string> sorted = kept;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names_in(site.work()), sorted);
  EXPECT_EQ(remove_stale_temporaries((site.work() / "absent").string()), 0);
}

TEST(InterruptWatch, HoldsBackAnInterruptUntilAsked) {
  InterruptWatch watch;
  EXPECT_EQ(watch.pending(), 0);
  ASSERT_EQ(::raise(SIGINT), 0);  // would end the test program without the watch
  EXPECT_EQ(watch.pending(), SIGINT);
  EXPECT_EQ(watch.pending(), 0);
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_EQ(watch.pending(), SIGTERM);
  EXPECT_EQ(interrupted_exit_status(SIGINT), 130);
  EXPECT_EQ(interrupted_exit_status(SIGTERM), 143);
}

}  // namespace
}  // namespace molsite
