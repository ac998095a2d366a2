// Reading the command line: options, list name, data-set folder and the two list modes.
#include "run/command_line.hpp"

#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>

#include "common/text.hpp"

namespace molsite {

namespace {

// Both operands are held as 240-character texts.
constexpr std::size_t argument_width = 240;

CommandLine fault(std::string text, bool show_usage = false) {
  CommandLine command;
  command.request = Request::fault;
  command.fault = std::move(text);
  command.fault_shows_usage = show_usage;
  return command;
}

// The symmetry tolerance written `text` (Å), when it is a number above 0 and at most
// largest_symmetry_tolerance, written in full ("0.05", "5e-2").
std::optional<double> symmetry_tolerance(std::string_view text) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || !(value > 0.0) ||
      value > largest_symmetry_tolerance)
    return std::nullopt;
  return value;
}

}  // namespace

std::string_view without_extension(std::string_view name) {
  if (name.size() >= 4 && name[name.size() - 4] == '.') return name.substr(0, name.size() - 4);
  return name;
}

CommandLine read_command_line(const std::vector<std::string>& args) {
  CommandLine command;
  // Options come first; "--" ends them, so that a list name may begin with "-".
  std::size_t next = 0;
  for (; next < args.size(); ++next) {
    const std::string& arg = args[next];
    if (arg == "--") {
      ++next;
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') break;
    if (arg == "--help" || arg == "-h") {
      command.request = Request::help;
      return command;
    }
    if (arg == "--version") {
      command.request = Request::version;
      return command;
    }
    // --symmetry-tolerance VALUE, or --symmetry-tolerance=VALUE (its texts name the bound).
    static_assert(largest_symmetry_tolerance == 0.3);
    if (constexpr std::string_view name = "--symmetry-tolerance";
        arg == name || arg.starts_with("--symmetry-tolerance=")) {
      if (arg == name && next + 1 == args.size())
        return fault("--symmetry-tolerance needs a value: a distance in angstroms above 0 and at most 0.3");
      const std::string value = arg == name ? args[++next] : arg.substr(name.size() + 1);
      const std::optional<double> tolerance = symmetry_tolerance(value);
      if (!tolerance)
        return fault("--symmetry-tolerance '" + value +
                     "' is not a distance in angstroms above 0 and at most 0.3 (such as 0.01)");
      command.options.symmetry_tolerance = *tolerance;
      continue;
    }
    if (bool* option = arg == "--quiet"          ? &command.options.quiet
                       : arg == "--offline"      ? &command.options.offline
                       : arg == "--no-viewer"    ? &command.options.viewer
                       : arg == "--no-catalogue" ? &command.options.catalogue
                       : arg == "--no-wait"      ? &command.options.wait
                       : arg == "--archive"      ? &command.options.archive
                                                 : nullptr) {
      // The options named --no-... turn off what is on by default.
      *option = !arg.starts_with("--no-");
      continue;
    }
    if (arg == "--report" || arg.starts_with("--report=")) {
      std::string file =
          arg == "--report" ? (++next < args.size() ? args[next] : std::string()) : arg.substr(9);
      if (file.empty()) return fault("the option '--report' needs the name of a file: --report FILE", true);
      command.options.report = std::move(file);
      continue;
    }
    return fault("unknown option '" + arg + "' (see molsite --help)");
  }
  std::vector<std::string_view> operands(args.begin() + static_cast<std::ptrdiff_t>(next), args.end());
  if (operands.empty()) return command;
  if (operands.size() > 2)
    return fault("too many arguments: '" + std::string(operands[2]) +
                 "' follows LIST_NAME and DATASET_FOLDER");

  std::string_view written = trimmed(cut(operands[0], argument_width));
  std::string_view list_name = without_extension(written);
  if (list_name.empty()) return fault("the list name is empty");
  // The index page is "../HTML Files/" + list name + ".html": a separator would put it elsewhere.
  if (list_name.find_first_of("/\\") != std::string_view::npos)
    return fault("the list name '" + std::string(written) + "' must not contain '/' or '\\'");
  // The list name is written into an attribute of every page (the link back to the index page):
  // a quote or an angle bracket there would end the attribute or the tag.
  if (list_name.find_first_of("\"<>") != std::string_view::npos)
    return fault("the list name '" + std::string(written) + "' must not contain '\"', '<' or '>'");
  if (operands.size() < 2 || trimmed(operands[1]).empty())
    return fault("the data-set folder is missing", true);

  command.has_list_name = true;
  // "Interm" is looked for in the name as the user typed it, case and extension included.
  command.interaction_list = contains(written, "Interm");
  command.list_name = list_name;
  command.dataset_folder = trimmed(cut(operands[1], argument_width));
  std::string upper = command.list_name;
  upper_case_line(upper, static_cast<int>(upper.size()));
  command.transition_list = contains(upper, "TRANSITION");
  return command;
}

// The help text, whose first line is the usage line.
constexpr std::string_view help_text =
    "Usage: molsite [OPTIONS] LIST_NAME DATASET_FOLDER\n"
    "\n"
    "Run in the folder that holds files.txt. Writes the index page\n"
    "\"../HTML Files/LIST_NAME.html\" and, for every molecule of files.txt, a viewer page and\n"
    "a coordinate file in \"../HTML Files/data_molecules/\". The data sets (NAME.kvi) are read\n"
    "from DATASET_FOLDER. A three-letter extension of LIST_NAME is dropped.\n"
    "\n"
    "Every file is replaced only by a complete new version, and a file whose content has not\n"
    "changed is left alone. A run that ends early (a fault, Ctrl+C) keeps the index page of\n"
    "the run before.\n"
    "\n"
    "Options:\n"
    "  --quiet         no line per molecule with a geometry fault and no summary line\n"
    "                  (errors and warnings are still written)\n"
    "  --offline       also write NAME.xyz.js beside each coordinate file, so that the\n"
    "                  pages show their molecules when opened from disk\n"
    "  --no-viewer     do not write the viewer kit \"../jsmol/\"\n"
    "  --no-catalogue  do not write the thumbnails, \"LIST_NAME_catalogue.html\",\n"
    "                  \"LIST_NAME.json\" and \"LIST_NAME_report.html\"\n"
    "  --no-wait       end at once when another run is writing the same site\n"
    "  --archive       also write \"LIST_NAME.zip\": the data sets, files.txt,\n"
    "                  collection.toml, the coordinate files, all molecules in one\n"
    "                  extended-XYZ file, the JSON catalogue, CITATION.cff, README.txt\n"
    "                  and SHA256SUMS\n"
    "  --report FILE   write a JSON report of the run to FILE, however the run ends\n"
    "  --symmetry-tolerance VALUE  how far a symmetry operation may carry an\n"
    "                              atom from one of its kind, for the point\n"
    "                              groups of the catalogue: in angstroms, above 0\n"
    "                              and at most 0.3 (0.01 unless given)\n"
    "  -h, --help      print this text\n"
    "  --version       print the version\n"
    "\n"
    "Exit status:\n"
    "  0         the run completed, with the warnings and faults that let it go on\n"
    "  1         the run ended early; the message says why\n"
    "  130, 143  interrupted by SIGINT (Ctrl+C) or SIGTERM\n"
    "\n"
    "Files:\n"
    "  files.txt                 the molecule list, in the working folder\n"
    "  collection.toml           the collection's title, authors, licence and DOI,\n"
    "                            beside files.txt (optional)\n"
    "  DATASET_FOLDER/NAME.kvi   the data set of each molecule\n"
    "  .LIST_NAME.molsite-cache  the record of the last build, beside files.txt\n"
    "  ../HTML Files/            the site: the index page, the catalogue, the quality\n"
    "                            report and, in data_molecules/, the molecules' pages\n"
    "                            and files\n"
    "  ../HTML Files/.LIST_NAME.molsite-files\n"
    "                            the record of the files the list wrote in the site;\n"
    "                            those it no longer writes are removed\n"
    "  ../jsmol/                 the viewer kit\n";

std::string_view usage_line() {
  return help_text.substr(0, help_text.find('\n') + 1);
}

std::string_view usage_text() {
  return help_text;
}

}  // namespace molsite
