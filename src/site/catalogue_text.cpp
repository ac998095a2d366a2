// The author's HTML read as plain text, and the escaping of names for the catalogue page and the
// thumbnails.
#include "site/catalogue_text.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "common/web_text.hpp"

namespace molsite {

namespace {

struct NamedCharacter {
  std::string_view name;
  char32_t code;
};

// The named character references of HTML 4, and "apos" of XML, sorted by name (byte order) for a
// binary search.
constexpr NamedCharacter named_characters[] = {
    {"AElig", 0xC6},     {"Aacute", 0xC1},   {"Acirc", 0xC2},    {"Agrave", 0xC0},   {"Alpha", 0x391},
    {"Aring", 0xC5},     {"Atilde", 0xC3},   {"Auml", 0xC4},     {"Beta", 0x392},    {"Ccedil", 0xC7},
    {"Chi", 0x3A7},      {"Dagger", 0x2021}, {"Delta", 0x394},   {"ETH", 0xD0},      {"Eacute", 0xC9},
    {"Ecirc", 0xCA},     {"Egrave", 0xC8},   {"Epsilon", 0x395}, {"Eta", 0x397},     {"Euml", 0xCB},
    {"Gamma", 0x393},    {"Iacute", 0xCD},   {"Icirc", 0xCE},    {"Igrave", 0xCC},   {"Iota", 0x399},
    {"Iuml", 0xCF},      {"Kappa", 0x39A},   {"Lambda", 0x39B},  {"Mu", 0x39C},      {"Ntilde", 0xD1},
    {"Nu", 0x39D},       {"OElig", 0x152},   {"Oacute", 0xD3},   {"Ocirc", 0xD4},    {"Ograve", 0xD2},
    {"Omega", 0x3A9},    {"Omicron", 0x39F}, {"Oslash", 0xD8},   {"Otilde", 0xD5},   {"Ouml", 0xD6},
    {"Phi", 0x3A6},      {"Pi", 0x3A0},      {"Prime", 0x2033},  {"Psi", 0x3A8},     {"Rho", 0x3A1},
    {"Scaron", 0x160},   {"Sigma", 0x3A3},   {"THORN", 0xDE},    {"Tau", 0x3A4},     {"Theta", 0x398},
    {"Uacute", 0xDA},    {"Ucirc", 0xDB},    {"Ugrave", 0xD9},   {"Upsilon", 0x3A5}, {"Uuml", 0xDC},
    {"Xi", 0x39E},       {"Yacute", 0xDD},   {"Yuml", 0x178},    {"Zeta", 0x396},    {"aacute", 0xE1},
    {"acirc", 0xE2},     {"acute", 0xB4},    {"aelig", 0xE6},    {"agrave", 0xE0},   {"alefsym", 0x2135},
    {"alpha", 0x3B1},    {"amp", 0x26},      {"and", 0x2227},    {"ang", 0x2220},    {"apos", 0x27},
    {"aring", 0xE5},     {"asymp", 0x2248},  {"atilde", 0xE3},   {"auml", 0xE4},     {"bdquo", 0x201E},
    {"beta", 0x3B2},     {"brvbar", 0xA6},   {"bull", 0x2022},   {"cap", 0x2229},    {"ccedil", 0xE7},
    {"cedil", 0xB8},     {"cent", 0xA2},     {"chi", 0x3C7},     {"circ", 0x2C6},    {"clubs", 0x2663},
    {"cong", 0x2245},    {"copy", 0xA9},     {"crarr", 0x21B5},  {"cup", 0x222A},    {"curren", 0xA4},
    {"dArr", 0x21D3},    {"dagger", 0x2020}, {"darr", 0x2193},   {"deg", 0xB0},      {"delta", 0x3B4},
    {"diams", 0x2666},   {"divide", 0xF7},   {"eacute", 0xE9},   {"ecirc", 0xEA},    {"egrave", 0xE8},
    {"empty", 0x2205},   {"emsp", 0x2003},   {"ensp", 0x2002},   {"epsilon", 0x3B5}, {"equiv", 0x2261},
    {"eta", 0x3B7},      {"eth", 0xF0},      {"euml", 0xEB},     {"euro", 0x20AC},   {"exist", 0x2203},
    {"fnof", 0x192},     {"forall", 0x2200}, {"frac12", 0xBD},   {"frac14", 0xBC},   {"frac34", 0xBE},
    {"frasl", 0x2044},   {"gamma", 0x3B3},   {"ge", 0x2265},     {"gt", 0x3E},       {"hArr", 0x21D4},
    {"harr", 0x2194},    {"hearts", 0x2665}, {"hellip", 0x2026}, {"iacute", 0xED},   {"icirc", 0xEE},
    {"iexcl", 0xA1},     {"igrave", 0xEC},   {"image", 0x2111},  {"infin", 0x221E},  {"int", 0x222B},
    {"iota", 0x3B9},     {"iquest", 0xBF},   {"isin", 0x2208},   {"iuml", 0xEF},     {"kappa", 0x3BA},
    {"lArr", 0x21D0},    {"lambda", 0x3BB},  {"lang", 0x2329},   {"laquo", 0xAB},    {"larr", 0x2190},
    {"lceil", 0x2308},   {"ldquo", 0x201C},  {"le", 0x2264},     {"lfloor", 0x230A}, {"lowast", 0x2217},
    {"loz", 0x25CA},     {"lrm", 0x200E},    {"lsaquo", 0x2039}, {"lsquo", 0x2018},  {"lt", 0x3C},
    {"macr", 0xAF},      {"mdash", 0x2014},  {"micro", 0xB5},    {"middot", 0xB7},   {"minus", 0x2212},
    {"mu", 0x3BC},       {"nabla", 0x2207},  {"nbsp", 0xA0},     {"ndash", 0x2013},  {"ne", 0x2260},
    {"ni", 0x220B},      {"not", 0xAC},      {"notin", 0x2209},  {"nsub", 0x2284},   {"ntilde", 0xF1},
    {"nu", 0x3BD},       {"oacute", 0xF3},   {"ocirc", 0xF4},    {"oelig", 0x153},   {"ograve", 0xF2},
    {"oline", 0x203E},   {"omega", 0x3C9},   {"omicron", 0x3BF}, {"oplus", 0x2295},  {"or", 0x2228},
    {"ordf", 0xAA},      {"ordm", 0xBA},     {"oslash", 0xF8},   {"otilde", 0xF5},   {"otimes", 0x2297},
    {"ouml", 0xF6},      {"para", 0xB6},     {"part", 0x2202},   {"permil", 0x2030}, {"perp", 0x22A5},
    {"phi", 0x3C6},      {"pi", 0x3C0},      {"piv", 0x3D6},     {"plusmn", 0xB1},   {"pound", 0xA3},
    {"prime", 0x2032},   {"prod", 0x220F},   {"prop", 0x221D},   {"psi", 0x3C8},     {"quot", 0x22},
    {"rArr", 0x21D2},    {"radic", 0x221A},  {"rang", 0x232A},   {"raquo", 0xBB},    {"rarr", 0x2192},
    {"rceil", 0x2309},   {"rdquo", 0x201D},  {"real", 0x211C},   {"reg", 0xAE},      {"rfloor", 0x230B},
    {"rho", 0x3C1},      {"rlm", 0x200F},    {"rsaquo", 0x203A}, {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"scaron", 0x161},   {"sdot", 0x22C5},   {"sect", 0xA7},     {"shy", 0xAD},      {"sigma", 0x3C3},
    {"sigmaf", 0x3C2},   {"sim", 0x223C},    {"spades", 0x2660}, {"sub", 0x2282},    {"sube", 0x2286},
    {"sum", 0x2211},     {"sup", 0x2283},    {"sup1", 0xB9},     {"sup2", 0xB2},     {"sup3", 0xB3},
    {"supe", 0x2287},    {"szlig", 0xDF},    {"tau", 0x3C4},     {"there4", 0x2234}, {"theta", 0x3B8},
    {"thetasym", 0x3D1}, {"thinsp", 0x2009}, {"thorn", 0xFE},    {"tilde", 0x2DC},   {"times", 0xD7},
    {"trade", 0x2122},   {"uArr", 0x21D1},   {"uacute", 0xFA},   {"uarr", 0x2191},   {"ucirc", 0xFB},
    {"ugrave", 0xF9},    {"uml", 0xA8},      {"upsih", 0x3D2},   {"upsilon", 0x3C5}, {"uuml", 0xFC},
    {"weierp", 0x2118},  {"xi", 0x3BE},      {"yacute", 0xFD},   {"yen", 0xA5},      {"yuml", 0xFF},
    {"zeta", 0x3B6},     {"zwj", 0x200D},    {"zwnj", 0x200C},
};
constexpr std::size_t named_character_count = sizeof(named_characters) / sizeof(named_characters[0]);
static_assert(named_character_count == 253, "HTML 4 names 252 characters, and XML adds apos");
static_assert(std::is_sorted(std::begin(named_characters), std::end(named_characters),
                             [](const NamedCharacter& a, const NamedCharacter& b) {
                               return a.name < b.name;
                             }));

// The characters that browsers show for the codes 128..159 of a numeric reference: those of
// Windows-1252 (a code it leaves undefined stays as it is).
constexpr std::array<char32_t, 32> windows_1252_high = {
    0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021, 0x2C6,  0x2030, 0x160,
    0x2039, 0x152,  0x8D,   0x17D,  0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};

constexpr char32_t no_character = 0xFFFFFFFF;

bool is_html_space(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `text` at `at` starts with `part` (in lower case) in any case.
bool starts_in_any_case(std::string_view text, std::size_t at, std::string_view part) {
  if (text.size() - at < part.size()) return false;
  for (std::size_t k = 0; k < part.size(); ++k)
    if (lower(text[at + k]) != part[k]) return false;
  return true;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The character of the reference that starts at html[at] ("&"), and the position after it; no
// character when no reference starts there.
std::pair<char32_t, std::size_t> read_reference(std::string_view html, std::size_t at) {
  std::size_t k = at + 1;
  if (k < html.size() && html[k] == '#') {
    ++k;
    const bool hexadecimal = k < html.size() && (html[k] == 'x' || html[k] == 'X');
    if (hexadecimal) ++k;
    const std::size_t digits = k;
    std::uint32_t code = 0;
    bool too_large = false;
    for (; k < html.size(); ++k) {
      const char c = html[k];
      int digit = 0;
      if (is_ascii_digit(c))
        digit = c - '0';
      else if (hexadecimal && lower(c) >= 'a' && lower(c) <= 'f')
        digit = lower(c) - 'a' + 10;
      else
        break;
      code = code * (hexadecimal ? 16u : 10u) + static_cast<std::uint32_t>(digit);
      if (code > 0x10FFFF) {
        too_large = true;
        code = 0x110000;
      }
    }
    if (k == digits) return {no_character, at};
    if (k < html.size() && html[k] == ';') ++k;
    if (too_large || code == 0 || (code >= 0xD800 && code <= 0xDFFF)) return {0xFFFD, k};
    if (code >= 0x80 && code <= 0x9F) return {windows_1252_high[code - 0x80], k};
    return {code, k};
  }
  while (k < html.size() && (is_ascii_letter(html[k]) || is_ascii_digit(html[k])))
    ++k;
  if (k == at + 1 || k == html.size() || html[k] != ';') return {no_character, at};
  const std::string_view name = html.substr(at + 1, k - at - 1);
  const auto found = std::lower_bound(std::begin(named_characters), std::end(named_characters), name,
                                      [](const NamedCharacter& a, std::string_view b) { return a.name < b; });
  if (found == std::end(named_characters) || found->name != name) return {no_character, at};
  return {found->code, k + 1};
}

// The position after the first ">" at or after `from` (the end of the text when there is none).
std::size_t after_next_close(std::string_view html, std::size_t from) {
  const std::size_t close = html.find('>', from);
  return close == std::string_view::npos ? html.size() : close + 1;
}

// The position after the tag whose name ends before `from`: its attributes, whose quoted values
// may hold ">", and its ">" (the end of the text when the tag is not closed).
std::size_t after_tag(std::string_view html, std::size_t from) {
  std::size_t k = from;
  while (k < html.size() && html[k] != '>') {
    if (html[k] != '=') {
      ++k;
      continue;
    }
    ++k;
    while (k < html.size() && is_html_space(static_cast<unsigned char>(html[k])))
      ++k;
    if (k < html.size() && (html[k] == '"' || html[k] == '\'')) {
      const std::size_t close = html.find(html[k], k + 1);
      if (close == std::string_view::npos) return html.size();
      k = close + 1;
    }
  }
  return k == html.size() ? k : k + 1;
}

// The position after the end tag of a script or style element ("</script" followed by white
// space, "/" or ">", in any case) whose content starts at `from`; the end of the text when there
// is none.
std::size_t after_raw_text(std::string_view html, std::size_t from, std::string_view name) {
  for (std::size_t k = html.find("</", from); k != std::string_view::npos; k = html.find("</", k + 2)) {
    const std::size_t end = k + 2 + name.size();
    if (starts_in_any_case(html, k + 2, name) &&
        (end == html.size() || is_html_space(static_cast<unsigned char>(html[end])) || html[end] == '/' ||
         html[end] == '>'))
      return after_tag(html, end);
  }
  return html.size();
}

// The position after the comment whose "<!--" starts at `at` ("-->", "--!>", or the short
// "<!-->" and "<!--->"); the end of the text when it is not closed.
std::size_t after_comment(std::string_view html, std::size_t at) {
  const std::size_t body = at + 4;
  if (html.substr(body, 1) == ">") return body + 1;
  if (html.substr(body, 2) == "->") return body + 2;
  for (std::size_t k = html.find("--", body); k != std::string_view::npos; k = html.find("--", k + 1)) {
    if (html.substr(k + 2, 1) == ">") return k + 3;
    if (html.substr(k + 2, 2) == "!>") return k + 4;
  }
  return html.size();
}

// Whether the element of a tag breaks the line, so that the words on either side stay apart.
bool breaks_line(std::string_view name) {
  for (std::string_view breaking : {"br", "p", "div", "li", "tr", "td", "th", "hr"})
    if (name == breaking) return true;
  return false;
}

}  // namespace

std::string plain_text(std::string_view html) {
  std::string text;
  text.reserve(html.size());
  bool blank = false;  // white space since the last character written, to be one blank before the next
  const auto space = [&] { blank = !text.empty(); };
  const auto before_character = [&] {
    if (blank) text += ' ';
    blank = false;
  };
  std::size_t k = 0;
  while (k < html.size()) {
    const char c = html[k];
    if (is_html_space(static_cast<unsigned char>(c))) {
      space();
      ++k;
    } else if (c == '&') {
      const auto [code, after] = read_reference(html, k);
      if (code == no_character) {
        before_character();
        text += c;
        ++k;
      } else {
        if (is_html_space(code) || code == 0xA0) {
          space();
        } else {
          before_character();
          append_utf8(text, code);
        }
        k = after;
      }
    } else if (c == '<' && k + 1 < html.size() &&
               (is_ascii_letter(html[k + 1]) || (html[k + 1] == '/' && k + 2 < html.size()) ||
                html[k + 1] == '!' || html[k + 1] == '?')) {
      const char next = html[k + 1];
      if (next == '!') {
        k = html.compare(k, 4, "<!--") == 0 ? after_comment(html, k) : after_next_close(html, k + 2);
      } else if (next == '?' || (next == '/' && !is_ascii_letter(html[k + 2]))) {
        // A declaration, or an end tag without a name: nothing of it is shown ("</>" included).
        k = after_next_close(html, k + 2);
      } else {
        const bool end_tag = next == '/';
        const std::size_t name_start = k + (end_tag ? 2 : 1);
        std::size_t name_end = name_start;
        std::string name;
        while (name_end < html.size() && !is_html_space(static_cast<unsigned char>(html[name_end])) &&
               html[name_end] != '/' && html[name_end] != '>')
          name += lower(html[name_end++]);
        k = after_tag(html, name_end);
        if (!end_tag && (name == "script" || name == "style")) k = after_raw_text(html, k, name);
        if (breaks_line(name)) space();
      }
    } else {
      before_character();
      text += c;
      ++k;
    }
  }
  return text;
}

void write_markup_text(std::ostream& out, std::string_view text) {
  for_each_utf8_character(text, [&out](std::string_view c) {
    if (c.size() > 1) {
      out << c;
      return;
    }
    switch (c[0]) {
      case '&':
        out << "&amp;";
        break;
      case '<':
        out << "&lt;";
        break;
      case '>':
        out << "&gt;";
        break;
      case '"':
        out << "&quot;";
        break;
      case '\'':
        out << "&#39;";
        break;
      case '\t':
      case '\n':
      case '\r':
        out << c;
        break;
      default:
        if (static_cast<unsigned char>(c[0]) < 0x20 || c[0] == 0x7F)
          out << replacement_character;
        else
          out << c;
    }
  });
}

void write_file_link(std::ostream& out, std::string_view file, std::string_view text) {
  out << "<a href=\"";
  for (std::size_t slash; (slash = file.find('/')) != std::string_view::npos; file.remove_prefix(slash + 1))
    out << url_escaped(file.substr(0, slash), kept_in_link_name) << '/';
  out << url_escaped(file, kept_in_link_name) << "\">";
  write_markup_text(out, text);
  out << "</a>";
}

void write_page_opening(std::ostream& out, std::string_view policy, std::string_view style,
                        std::string_view list_name, std::string_view what) {
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\""
      << policy << "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  write_markup_text(out, list_name);
  out << ": " << what << "</title>\n<style>" << style << "</style>\n</head>\n<body>\n<h1>";
  write_markup_text(out, list_name);
  out << ": " << what << "</h1>\n<p>";
}

}  // namespace molsite
