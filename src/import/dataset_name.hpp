// Data-set names for imported structures: made from a structure's title, safe as a file name and
// as a link in the site's pages, and distinct after the rules by which molsite turns a data-set
// name into the names of its viewer page and coordinate file.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace molsite {

/// Longest data-set name given out, numbering suffix included: molsite reads the first 120
/// characters of the name line, and the page name grows where "+" becomes "plus".
inline constexpr std::size_t max_dataset_name_length = 100;

/// A data-set name made from a title: ASCII letters, digits, blanks and the characters
/// - _ . , + ( ) [ ] ' are kept (runs of blanks become one blank); every run of other bytes
/// (control characters, "/", "\", quotes, "#", "%", "&", non-ASCII letters...) becomes one "_";
/// leading blanks, dots and hyphens and trailing blanks and dots are dropped, and the name is
/// cut to max_dataset_name_length characters. Empty when no letter or digit remains.
std::string safe_dataset_name(std::string_view title);

/// The stem of the coordinate file that molsite writes for a data-set name ("+" becomes "plus",
/// "[" "(" and "]" ")", "/" and "\" "_", cut at 240 characters; then blanks, commas,
/// parentheses and apostrophes become "_"). Names with one stem share a page and a coordinate
/// file in the site.
std::string coordinate_stem(std::string_view dataset_name);

/// True when molsite leaves a record with this data-set name out of every list whose name does
/// not mention transition states: its upper-case form holds " TS" or " TRANSI".
bool names_transition_state(std::string_view dataset_name);

/// Hands out data-set names during one import, so that no two structures and no structure and
/// an existing data set of another name end up with one coordinate file.
class DatasetNames {
 public:
  /// `existing`: names of the data sets already in the folder (file names without ".kvi").
  explicit DatasetNames(const std::vector<std::string>& existing);

  /// The first of `base`, `base_2`, `base_3`, ... whose coordinate stem is neither that of a
  /// name given out before nor that of an existing data set of another name. An existing data
  /// set of exactly that name does not stand in the way: the caller decides whether to replace
  /// it.
  std::string claim(std::string_view base);

 private:
  std::set<std::string> given_stems_;
  std::map<std::string, std::string, std::less<>> existing_by_stem_;
  std::map<std::string, int, std::less<>> next_number_;  // where the search for a base goes on
};

}  // namespace molsite
