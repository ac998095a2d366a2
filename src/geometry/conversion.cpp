#include "geometry/conversion.hpp"

namespace molsite {

void internal_to_cartesian(Workspace& ws) {
  (void)ws;
}

}  // namespace molsite
