#include "dataset/completion.hpp"

namespace molsite {

void complete_geometry(Workspace& ws) {
  (void)ws;
}

}  // namespace molsite
