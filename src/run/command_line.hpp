// The command line of a run: options first, then the name of the molecule list (which names the
// index page and switches the interaction-list and transition-list modes) and the folder of the
// data sets. Every fault of the command line is found here, before anything is read or written.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/point_group.hpp"

namespace molsite {

enum class Request {
  make_site,  ///< build the site of the named list
  help,       ///< print the usage
  version,    ///< print the version
  fault,      ///< the command line cannot be used: say why and end
};

/// What the options ask of a run that builds a site.
struct RunOptions {
  bool quiet = false;     ///< no line per faulty molecule and no summary
  bool offline = false;   ///< a coordinate script beside each coordinate file, for pages opened from disk
  bool viewer = true;     ///< the viewer kit is written beside the site
  bool catalogue = true;  ///< thumbnails and the catalogue page and file are written
  bool wait = true;       ///< a run waits for another run on the same site to end
  bool archive = false;   ///< a completed run writes the archive LIST.zip
  std::optional<std::string> report;  ///< the file that receives the JSON report of the run
  /// Å: how far a symmetry operation may carry an atom from one of its kind
  /// (see default_symmetry_tolerance)
  double symmetry_tolerance = default_symmetry_tolerance;
};

/// The largest symmetry tolerance the command line takes, Å: well below half the shortest bond
/// there is (H2, 0.74 Å), so that an operation carries an atom near one atom of its kind alone,
/// and above the errors of geometries drawn by hand or taken from crystal structures (a few
/// hundredths of an ångström to a tenth).
inline constexpr double largest_symmetry_tolerance = 0.3;

struct CommandLine {
  Request request = Request::make_site;
  RunOptions options;
  bool has_list_name = false;      ///< false when no operand was given
  std::string list_name;           ///< trimmed, without a three-letter extension
  std::string dataset_folder;      ///< trimmed
  bool interaction_list = false;   ///< the name as written contains "Interm" (exact case)
  bool transition_list = false;    ///< the upper-cased name contains "TRANSITION"
  std::string fault;               ///< for Request::fault: what is wrong, in one line
  bool fault_shows_usage = false;  ///< the usage line belongs after the fault
};

/// Reads the arguments that follow the program name.
CommandLine read_command_line(const std::vector<std::string>& args);

/// The list name without a three-letter extension: a name of four or more characters whose
/// fourth character from the end is "." is cut before that point ("gas.txt" becomes "gas").
std::string_view without_extension(std::string_view name);

/// The text printed for --help; its first line is the usage line.
std::string_view usage_text();

/// The usage line alone, with its line end.
std::string_view usage_line();

}  // namespace molsite
