// The geometry store: one molecule at a time, overwritten molecule after molecule. Its columns
// are indexed from 1 so that atom i is entry i, as in the data sets. The store keeps the counts
// of the current molecule (atoms, atoms that are not dummy atoms, coordinates to optimise,
// symmetry relations) within its capacity and hands out their ranges. Entries beyond a count
// still hold what an earlier molecule left there: each column is bound to its count, and Debug
// builds stop on an index beyond it, so a count is raised before the entry it covers is written.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <iterator>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace molsite {

using Vec3 = std::array<double, 3>;  ///< x, y, z (or bond length, angle, dihedral); index 0..2

/// The store keeps angles in radians; data sets and listings give them in degrees.
inline constexpr double radians_per_degree = std::numbers::pi / 180.0;
inline constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

/// One coordinate to optimise: atom number (1-based) and coordinate 1..3.
struct OptCoord {
  int atom = 0;
  int coordinate = 0;
};

inline constexpr int default_atom_capacity = 1000;
inline constexpr int label_width = 27;  ///< characters kept of an atom label

/// An atom's label: always label_width characters, padded with blanks, held in place (a store
/// of a thousand atoms holds a thousand labels, which would otherwise each be an allocation).
class AtomLabel {
 public:
  /// A label of blanks only: no label.
  AtomLabel() { chars_.fill(' '); }
  /// The first label_width characters of `text`, padded with blanks.
  explicit AtomLabel(std::string_view text) : AtomLabel() { put(0, text); }

  std::string_view view() const { return {chars_.data(), chars_.size()}; }
  /// Overwrites the characters from 0-based `at` with `text`, as far as the label reaches.
  void put(std::size_t at, std::string_view text) {
    for (std::size_t k = 0; k < text.size() && at + k < chars_.size(); ++k)
      chars_[at + k] = text[k];
  }

 private:
  std::array<char, label_width> chars_;
};

/// A 1-based column with entries 1..size(), so that entry i belongs to atom (or relation, or
/// field of a line) i, counted as the data sets count. A column may be bound to a live count
/// (the store's atom count, say): then only entries 1..count are in use. An index outside them
/// is a fault of the caller; Debug builds stop on it.
template <class T>
class Column {
 public:
  /// A column of `size` entries (none for a size below 1), each set to `value`, all in use, or
  /// only as many as `*live_count` says while it lives (it must not exceed `size`).
  Column(int size, const T& value, const int* live_count = nullptr)
      : entries_(static_cast<std::size_t>(size < 0 ? 0 : size) + 1, value), live_count_(live_count) {}

  int size() const { return static_cast<int>(entries_.size()) - 1; }

  T& operator[](int i) {
    assert(in_use(i));
    return entries_[static_cast<std::size_t>(i)];
  }
  const T& operator[](int i) const {
    assert(in_use(i));
    return entries_[static_cast<std::size_t>(i)];
  }

  /// Entries 1..size(), in order.
  T* begin() { return entries_.data() + 1; }
  T* end() { return entries_.data() + entries_.size(); }
  const T* begin() const { return entries_.data() + 1; }
  const T* end() const { return entries_.data() + entries_.size(); }

 private:
  bool in_use(int i) const { return i >= 1 && i <= (live_count_ ? *live_count_ : size()); }

  std::vector<T> entries_;  // entry 0 is unused
  const int* live_count_;   // the count that bounds the entries in use; none: all of them
};

/// Positions 1, 2, ..., last of a column, for range-for; empty when last is below 1.
class Positions {
 public:
  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = int;
    using difference_type = std::ptrdiff_t;
    using pointer = const int*;
    using reference = int;

    iterator() = default;
    explicit iterator(int position) : position_(position) {}
    int operator*() const { return position_; }
    iterator& operator++() {
      ++position_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++position_;
      return before;
    }
    bool operator==(const iterator&) const = default;

   private:
    int position_ = 1;
  };

  explicit Positions(int last) : end_(last < 1 ? 1 : last + 1) {}
  iterator begin() const { return iterator(1); }
  iterator end() const { return iterator(end_); }
  bool empty() const { return end_ == 1; }
  int size() const { return end_ - 1; }

 private:
  int end_;  // one past the last position
};

class Geometry {
 public:
  /// Creates every column with room for `capacity` atoms (3 × capacity entries where a column
  /// holds one entry per coordinate or per symmetry relation). A capacity below 1 gives empty
  /// columns. A fresh store holds no atoms.
  explicit Geometry(int capacity = default_atom_capacity);
  Geometry(const Geometry&) = delete;
  Geometry& operator=(const Geometry&) = delete;

  int atom_capacity() const { return atom_capacity_; }
  /// Room for coordinates to optimise and for symmetry relations: three per atom.
  int coordinate_capacity() const { return 3 * atom_capacity_; }

  /// Atoms of the molecule, dummy atoms (99) and translation vectors (107) included.
  int atom_count() const { return atom_count_; }
  /// Atoms whose element is not 99; the k-th of them has its mass at atom_masses entry k.
  int real_atom_count() const { return real_atom_count_; }
  /// Entries of opt_coord_list.
  int opt_coord_count() const { return opt_coord_count_; }
  /// Symmetry relations stored.
  int sym_count() const { return sym_count_; }

  /// The setters keep each count within 0 and its column's size.
  void set_atom_count(int n) { atom_count_ = bounded(n, atom_capacity()); }
  void set_real_atom_count(int n) { real_atom_count_ = bounded(n, atom_capacity()); }
  void set_opt_coord_count(int n) { opt_coord_count_ = bounded(n, coordinate_capacity()); }
  void set_sym_count(int n) { sym_count_ = bounded(n, coordinate_capacity()); }

  /// Atoms 1..atom_count.
  Positions atoms() const { return Positions(atom_count_); }
  /// Places 1..real_atom_count among the atoms that are not dummy atoms.
  Positions real_atoms() const { return Positions(real_atom_count_); }
  /// Entries 1..opt_coord_count of opt_coord_list.
  Positions opt_coords() const { return Positions(opt_coord_count_); }
  /// Relations 1..sym_count.
  Positions sym_relations() const { return Positions(sym_count_); }

  int label_length = 0;  ///< label characters a listing shows per atom; 0 = no labels

 private:
  // The capacity and the counts come before the columns, which are bound to the counts.
  int atom_capacity_;
  int atom_count_ = 0;
  int real_atom_count_ = 0;
  int opt_coord_count_ = 0;
  int sym_count_ = 0;

 public:
  // Entries in use: 1..atom_count, except where said.
  Column<int> atomic_numbers;            ///< 1..97 elements, 98..107 pseudo-elements
  Column<Vec3> input_coords;             ///< as read: Å and radians, or x, y, z in Å
  Column<Vec3> cartesian_coords;         ///< x, y, z in Å
  Column<int> NA;                        ///< bond-length reference; 0 = Cartesian atom
  Column<int> NB;                        ///< bond-angle reference
  Column<int> NC;                        ///< dihedral reference
  Column<AtomLabel> atom_labels;         ///< blanks where an atom has no label
  Column<double> atom_masses;            ///< 1..real_atom_count, by place among those atoms
  Column<std::array<int, 3>> opt_flags;  ///< flag of coordinates 1..3 as read
  Column<OptCoord> opt_coord_list;       ///< 1..opt_coord_count, room for 3 × capacity
  Column<int> sym_reference_atoms;       ///< 1..sym_count, room for 3 × capacity
  Column<int> sym_functions;             ///< 1..sym_count: 1..19
  Column<int> sym_dependent_atoms;       ///< 1..sym_count
  Column<double> sym_multipliers;        ///< one per function-19 relation, within 1..sym_count

 private:
  static int bounded(int n, int limit) { return n < 0 ? 0 : n > limit ? limit : n; }
};

}  // namespace molsite
