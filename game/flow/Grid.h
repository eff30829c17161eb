/*
 * Keeps the cells in one vector that the constructor sizes and value-initialises; At turns column
 * and row into an offset and returns a reference into it.
 */
#pragma once
// A two-dimensional array indexed [column, row], as boards and level grids are.
#include <cassert>
#include <vector>

namespace Halvik::Ostra {

template <class T>
class Grid {
 public:
  Grid() = default;
  Grid(int columns, int rows) : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows)) {
    assert(columns >= 0 && rows >= 0);
  }
  int Columns() const { return columns_; }  // first dimension
  int Rows() const { return rows_; }        // second dimension
  bool Empty() const { return cells_.empty(); }
  bool Contains(int c, int r) const { return c >= 0 && r >= 0 && c < columns_ && r < rows_; }
  // The range check is an assert, absent under NDEBUG, so ask Contains first when a cell may lie
  // outside.
  T& At(int c, int r) {
    assert(Contains(c, r));
    return cells_[Index(c, r)];
  }
  const T& At(int c, int r) const {
    assert(Contains(c, r));
    return cells_[Index(c, r)];
  }

 private:
  // Row after row: with 7 columns, cell (2, 3) is at 3 * 7 + 2 = 23.
  size_t Index(int c, int r) const { return static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c); }
  int columns_ = 0;
  int rows_ = 0;
  std::vector<T> cells_;
};

}  // namespace Halvik::Ostra
