#include "dataset/reader.hpp"

#include "dataset/completion.hpp"

namespace molsite {

void READMO(Workspace& ws) {
  ws.geometry.atom_count = 0;
  ws.geometry.real_atom_count = 0;
  ws.geometry.label_length = 0;
  complete_geometry(ws);
}

}  // namespace molsite
