// The fault reports' link to the manual follows the program to where it is installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/manual_address.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::TempSite;

// Checks how the manual's address follows from the path of the program. The bin folder is taken
// off the end of that path and the doc folder added to what remains; if no manual is found there,
// the configured address is returned.
TEST(ManualAddress, FoundBesideTheInstalledProgramElseTheConfiguredOne) {
  TempSite site;
  // The blank in the name makes the expected address depend on escaping as well.
  fs::path prefix = site.root() / "my prefix";
  site.write("../my prefix/share/doc/molsite/geometry_specification.html", "<html>");
  const std::string configured = "file:///usr/local/share/doc/molsite/";
  // No executable is ever created, as its path alone matters.
  struct Case {
    const char* name;
    fs::path executable;
    std::string bin, doc, want;
  } cases[] = {
      {"installed under another prefix", prefix / "bin" / "molsite", "bin", "share/doc/molsite",
       file_url(prefix) + "/share/doc/molsite/"},
      {"a bin folder of two parts", prefix / "usr" / "bin" / "molsite", "usr/bin", "share/doc/molsite",
       file_url(prefix) + "/share/doc/molsite/"},
      {"run from the build folder", site.root() / "build" / "molsite", "bin", "share/doc/molsite",
       configured},
      {"no manual installed", prefix / "bin" / "molsite", "bin", "share/doc/other", configured},
      {"absolute install folders", prefix / "bin" / "molsite", "/opt/bin", "share/doc/molsite", configured},
      {"program unknown", fs::path(), "bin", "share/doc/molsite", configured},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(manual_address_for(c.executable, c.bin, c.doc, configured), c.want);
  }
  // Slashes stay, and each byte of the two-byte UTF-8 letter is escaped separately.
  EXPECT_EQ(file_url("/a b/ü%#?"), "file:///a%20b/%C3%BC%25%23%3F");
}

}  // namespace
}  // namespace molsite
