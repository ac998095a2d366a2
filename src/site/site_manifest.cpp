// The record of a list's files in the site, as text:
//
//   molsite site files 1
//   SIZE FINGERPRINT NAME          one line per file
//   FINGERPRINT                    of everything above it
//
// with SIZE in decimal, each FINGERPRINT as 16 lower-case hexadecimal digits, and in NAME each
// "%", control character and DEL written as %XX, so that every name is one line.
#include "site/site_manifest.hpp"

#include <charconv>
#include <cstdint>

#include "site/molecule_table.hpp"

namespace molsite {

namespace {

constexpr std::string_view heading = "molsite site files 1\n";
constexpr std::string_view manifest_suffix = ".molsite-files";
constexpr std::string_view hex_digits = "0123456789abcdef";

bool escaped_in_name(unsigned char c) {
  return c < 0x20 || c == 0x7f || c == '%';
}

void put_hex(std::string& text, std::uint64_t value) {
  for (int shift = 60; shift >= 0; shift -= 4)
    text.push_back(hex_digits[(value >> shift) & 0xf]);
}

// The value of exactly 16 lower-case hexadecimal digits.
std::optional<std::uint64_t> hex_value(std::string_view digits) {
  if (digits.size() != 16 || digits.find_first_not_of(hex_digits) != std::string_view::npos)
    return std::nullopt;
  std::uint64_t value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return value;
}

// The name as written in a record, its escapes undone; nullopt for an escape that is not one.
std::optional<std::string> unescaped(std::string_view written) {
  std::string name;
  name.reserve(written.size());
  for (std::size_t k = 0; k < written.size(); ++k) {
    const char c = written[k];
    if (escaped_in_name(static_cast<unsigned char>(c)) && c != '%') return std::nullopt;
    if (c != '%') {
      name.push_back(c);
      continue;
    }
    unsigned value = 0;
    const char* digits = written.data() + k + 1;
    if (written.size() - k < 3 || std::from_chars(digits, digits + 2, value, 16).ptr != digits + 2 ||
        !escaped_in_name(static_cast<unsigned char>(value)))
      return std::nullopt;
    name.push_back(static_cast<char>(value));
    k += 2;
  }
  return name;
}

}  // namespace

std::string site_manifest_name(std::string_view list_name) {
  std::string name(".");
  return name.append(list_name).append(manifest_suffix);
}

bool is_site_manifest_name(std::string_view name) {
  return name.size() > 1 + manifest_suffix.size() && name.front() == '.' && name.ends_with(manifest_suffix);
}

bool is_site_file_name(std::string_view name) {
  if (name.starts_with(molecules_folder_name)) name.remove_prefix(molecules_folder_name.size());
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

void append_site_manifest_line(std::string& lines, std::string_view name, const FilePrint& print) {
  char size[24];
  lines.append(size, std::to_chars(size, size + sizeof size, print.size).ptr).push_back(' ');
  put_hex(lines, print.fingerprint);
  lines.push_back(' ');
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (!escaped_in_name(byte))
      lines.push_back(c);
    else
      lines.append({'%', "0123456789ABCDEF"[byte >> 4], "0123456789ABCDEF"[byte & 0xf]});
  }
  lines.push_back('\n');
}

std::string site_manifest_text(std::string_view lines) {
  std::string text;
  text.reserve(heading.size() + lines.size() + 17);
  text.append(heading).append(lines);
  put_hex(text, fingerprint_of(text));
  text.push_back('\n');
  return text;
}

std::string site_manifest_text(std::span<const ListFile> files) {
  std::string lines;
  for (const ListFile& file : files)
    append_site_manifest_line(lines, file.name, file.print);
  return site_manifest_text(lines);
}

bool name_the_same_files(std::string_view record, std::string_view other) {
  // The names of a record's lines one after the other: what follows the second blank of a line.
  class Names {
   public:
    explicit Names(std::string_view text)
        : rest_(text.starts_with(heading) ? text.substr(heading.size()) : "") {}
    // The next name, or nullopt after the last line but the fingerprint's.
    std::optional<std::string_view> next() {
      const std::size_t end = rest_.find('\n');
      if (end == std::string_view::npos) return std::nullopt;
      const std::string_view line = rest_.substr(0, end);
      rest_.remove_prefix(end + 1);
      const std::size_t first = line.find(' ');
      const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
      if (second == std::string_view::npos) return std::nullopt;  // the fingerprint's line
      return line.substr(second + 1);
    }

   private:
    std::string_view rest_;
  };
  Names a(record);
  Names b(other);
  for (;;) {
    const std::optional<std::string_view> name = a.next();
    if (name != b.next()) return false;
    if (!name) return true;
  }
}

std::optional<SiteFiles> read_site_manifest(std::string_view text) {
  // The fingerprint line: 16 digits and a line end, after a body that ends in a line end.
  constexpr std::size_t check_line = 17;
  if (!text.starts_with(heading) || text.size() < heading.size() + check_line || !text.ends_with('\n'))
    return std::nullopt;
  const std::string_view body = text.substr(0, text.size() - check_line);
  const std::optional<std::uint64_t> check = hex_value(text.substr(body.size(), 16));
  if (!check || *check != fingerprint_of(body)) return std::nullopt;

  SiteFiles files;
  std::string_view rest = body.substr(heading.size());
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);

    FilePrint print;
    const auto [size_end, size_error] = std::from_chars(line.data(), line.data() + line.size(), print.size);
    const std::size_t at = static_cast<std::size_t>(size_end - line.data());
    if (size_error != std::errc{} || at == 0 || line.size() < at + 1 + 16 + 2 || line[at] != ' ' ||
        line[at + 17] != ' ')
      return std::nullopt;
    const std::optional<std::uint64_t> fingerprint = hex_value(line.substr(at + 1, 16));
    std::optional<std::string> name = unescaped(line.substr(at + 18));
    if (!fingerprint || !name || !is_site_file_name(*name)) return std::nullopt;
    print.fingerprint = *fingerprint;
    files.insert_or_assign(std::move(*name), print);  // named twice: the later line holds
  }
  return files;
}

}  // namespace molsite
