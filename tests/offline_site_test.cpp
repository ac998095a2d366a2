// Sites built with --offline, whose pages show their molecules when opened from disk: beside
// each coordinate file a coordinate script that hands its exact text to the viewer, kept like the
// other files of a molecule on a rebuild, and every other file of the site unchanged.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "common/files.hpp"
#include "support/test_support.hpp"

namespace molsite {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::run_molsite;
using testing::RunResult;
using testing::TempSite;

// The fixture site (faulty geometries and a missing data set included), with one more molecule
// whose data-set name and species hold quotes and backslashes.
void write_fixture_site(const TempSite& site) {
  const fs::path fixture = testing::source_dir() / "tests" / "fixtures" / "site" / "work";
  fs::copy(fixture, site.work(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  std::string control = read_file(site.work() / "files.txt");
  control += "H2O\nsay \"hi\" \\ bye\nWater \"quoted\" \\ escaped\n";
  site.write("files.txt", control);
  site.write("data/say \"hi\" \\ bye.kvi",
             "PM7\nwater\n\nO 0.0 0.0 0.0\nH 0.96 0.0 0.0\nH -0.24 0.93 0.0\n\n");
}

const std::vector<std::string> fixture_args{"fixtures.txt", "data"};

std::vector<std::string> with(std::vector<std::string> args, const std::string& option) {
  args.insert(args.begin(), option);
  return args;
}

// Reads the JSON string literal at `at` of `text` strictly (any byte below 0x20 unescaped, or an
// unknown escape, fails) and moves `at` past it.
std::optional<std::string> json_string(const std::string& text, std::size_t& at) {
  if (at >= text.size() || text[at] != '"') return std::nullopt;
  std::string value;
  for (++at; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      ++at;
      return value;
    }
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    if (c != '\\') {
      value += c;
      continue;
    }
    if (++at >= text.size()) return std::nullopt;
    switch (text[at]) {
      case '"':
        value += '"';
        break;
      case '\\':
        value += '\\';
        break;
      case '/':
        value += '/';
        break;
      case 'b':
        value += '\b';
        break;
      case 'f':
        value += '\f';
        break;
      case 'n':
        value += '\n';
        break;
      case 'r':
        value += '\r';
        break;
      case 't':
        value += '\t';
        break;
      case 'u': {
        if (at + 4 >= text.size()) return std::nullopt;
        const unsigned long code = std::stoul(text.substr(at + 1, 4), nullptr, 16);
        if (code >= 0x80) return std::nullopt;  // the coordinate files are ASCII
        value += static_cast<char>(code);
        at += 4;
        break;
      }
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

// The coordinate file's name and text that a coordinate script hands over; nullopt when the
// script is not exactly one call with two JSON strings on one line.
std::optional<std::pair<std::string, std::string>> script_call(const std::string& script) {
  const std::string opening = "molsiteCoordinates(";
  if (!script.starts_with(opening)) return std::nullopt;
  std::size_t at = opening.size();
  std::optional<std::string> name = json_string(script, at);
  if (!name || script.compare(at, 2, ", ") != 0) return std::nullopt;
  at += 2;
  std::optional<std::string> text = json_string(script, at);
  if (!text || script.substr(at) != ");\n") return std::nullopt;
  return std::pair{*name, *text};
}

// Every file of the site (relative path -> content), the index page's date line left out.
std::map<std::string, std::string> site_files(const TempSite& site) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(site.html())) {
    std::string content = read_file(entry.path());
    if (entry.path().parent_path() == site.html())
      content = std::regex_replace(content, std::regex(" Date:[^\n]*"), " Date:");
    files[fs::relative(entry.path(), site.html()).string()] = content;
  }
  return files;
}

TEST(OfflineSite, EachCoordinateFileHasAScriptHandingOverItsExactText) {
  TempSite site;
  write_fixture_site(site);
  RunResult r = run_molsite(site.work(), with(fixture_args, "--offline"));
  ASSERT_EQ(r.exit_status, 0) << r.err;

  int coordinate_files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(site.pages())) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".js")) {
      EXPECT_TRUE(fs::exists(site.pages() / name.substr(0, name.size() - 3)))
          << name << " has no coordinate file";
      continue;
    }
    if (!name.ends_with(".xyz")) continue;
    SCOPED_TRACE(name);
    ++coordinate_files;
    const std::string script = read_file(site.pages() / (name + ".js"));
    std::optional<std::pair<std::string, std::string>> call = script_call(script);
    ASSERT_TRUE(call) << script;
    EXPECT_EQ(call->first, name);
    EXPECT_EQ(call->second, read_file(entry.path()));
  }
  EXPECT_EQ(coordinate_files, 16);
  EXPECT_TRUE(fs::exists(site.pages() / "say__hi____bye.xyz.js"));
}

// The coordinate scripts are the only difference a site built with --offline has, and the kit
// (or its absence) changes no file of the site.
TEST(OfflineSite, EveryOtherFileIsTheSameWithAndWithoutTheScriptsAndTheKit) {
  TempSite plain;
  write_fixture_site(plain);
  ASSERT_EQ(run_molsite(plain.work(), fixture_args).exit_status, 0);
  const std::map<std::string, std::string> want = site_files(plain);

  for (const char* option : {"--offline", "--no-viewer"}) {
    SCOPED_TRACE(option);
    TempSite site;
    write_fixture_site(site);
    RunResult r = run_molsite(site.work(), with(fixture_args, option));
    ASSERT_EQ(r.exit_status, 0) << r.err;
    std::map<std::string, std::string> got = site_files(site);
    // The record of the list's files names the scripts too.
    std::erase_if(got, [](const auto& file) { return file.first.ends_with(".xyz.js"); });
    if (std::string_view(option) == "--offline") {
      EXPECT_NE(got[".fixtures.molsite-files"].find(" data_molecules/water.xyz.js\n"), std::string::npos);
      got[".fixtures.molsite-files"] = want.at(".fixtures.molsite-files");
    }
    EXPECT_EQ(got.size(), want.size());
    for (const auto& [name, content] : want)
      EXPECT_TRUE(got[name] == content) << name << " differs";
  }
}

TEST(OfflineSite, ScriptsAreKeptLikeTheOtherFilesOnARebuild) {
  TempSite site;
  write_fixture_site(site);
  const std::vector<std::string> offline = with(fixture_args, "--offline");
  ASSERT_EQ(run_molsite(site.work(), offline).exit_status, 0);
  const fs::path water = site.pages() / "water.xyz.js";
  const fs::path methanol = site.pages() / "methanol.xyz.js";
  const FileStamp water_stamp = stamp_of(water.string());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // a rewrite would show in the stamps

  // Unchanged: untouched. A changed data set: its script follows its coordinate file. A script
  // edited by hand: written again.
  std::string dataset = read_file(site.work() / "data" / "methanol.kvi");
  dataset.replace(dataset.find("0."), 2, "1.");
  site.write("data/methanol.kvi", dataset);
  const std::string methanol_before = read_file(methanol);
  site.write("../HTML Files/data_molecules/ammonia.xyz.js", "edited\n");
  RunResult rebuilt = run_molsite(site.work(), offline);
  ASSERT_EQ(rebuilt.exit_status, 0) << rebuilt.err;
  EXPECT_EQ(stamp_of(water.string()), water_stamp);
  EXPECT_NE(read_file(methanol), methanol_before);
  EXPECT_EQ(script_call(read_file(methanol))->second, read_file(site.pages() / "methanol.xyz"));
  EXPECT_EQ(script_call(read_file(site.pages() / "ammonia.xyz.js"))->second,
            read_file(site.pages() / "ammonia.xyz"));

  // A rebuild without --offline removes the scripts, which would show a page opened from disk
  // the geometry of an older build; one edited since molsite wrote it is named and kept.
  site.write("../HTML Files/data_molecules/water.xyz.js", "edited\n");
  RunResult plain = run_molsite(site.work(), fixture_args);
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  EXPECT_EQ(read_file(water), "edited\n");
  EXPECT_FALSE(fs::exists(methanol));
  std::vector<std::string> scripts;
  for (const std::string& name : testing::file_names(site.pages()))
    if (name.ends_with(".js")) scripts.push_back(name);
  EXPECT_EQ(scripts, std::vector<std::string>{"water.xyz.js"});
  EXPECT_NE(
      plain.err.find("molsite: kept '../HTML Files/data_molecules/water.xyz.js', which this list no longer "
                     "writes: it was changed since molsite wrote it\n"),
      std::string::npos)
      << plain.err;
  EXPECT_NE(plain.err.find(" unchanged, 15 removed)"), std::string::npos) << plain.err;
}

}  // namespace
}  // namespace molsite
