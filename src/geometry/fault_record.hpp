// The faults found in one molecule's geometry: each kind once, in the order first found. The
// reports themselves are written as the faults are found; the record lets the caller of the
// readers see afterwards which faults the molecule had, the two that end the run included.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace molsite {

enum class GeometryFault {
  too_many_atoms,                 ///< more atom lines than the store has room for
  unclosed_parenthesis,           ///< an atom line with "(" but no ")" after it
  label_too_long,                 ///< a label above 38 characters
  label_length_not_27,            ///< a label of other than 27 characters after one of 27 (ends the run)
  illegal_atomic_number,          ///< an atomic number below 0 or above 107
  unrecognized_element,           ///< a symbol that names no element
  read_fault,                     ///< the data set could not be read further
  flag_letters,                   ///< flag fields beginning with letters, values not whole numbers
  atomic_number_not_positive,     ///< an atomic number of 0 or less, found by the checks
  translation_vector_not_last,    ///< an atom after a translation vector (no report is written)
  ill_defined_atom,               ///< an atom its connectivity cannot place (ends the run)
  no_atoms,                       ///< a geometry block without atoms (no report is written)
  coincident_atoms,               ///< two reference atoms at one place: the conversion stops
  symmetry_function_not_allowed,  ///< function 18 of an internal or 19 of a Cartesian reference atom
};

inline constexpr std::size_t geometry_fault_kinds = 14;

/// The fault in plain words, for the line that tells the user which molecules have faults.
constexpr std::string_view describe(GeometryFault fault) {
  switch (fault) {
    case GeometryFault::too_many_atoms:
      return "more atoms than a geometry may have; the first ones are kept";
    case GeometryFault::unclosed_parenthesis:
      return "an atom label without its closing parenthesis; the atoms before it are kept";
    case GeometryFault::label_too_long:
      return "an atom label longer than 38 characters; the atoms before it are kept";
    case GeometryFault::label_length_not_27:
      return "an atom label not of 27 characters after labels of 27 (the run ends)";
    case GeometryFault::illegal_atomic_number:
      return "an atomic number below 0 or above 107; no geometry";
    case GeometryFault::unrecognized_element:
      return "an element symbol that names no element; no geometry";
    case GeometryFault::read_fault:
      return "the data set could not be read to its end; no geometry";
    case GeometryFault::flag_letters:
      return "optimisation flags written as letters in a geometry of fractional values";
    case GeometryFault::atomic_number_not_positive:
      return "an atomic number of 0 or less; the atoms before it are kept";
    case GeometryFault::translation_vector_not_last:
      return "an atom after a translation vector; the geometry was not checked";
    case GeometryFault::ill_defined_atom:
      return "an atom that its connectivity cannot place (the run ends)";
    case GeometryFault::no_atoms:
      return "no atoms";
    case GeometryFault::coincident_atoms:
      return "two reference atoms at the same place; the atoms after them are not placed";
    case GeometryFault::symmetry_function_not_allowed:
      return "a symmetry function its reference atom does not allow; the symmetry data end there";
  }
  return "a fault";
}

class FaultRecord {
 public:
  /// Records `fault`, unless it is recorded already.
  void add(GeometryFault fault) {
    if (!contains(fault) && count_ < found_.size()) found_[count_++] = fault;
  }

  bool contains(GeometryFault fault) const {
    return std::find(found_.begin(), found_.begin() + static_cast<std::ptrdiff_t>(count_), fault) !=
           found_.begin() + static_cast<std::ptrdiff_t>(count_);
  }

  /// The faults recorded, in the order they were first found.
  std::span<const GeometryFault> faults() const { return {found_.data(), count_}; }

 private:
  std::array<GeometryFault, geometry_fault_kinds> found_{};
  std::size_t count_ = 0;
};

}  // namespace molsite
