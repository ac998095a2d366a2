/*
 * Both functions take their arguments and return with line, workspace and stream unchanged.
 */
#include "pages/dataset_listing.hpp"

namespace molsite {

void clean_keyword_line(std::string& line) {
  (void)line;
}

void write_dataset_listing(Workspace& ws, std::ostream& coordinates) {
  (void)ws;
  (void)coordinates;
}

}  // namespace molsite
