// A geometry store with its workspace on string streams, loaded atom by atom as the reader
// would leave it, for the tests of the conversion, the completion and the listing.
#pragma once

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/geometry.hpp"
#include "geometry/listing.hpp"
#include "geometry/workspace.hpp"
#include "support/geometry_math.hpp"

namespace molsite::testing {

/// One atom as a data set gives it: element, three values (angles in degrees), connectivity
/// and optimisation flags.
struct Atom {
  int z;
  double v1, v2, v3;
  int na = 0, nb = 0, nc = 0;
  std::array<int, 3> flags{};
};

struct MoleculeFixture {
  explicit MoleculeFixture(int capacity = 40) : g(capacity) {}
  Geometry g;
  std::istringstream dataset;
  std::ostringstream listing;
  std::ostringstream errors;
  Workspace ws{g, dataset, listing, errors, " ", {}};

  /// Replaces the molecule by `atoms`, stored as the reader leaves them.
  void load(const std::vector<Atom>& atoms) {
    g.set_atom_count(0);
    g.set_real_atom_count(0);
    for (const Atom& a : atoms)
      add(a);
  }

  /// Appends an atom as the reader stores it: angles in radians where NA is not 0, and a mass
  /// place (mass 0) when it is not a dummy atom. Returns its number.
  int add(const Atom& a) {
    const int k = g.atom_count() + 1;
    g.set_atom_count(k);
    g.atomic_numbers[k] = a.z;
    if (a.z != 99) {
      g.set_real_atom_count(g.real_atom_count() + 1);
      g.atom_masses[g.real_atom_count()] = 0.0;
    }
    const double factor = a.na != 0 ? degree : 1.0;
    g.input_coords[k] = {a.v1, a.v2 * factor, a.v3 * factor};
    g.NA[k] = a.na;
    g.NB[k] = a.nb;
    g.NC[k] = a.nc;
    g.opt_flags[k] = a.flags;
    return k;
  }

  /// Cartesian position of atom k as the conversion left it.
  const Point& p(int k) const { return g.cartesian_coords[k]; }

  /// The data-set listing of the geometry as it now stands.
  std::string dataset_listing() const {
    std::ostringstream out;
    list_geometry(g, ws.keywords, ListingForm::dataset, out);
    return out.str();
  }
};

}  // namespace molsite::testing
