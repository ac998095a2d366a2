// The writer thread puts files in place in the order they were handed over, with each step's
// messages before its files, and drops everything after a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/site_writer.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempSite;

Step step(std::string messages, const fs::path& file, std::string content) {
  Step s;
  s.messages = std::move(messages);
  OutputFile& out = s.files.emplace_back();
  out.path = file.string();
  out.content = std::move(content);
  return s;
}

TEST(SiteWriter, DoesTheStepsInOrder) {
  TempSite site;
  std::ostringstream messages;
  SiteWriter writer(messages, 2);
  for (int k = 1; k <= 50; ++k) {
    Step s = writer.spare_step();  // buffers of an earlier step, emptied
    EXPECT_TRUE(s.messages.empty());
    for (const OutputFile& f : s.files)
      EXPECT_TRUE(f.content.empty());
    s.messages = "step " + std::to_string(k) + "\n";
    s.files.resize(1);
    // The name is appended rather than made with "f" + ...: g++ 12 warns of a memcpy overlap
    // that cannot happen (-Wrestrict) in that form here.
    std::string name = "f";
    name += std::to_string(k % 10);
    s.files[0].path = (site.work() / name).string();
    s.files[0].content = "content " + std::to_string(k);
    writer.submit(std::move(s));
  }
  writer.submit(step("", site.work() / "f1", "content 41"));  // already there
  writer.finish();
  std::string want;
  for (int k = 1; k <= 50; ++k)
    want += "step " + std::to_string(k) + "\n";
  EXPECT_EQ(messages.str(), want);
  EXPECT_EQ(read_file(site.work() / "f0"), "content 50");
  EXPECT_EQ(read_file(site.work() / "f9"), "content 49");
  EXPECT_EQ(writer.files_replaced(), 50);
  EXPECT_EQ(writer.files_unchanged(), 1);
}

TEST(SiteWriter, NothingAfterAFailureIsPrintedOrWritten) {
  TempSite site;
  fs::create_directories(site.work() / "blocked" / "inside");  // a folder where a file should go
  std::ostringstream messages;
  SiteWriter writer(messages);
  writer.submit(step("first\n", site.work() / "a", "a"));
  writer.submit(step("second\n", site.work() / "blocked", "b"));
  try {
    writer.submit(step("third\n", site.work() / "c", "c"));
    writer.finish();
    FAIL() << "no error";
  } catch (const FileError& error) {
    EXPECT_EQ(error.path(), (site.work() / "blocked").string());
  }
  EXPECT_THROW(writer.submit(step("fourth\n", site.work() / "d", "d")), FileError);
  EXPECT_EQ(messages.str(), "first\nsecond\n");
  EXPECT_EQ(read_file(site.work() / "a"), "a");
  EXPECT_FALSE(fs::exists(site.work() / "c"));
  EXPECT_FALSE(fs::exists(site.work() / "d"));
}

TEST(SiteWriter, StopsWithoutDoingWhatIsLeftWhenTheRunEndsByAnError) {
  TempSite site;
  std::ostringstream messages;
  {
    SiteWriter writer(messages, 64);
    for (int k = 0; k < 64; ++k) {
      writer.submit(step("", site.work() / std::to_string(k), std::string(100000, 'x')));
    }
  }  // gone without finish(): no crash, no hang, and every file is either absent or complete
  // The steps are done in order and those left at the stop are dropped: the files written are
  // the first ones, and none after the first one missing.
  int first_missing = -1;
  for (int k = 0; k < 64; ++k) {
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

}  // namespace
}  // namespace molsite
