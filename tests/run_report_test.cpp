// The report of a run: read back by a JSON parser with every count, molecule, message, fault
// (with its words) and file, names that hold quotes, control characters and broken UTF-8 kept
// as text; and the lines of a molecule's messages.
#include "site/run_report.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "site/catalogue.hpp"

namespace molsite {
namespace {

using nlohmann::json;

TEST(RunReport, ReadsBackAsJson) {
  const RunReport report{
      .molsite_version = "1.0.0",
      .list = "list \"q\"",
      .exit_status = 1,
      .completed = false,
      .ended = "molsite: the run ended at molecule 2; no index page was written",
      .counts = {.molecules = 3,
                 .pages_written = 2,
                 .files_unchanged = 4,
                 .with_geometry_faults = 1,
                 .datasets_missing = 1},
      .warnings = {"molsite: files.txt line 7: a blank line between records"},
      .molecules = {{.number = 1, .name = "Water", .dataset = "water"},
                    {.number = 2,
                     .name = std::string("tab\tnul\0 \xFF", 10),
                     .dataset = "back\\slash",
                     .dataset_missing = true,
                     .faults = {std::string(fault_code(GeometryFault::label_too_long)), "unknown_code"},
                     .messages = {"molsite: data set 'x' not found; listed as empty"}}},
      .files_written = {"../HTML Files/data_molecules/water_jmol.html", "../HTML Files/list.html"},
      .files_unchanged = {"../HTML Files/data_molecules/water.xyz"},
      .files_removed = {"../HTML Files/data_molecules/old.svg"},
  };
  std::ostringstream out;
  write_run_report(out, report);
  const json read = json::parse(out.str());
  const json expected = {
      {"molsite_version", "1.0.0"},
      {"list", "list \"q\""},
      {"exit_status", 1},
      {"completed", false},
      {"ended", "molsite: the run ended at molecule 2; no index page was written"},
      {"summary",
       {{"molecules", 3},
        {"pages_written", 2},
        {"files_unchanged", 4},
        {"with_geometry_faults", 1},
        {"datasets_missing", 1}}},
      {"warnings", {"molsite: files.txt line 7: a blank line between records"}},
      {"molecules",
       {{{"number", 1},
         {"name", "Water"},
         {"dataset", "water"},
         {"dataset_missing", false},
         {"faults", json::array()},
         {"messages", json::array()}},
        {{"number", 2},
         {"name", std::string("tab\tnul\0 \xEF\xBF\xBD", 12)},
         {"dataset", "back\\slash"},
         {"dataset_missing", true},
         {"faults",
          {{{"code", "label_too_long"}, {"words", std::string(fault_words("label_too_long"))}},
           {{"code", "unknown_code"}, {"words", ""}}}},
         {"messages", {"molsite: data set 'x' not found; listed as empty"}}}}},
      {"files",
       {{"written", {"../HTML Files/data_molecules/water_jmol.html", "../HTML Files/list.html"}},
        {"unchanged", {"../HTML Files/data_molecules/water.xyz"}},
        {"removed", {"../HTML Files/data_molecules/old.svg"}}}},
  };
  EXPECT_EQ(read, expected);
  EXPECT_FALSE(fault_words("label_too_long").empty());

  std::ostringstream empty;
  write_run_report(empty, RunReport{.completed = true});
  const json bare = json::parse(empty.str());
  EXPECT_EQ(bare["ended"], nullptr);
  EXPECT_EQ(bare["molecules"], json::array());
  EXPECT_EQ(bare["summary"]["molecules"], 0);
}

TEST(RunReport, MessageLines) {
  EXPECT_EQ(message_lines(""), std::vector<std::string>{});
  EXPECT_EQ(message_lines("a\nb\n"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(message_lines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
}

}  // namespace
}  // namespace molsite
