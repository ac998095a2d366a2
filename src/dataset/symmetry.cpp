#include "dataset/symmetry.hpp"

namespace molsite {

void read_symmetry_data(Workspace& ws) {
  ws.geometry.sym_count = 0;
}

}  // namespace molsite
