// What the catalogue knows of each molecule besides the list: its atoms by element, the faults
// of its geometry, whether its data set was read, whether it has a thumbnail, and the properties
// read off a geometry without fault (point group, masses, rotational constants, bonding). A
// molecule's summary is made when its files are built and kept, as a short text, in the build
// record, so a rebuild that takes the molecule from the record still has it without converting
// the geometry or computing anything of it again.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataset/reader.hpp"
#include "geometry/elements.hpp"
#include "geometry/fault_record.hpp"
#include "geometry/formula.hpp"
#include "geometry/molecular_properties.hpp"
#include "site/molecule_table.hpp"

namespace molsite {

/// One molecule as the catalogue shows it.
struct MoleculeSummary {
  bool dataset_missing = false;  ///< the data set was missing or could not be read
  bool thumbnail = false;        ///< a thumbnail was drawn
  /// The list's formula, read as a plain formula (its plain text), gives other atoms than the
  /// geometry, read without fault, has (see formula_differs).
  bool formula_differs = false;
  ElementCounts elements;           ///< atoms of the geometry by element (1..97)
  std::vector<std::string> faults;  ///< fault codes (see fault_code), in the order found
  /// The properties of a geometry with atoms and without fault; none otherwise.
  std::optional<MolecularProperties> properties{};

  /// Atoms of real elements in the geometry.
  long long atom_count() const;
  /// The summary as the build record keeps it: one line of plain characters.
  std::string text() const;
  /// The summary of `text` (as text() gives it); nullopt when it is not one.
  static std::optional<MoleculeSummary> from_text(std::string_view text);
  bool operator==(const MoleculeSummary&) const = default;
};

/// The code of a geometry fault or of a block that holds no geometry: a short fixed word for
/// scripts ("too_many_atoms", "not_a_geometry").
std::string_view fault_code(GeometryFault fault);
std::string_view fault_code(ReadOutcome outcome);
/// The fault of a code in plain words; empty for an unknown code.
std::string_view fault_words(std::string_view code);

/// The summary of a molecule whose data set was read (`dataset_read`) or not: its faults, the
/// block's outcome when it held no geometry, the elements of atoms 1..atoms of
/// `atomic_numbers` (dummy atoms and pseudo-elements are not counted) and the properties of its
/// geometry, when it was read.
MoleculeSummary summarize(bool dataset_read, ReadOutcome outcome, std::span<const GeometryFault> faults,
                          std::span<const int> atomic_numbers, bool thumbnail,
                          std::optional<MolecularProperties> properties = std::nullopt);

/// True when the geometry has atoms and the list's formula, in none of its readings, gives its
/// element counts (a formula of free text never does): the catalogue then shows the geometry's
/// formula beside the list's.
bool geometry_formula_differs(std::string_view list_formula, const ElementCounts& geometry);

/// True when the list's formula (the author's HTML, read as its plain text) is a plain formula
/// that in none of its readings gives the counts of a geometry with atoms: a finding of the
/// quality report, which free text is not.
bool formula_differs(std::string_view list_formula, const ElementCounts& geometry);

/// The molecule's references as the catalogue and the JSON catalogue show them: the plain text
/// of each reference line (see plain_text), in order, those that leave no text left out.
std::vector<std::string> reference_texts(const Molecule& molecule);

}  // namespace molsite
