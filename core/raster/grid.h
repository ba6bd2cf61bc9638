// Grid: a two-dimensional array indexed (column, row), row 0 at the top, stored row by row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/numeric/numeric.h"

namespace lumik {

// Storage for large planes: big blocks are aligned to 2 MB and asked for huge pages, which makes a
// fresh 100-megapixel plane many times faster to fill than one made of 4 KB pages.
void* allocatePlaneStorage(std::size_t bytes);
void freePlaneStorage(void* block) noexcept;

template <typename T>
struct PlaneAllocator {
    using value_type = T;
    PlaneAllocator() = default;
    template <typename U>
    PlaneAllocator(const PlaneAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) { return static_cast<T*>(allocatePlaneStorage(count * sizeof(T))); }
    void deallocate(T* block, std::size_t) noexcept { freePlaneStorage(block); }
    template <typename U>
    friend bool operator==(const PlaneAllocator&, const PlaneAllocator<U>&) noexcept {
        return true;
    }
};

template <typename T>
class Grid {
public:
    Grid() = default;
    Grid(int columns, int rows) { reset(columns, rows); }
    // A copy holds cells of its own.
    Grid(const Grid& other) : columns_(other.columns_), rows_(other.rows_) {
        if (other.cells_) {
            cells_ = std::make_shared<Cells>(*other.cells_);
        }
    }
    Grid& operator=(const Grid& other) {
        if (this != &other) {
            Grid copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Grid(Grid&&) noexcept = default;
    Grid& operator=(Grid&&) noexcept = default;
    ~Grid() = default;

    // Replaces the grid as a whole by a zero-filled one.
    void reset(int columns, int rows) {
        columns_ = columns < 0 ? 0 : columns;
        rows_ = rows < 0 ? 0 : rows;
        cells_ = std::make_shared<Cells>(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), T{});
    }
    // Makes this grid the same cells as other: a grey picture's three colour planes are one plane.
    // Whoever fills the cells afterwards fills them for both; reset gives this grid cells of its own.
    void shareCells(const Grid& other) {
        columns_ = other.columns_;
        rows_ = other.rows_;
        cells_ = other.cells_;
    }
    bool sharesCellsWith(const Grid& other) const { return cells_ != nullptr && cells_ == other.cells_; }

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    bool empty() const { return cells_ == nullptr || cells_->empty(); }
    bool contains(int column, int row) const { return column >= 0 && row >= 0 && column < columns_ && row < rows_; }

    // Bounds-checked access: an index outside the grid is the operation's error.
    T& at(int column, int row) {
        check(column, row);
        return (*cells_)[index(column, row)];
    }
    const T& at(int column, int row) const {
        check(column, row);
        return (*cells_)[index(column, row)];
    }

    // Unchecked row access for the inner loops; row must lie inside the grid.
    T* rowData(int row) { return data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_); }
    const T* rowData(int row) const {
        return data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_);
    }

private:
    using Cells = std::vector<T, PlaneAllocator<T>>;
    T* data() const { return cells_ ? cells_->data() : nullptr; }
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
    }
    void check(int column, int row) const {
        if (!contains(column, row)) {
            throw IndexError("index (" + std::to_string(column) + ", " + std::to_string(row) + ") outside a " +
                             std::to_string(columns_) + " x " + std::to_string(rows_) + " array");
        }
    }

    int columns_ = 0;
    int rows_ = 0;
    std::shared_ptr<Cells> cells_;
};

using BytePlane = Grid<std::uint8_t>;
using FloatPlane = Grid<float>;

}  // namespace lumik
