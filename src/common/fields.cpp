#include "common/fields.hpp"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace molsite {
namespace {

// Room for the widest field any writer asks for; wider fields are written as asterisks too.
constexpr int max_width = 64;

// Formats the field into `buffer` and returns its text (exactly `width` characters, or empty
// for a width below 1).
std::string_view format(char (&buffer)[max_width + 1], IntField field) {
  int width = field.width;
  if (width < 1) return {};
  if (width > max_width) width = max_width;
  int n = std::snprintf(buffer, sizeof buffer, "%*lld", width, field.value);
  if (n < 0 || n > width) {
    for (int k = 0; k < width; ++k)
      buffer[k] = '*';
    buffer[width] = '\0';
  }
  return {buffer, static_cast<std::size_t>(width)};
}

std::string_view format(char (&buffer)[max_width + 1], FixedField field) {
  int width = field.width;
  if (width < 1) return {};
  if (width > max_width) width = max_width;
  int decimals = field.decimals < 0 ? 0 : field.decimals;
  bool fits = std::isfinite(field.value) && decimals < width;
  if (fits) {
    // Values beyond 1e60 cannot fit any field; testing first keeps snprintf inside the buffer.
    fits = std::fabs(field.value) < 1e60;
  }
  if (fits) {
    int n = std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, field.value);
    fits = n > 0 && n <= width;
  }
  if (!fits) {
    for (int k = 0; k < width; ++k)
      buffer[k] = '*';
    buffer[width] = '\0';
  }
  return {buffer, static_cast<std::size_t>(width)};
}

}  // namespace

void append(std::string& out, IntField field) {
  char buffer[max_width + 1];
  out.append(format(buffer, field));
}

void append(std::string& out, FixedField field) {
  char buffer[max_width + 1];
  out.append(format(buffer, field));
}

std::ostream& operator<<(std::ostream& out, IntField field) {
  char buffer[max_width + 1];
  std::string_view text = format(buffer, field);
  return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::ostream& operator<<(std::ostream& out, FixedField field) {
  char buffer[max_width + 1];
  std::string_view text = format(buffer, field);
  return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string to_string(IntField field) {
  std::string out;
  append(out, field);
  return out;
}

std::string to_string(FixedField field) {
  std::string out;
  append(out, field);
  return out;
}

}  // namespace molsite
