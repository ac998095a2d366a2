#include "geometry/listing.hpp"

namespace molsite {

void list_geometry(Workspace& ws, ListingForm form, std::ostream& out) {
  (void)ws;
  (void)form;
  (void)out;
}

}  // namespace molsite
