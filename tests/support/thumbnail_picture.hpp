// A thumbnail read back from its SVG text, for the tests of the pictures: its discs in the order
// drawn, its bond lines, and a skeleton's sticks and dots (its paths' relative moves and lines
// followed point by point); and how much of a disc the discs drawn after it leave in sight.
#pragma once

#include <cctype>
#include <cmath>
#include <cstddef>
#include <regex>
#include <string>
#include <vector>

namespace molsite::testing {

struct PictureDisc {
  double x, y, r;  // pixels
  std::string fill;
};

struct PictureLine {
  double x1, y1, x2, y2;  // pixels
  std::string stroke;
};

struct ThumbnailPicture {
  std::string text;
  std::vector<PictureDisc> discs;   // <circle> elements, in the order drawn
  std::vector<PictureLine> lines;   // <line> elements: bonds between discs
  std::vector<PictureLine> sticks;  // a skeleton's sticks, path by path
  std::vector<PictureDisc> dots;    // a skeleton's dots (r is half the path's width)
  int paths = 0;
};

inline ThumbnailPicture read_thumbnail(std::string text) {
  ThumbnailPicture picture;
  picture.text = std::move(text);
  const std::string& t = picture.text;
  static const std::regex circle(
      R"re(<circle cx="([-0-9.]+)" cy="([-0-9.]+)" r="([0-9.]+)" fill="(#[0-9A-F]{6})"/>)re");
  for (auto it = std::sregex_iterator(t.begin(), t.end(), circle); it != std::sregex_iterator(); ++it)
    picture.discs.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), (*it)[4]});
  static const std::regex line(
      R"re(<line x1="([-0-9.]+)" y1="([-0-9.]+)" x2="([-0-9.]+)" y2="([-0-9.]+)"/>)re");
  for (auto it = std::sregex_iterator(t.begin(), t.end(), line); it != std::sregex_iterator(); ++it)
    picture.lines.push_back(
        {std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), "#707070"});
  static const std::regex path(
      R"re(<path stroke="(#[0-9A-F]{6})"( stroke-width="([0-9.]+)")? d="([^"]*)"/>)re");
  for (auto it = std::sregex_iterator(t.begin(), t.end(), path); it != std::sregex_iterator(); ++it) {
    ++picture.paths;
    const std::string stroke = (*it)[1];
    const double width = (*it)[3].matched ? std::stod((*it)[3]) : 0;
    const std::string d = (*it)[4];
    // "m dx dy" moves, the pairs after it draw lines, "h0" a dot: all relative, the first move
    // from the origin.
    double x = 0, y = 0;
    std::size_t at = 0;
    char command = 0;
    bool first_pair = false;
    auto number = [&]() {
      while (at < d.size() && d[at] == ' ')
        ++at;
      std::size_t used = 0;
      const double value = std::stod(d.substr(at), &used);
      at += used;
      return value;
    };
    while (at < d.size()) {
      if (d[at] == ' ') {
        ++at;
        continue;
      }
      if (std::isalpha(static_cast<unsigned char>(d[at]))) {
        command = d[at++];
        first_pair = command == 'm';
        if (command == 'h') {
          number();
          picture.dots.push_back({x, y, width / 2, stroke});
        }
        continue;
      }
      const double dx = number();
      const double dy = number();
      if (command == 'm' && first_pair) {
        x += dx;
        y += dy;
        first_pair = false;
      } else {
        picture.sticks.push_back({x, y, x + dx, y + dy, stroke});
        x += dx;
        y += dy;
      }
    }
  }
  return picture;
}

/// The area (square pixels) of disc k that the discs drawn after it leave in sight, counted on
/// a grid of `step` pixels.
inline double area_in_sight(const std::vector<PictureDisc>& discs, std::size_t k, double step = 0.2) {
  const PictureDisc& disc = discs[k];
  std::vector<const PictureDisc*> over;  // the discs drawn after it that reach into it
  for (std::size_t later = k + 1; later < discs.size(); ++later)
    if (std::hypot(discs[later].x - disc.x, discs[later].y - disc.y) < disc.r + discs[later].r)
      over.push_back(&discs[later]);
  double area = 0;
  for (double y = disc.y - disc.r + step / 2; y < disc.y + disc.r; y += step) {
    for (double x = disc.x - disc.r + step / 2; x < disc.x + disc.r; x += step) {
      if (std::hypot(x - disc.x, y - disc.y) > disc.r) continue;
      bool hidden = false;
      for (const PictureDisc* later : over)
        hidden = hidden || std::hypot(x - later->x, y - later->y) <= later->r;
      if (!hidden) area += step * step;
    }
  }
  return area;
}

}  // namespace molsite::testing
