// The writer threads print the steps' messages in the order the steps were handed over and put
// each step's files in place only after its messages, after the steps before it where a step
// must wait for them, and begin nothing after a failure; some files are slowed down so that the
// writers overtake each other.
#include "run/site_writer.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempSite;

// Standard error as the writers print to it, which the tests read while the writers work.
class Console {
 public:
  Console() : stream_(&buffer_) {}
  std::ostream& stream() { return stream_; }
  std::string text() const {
    std::lock_guard lock(buffer_.mutex);
    return buffer_.text;
  }

 private:
  struct Buffer : std::streambuf {
    int_type overflow(int_type c) override {
      std::lock_guard lock(mutex);
      if (!traits_type::eq_int_type(c, traits_type::eof())) text.push_back(traits_type::to_char_type(c));
      return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
      std::lock_guard lock(mutex);
      text.append(data, static_cast<std::size_t>(count));
      return count;
    }
    mutable std::mutex mutex;
    std::string text;
  };
  Buffer buffer_;
  std::ostream stream_;
};

std::string line_of(int molecule) {
  return "molecule " + std::to_string(molecule) + "\n";
}

// Molecule k's step: its line, and two files of its own (or `shared`, a file of its name and
// another molecule's).
Step molecule_step(const TempSite& site, int molecule, const std::string& shared = {}) {
  Step step;
  step.molecule = molecule;
  step.messages = line_of(molecule);
  for (const char* kind : {"page", "xyz"}) {
    OutputFile& file = step.files.emplace_back();
    file.path = (site.work() / (std::to_string(molecule) + "." + kind)).string();
    file.content = std::string(kind) + " of " + std::to_string(molecule);
  }
  if (!shared.empty()) {
    step.after_earlier = true;
    step.files[1].path = (site.work() / shared).string();
  }
  return step;
}

// The steps done as the writers report them, checked at each file put in place.
struct Watch {
  Watch(Console& c, int molecules) : console(c), count(molecules) {}

  SiteWriter::Settings settings(std::size_t writers, std::size_t queue_length) {
    SiteWriter::Settings s;
    s.writers = writers;
    s.queue_length = queue_length;
    s.placing = [this](const Step& step, const OutputFile&) { placing(step); };
    s.placed = [this](const Step& step) {
      std::lock_guard lock(mutex);
      placed.insert(step.molecule);
    };
    return s;
  }

  void fault(const Step& step, const char* what) {
    faults.push_back("molecule " + std::to_string(step.molecule) + ": " + what);
  }

  void placing(const Step& step) {
    {
      std::lock_guard lock(mutex);
      // Its line and those of every molecule before it are printed (the site's own steps, of
      // molecule 0, come after all).
      const int last = step.molecule == 0 ? count : step.molecule;
      std::string want;
      for (int i = 1; i <= last; ++i)
        want += line_of(i);
      if (!console.text().starts_with(want)) fault(step, "a file before the lines");
      // A step that waits for the steps before it, and a step of the site's own, begin once
      // every molecule before them is done.
      if (step.after_earlier || step.molecule == 0)
        for (int i = 1; i < (step.molecule == 0 ? count + 1 : step.molecule); ++i)
          if (!placed.contains(i)) fault(step, "before an earlier step was done");
    }
    // Some files are slow, so that later steps overtake them where they may.
    if (step.molecule % 7 == 3) std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }

  Console& console;
  const int count;
  std::mutex mutex;
  std::set<int> placed;  // steps done
  std::vector<std::string> faults;
};

TEST(SiteWriter, PrintsInListOrderAndPutsEachStepInPlaceAfterItsLines) {
  constexpr int count = 60;
  for (std::size_t writers : {1, 2, 4, 8}) {
    for (std::size_t queue_length : {1, 8}) {
      SCOPED_TRACE(::testing::Message() << writers << " writers, queue of " << queue_length);
      TempSite site;
      Console console;
      Watch watch(console, count);
      {
        SiteWriter writer(console.stream(), watch.settings(writers, queue_length));
        for (int k = 1; k <= count; ++k) {
          // Molecules 10, 20, ... write the same file: the last one's must be left.
          writer.submit(k % 10 == 0 ? molecule_step(site, k, "shared") : molecule_step(site, k));
        }
        // The site's own files: one written whole, one streamed, both after every molecule.
        Step index;
        index.files.resize(1);
        index.files[0].path = (site.work() / "index.html").string();
        index.files[0].content = "index";
        writer.submit(std::move(index));
        Step catalogue;
        catalogue.files.resize(1);
        catalogue.files[0].path = (site.work() / "catalogue.json").string();
        catalogue.files[0].write = [](std::ostream& out) { out << "catalogue"; };
        writer.submit(std::move(catalogue));
        writer.finish();
        writer.submit(molecule_step(site, 3));  // already in place
        writer.finish();
        EXPECT_EQ(writer.files_replaced(), 2 * count + 2);
        EXPECT_EQ(writer.files_unchanged(), 2);
      }
      std::string want;
      for (int k = 1; k <= count; ++k)
        want += line_of(k);
      EXPECT_EQ(console.text(), want + line_of(3));
      EXPECT_EQ(watch.faults, std::vector<std::string>{});
      EXPECT_EQ(read_file(site.work() / "shared"), "xyz of 60");
      EXPECT_EQ(read_file(site.work() / "59.page"), "page of 59");
      EXPECT_EQ(read_file(site.work() / "catalogue.json"), "catalogue");
    }
  }
}

TEST(SiteWriter, BeginsNothingAfterAFailureAndReportsTheEarliest) {
  constexpr int count = 40;
  for (std::size_t writers : {1, 2, 4}) {
    SCOPED_TRACE(::testing::Message() << writers << " writers");
    TempSite site;
    // Folders stand where molecules 5 and 6 put their pages; the one of 5 is slow, so that 6
    // may fail first.
    for (int k : {5, 6})
      fs::create_directories(site.work() / (std::to_string(k) + ".page") / "inside");
    Console console;
    SiteWriter::Settings settings;
    settings.writers = writers;
    settings.placing = [](const Step& step, const OutputFile&) {
      if (step.molecule == 5) std::this_thread::sleep_for(std::chrono::milliseconds(30));
    };
    SiteWriter writer(console.stream(), settings);
    try {
      for (int k = 1; k <= count; ++k)
        writer.submit(molecule_step(site, k));
      writer.finish();
      FAIL() << "no error";
    } catch (const FileError& error) {
      EXPECT_EQ(error.path(), (site.work() / "5.page").string());
    }
    EXPECT_THROW(writer.submit(molecule_step(site, count + 1)), FileError);
    EXPECT_THROW(writer.finish(), FileError);

    // The lines printed are those of molecules 1 to some molecule m from 5 on; each of those
    // molecules but the failing ones has both its files, and no molecule after m has any.
    const std::string printed = console.text();
    int last_printed = 0;
    while (printed.find(line_of(last_printed + 1)) != std::string::npos)
      ++last_printed;
    std::string want;
    for (int k = 1; k <= last_printed; ++k)
      want += line_of(k);
    EXPECT_EQ(printed, want);
    EXPECT_GE(last_printed, 5);
    if (writers == 1) {
      EXPECT_EQ(last_printed, 5);
    }
    for (int k = 1; k <= count + 1; ++k) {
      SCOPED_TRACE(k);
      const bool page = fs::is_regular_file(site.work() / (std::to_string(k) + ".page"));
      const bool xyz = fs::exists(site.work() / (std::to_string(k) + ".xyz"));
      if (k == 5 || k == 6) {
        EXPECT_FALSE(xyz);
      } else {
        EXPECT_EQ(page, k <= last_printed);
        EXPECT_EQ(xyz, k <= last_printed);
      }
    }
    // Nothing is written once the failure is reported.
    const auto files = std::distance(fs::directory_iterator(site.work()), fs::directory_iterator());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(std::distance(fs::directory_iterator(site.work()), fs::directory_iterator()), files);
  }
}

TEST(SiteWriter, StopsWithoutDoingWhatIsLeftWhenTheRunEndsByAnError) {
  for (std::size_t writers : {1, 4}) {
    SCOPED_TRACE(::testing::Message() << writers << " writers");
    TempSite site;
    Console console;
    {
      SiteWriter::Settings settings;
      settings.writers = writers;
      settings.queue_length = 64;
      SiteWriter writer(console.stream(), settings);
      for (int k = 1; k <= 64; ++k) {
        Step step;
        step.molecule = k;
        OutputFile& file = step.files.emplace_back();
        file.path = (site.work() / std::to_string(k)).string();
        file.content = std::string(100000, 'x');
        writer.submit(std::move(step));
      }
    }  // gone without finish(): no crash, no hang, and every file is either absent or complete
    // The steps are begun in order, each begun one is put in place whole, and those left at the
    // stop are dropped: the files written are the first ones, and none after the first one missing.
    int first_missing = -1;
    for (int k = 1; k <= 64; ++k) {
      SCOPED_TRACE(k);
      fs::path file = site.work() / std::to_string(k);
      if (!fs::exists(file)) {
        if (first_missing < 0) first_missing = k;
        continue;
      }
      EXPECT_EQ(fs::file_size(file), 100000u);
      EXPECT_LT(first_missing, 0) << "written after step " << first_missing << " was dropped";
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(site.work()))
      EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
}

}  // namespace
}  // namespace molsite
