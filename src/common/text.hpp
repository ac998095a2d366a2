// Helpers for the blank-padded texts of the data sets and the control file: trimming, searching,
// cutting, blanks and upper case, with the 1-based positions that the file formats speak of.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace molsite {

/// The text without its trailing blanks.
inline std::string_view trimmed(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

/// Length of the text without its trailing blanks.
inline int trimmed_length(std::string_view text) {
  return static_cast<int>(trimmed(text).size());
}

/// True when the text holds no character other than blanks (an empty text included).
inline bool is_blank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

/// True when `needle` occurs anywhere in `text`.
inline bool contains(std::string_view text, std::string_view needle) {
  return text.find(needle) != std::string_view::npos;
}

/// The first `n` characters of the text (all of it when it is shorter).
inline std::string_view cut(std::string_view text, std::size_t n) {
  return text.substr(0, n);
}

/// The text cut or blank-padded to exactly `n` characters.
inline std::string padded(std::string_view text, std::size_t n) {
  std::string out(cut(text, n));
  out.resize(n, ' ');
  return out;
}

/// Longest run of blanks that blanks() gives.
inline constexpr int max_blanks = 80;

/// A run of `count` blanks: none for a count below 1, at most max_blanks.
inline std::string_view blanks(int count) {
  constexpr std::string_view run =
      "                                                                                ";
  static_assert(run.size() == max_blanks);
  if (count < 1) return {};
  return run.substr(0, static_cast<std::size_t>(count < max_blanks ? count : max_blanks));
}

/// Writes `count` blanks, however many (none for a count below 1).
void write_blanks(std::ostream& out, int count);

/// The letter in upper case: a..z become A..Z, every other character stays as it is.
inline char upper_case(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// Upper-cases the letters a..z among the first `count` characters of `text`.
void upper_case_letters(std::string& text, std::size_t count);

/// Upper-cases positions 1..`count` of `text` in place (a..z only; a tab becomes a blank),
/// then restores the original case of the value after the first "EXTERNAL=" of the whole
/// text, up to and including the first blank after it. Nothing is restored when no blank
/// follows. `count` beyond the text's length is taken as its length. Keyword lines and geometry
/// lines are upper-cased this way, so that the name of an external file keeps its case.
void upper_case_line(std::string& text, int count);

}  // namespace molsite
