// Helpers for the blank-padded texts of the data sets and the control file: trimming, searching
// and cutting, with the 1-based positions that the file formats speak of.
#pragma once

#include <cstddef>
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

/// 1-based position of the first occurrence of `needle` in `text`, or 0 when it is absent.
inline int position_of(std::string_view text, std::string_view needle) {
  std::size_t at = text.find(needle);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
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

}  // namespace molsite
