/*
 * The three functions accept the page stream and their other arguments and return without writing
 * to it or reading the notes.
 */
#include "pages/viewer_page.hpp"

namespace molsite {

void write_viewer_opening(std::ostream& page, const SiteList& site, int i, std::istream* notes) {
  (void)page;
  (void)site;
  (void)i;
  (void)notes;
}

void write_viewer_neighbours(std::ostream& page, const SiteList& site, int i) {
  (void)page;
  (void)site;
  (void)i;
}

void write_viewer_closing(std::ostream& page) {
  (void)page;
}

}  // namespace molsite
