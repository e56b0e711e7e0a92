// A two-dimensional grid of cells of one type, with the helpers that place it in the world (a cell's
// indices from a world point, a cell's centre, the debug lines of its edges) and a text form. A walk map
// is a Grid<bool>; the path finder keeps a Grid<PathNode>.
#pragma once

#include <cmath>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"

namespace Ostrel {

// The text form's record, and its JSON ({"array", "gridWidth", "cellSize"}), for the cell types the
// text form is written for (bool, int, float, double, std::string).
template <class T>
struct GridSave {
  std::vector<T> array;  // cell (x, y) at x + y * gridWidth
  int gridWidth = 0;
  float cellSize = 1;

  std::string ToJson() const;
  // None when the text is not such a record (or beyond the limits of outside JSON).
  static std::optional<GridSave> FromJson(std::string_view text);
};

template <class T>
class Grid {
 public:
  using Fill = std::function<T(Grid&, int x, int y)>;
  // A line of the debug drawing, from one end to the other.
  using Line = std::pair<Vector2, Vector2>;

  // Sizes below 0 read as 0; a cell size that is not above 0 reads as 1 (a cell must have an extent for
  // world points to fall in it).
  Grid(int width, int height, const Fill& func, float cellSize) : Grid(width, height, cellSize) {
    for (int x = 0; x < width_; ++x) {
      for (int y = 0; y < height_; ++y) units_[Index(x, y)].value = func(*this, x, y);
    }
  }
  Grid(int width, int height, float cellSize = 1)
      : width_(std::max(0, width)),
        height_(std::max(0, height)),
        cellSize_(cellSize > 0 ? cellSize : 1),
        units_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

  float CellSize() const { return cellSize_; }
  // Only a size above 0 is taken.
  void SetCellSize(float size) {
    if (size > 0) cellSize_ = size;
  }
  int Width() const { return width_; }
  int Height() const { return height_; }

  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // The cell, or the default value outside the grid.
  const T& GetUnitAt(int x, int y) const { return Inside(x, y) ? units_[Index(x, y)].value : Default(); }
  // The cell to change in place; null outside the grid.
  T* At(int x, int y) { return Inside(x, y) ? &units_[Index(x, y)].value : nullptr; }
  // Ignored outside the grid.
  void SetValue(int x, int y, T val) {
    if (Inside(x, y)) units_[Index(x, y)].value = std::move(val);
  }

  // The cell under a world point (floor, so points left of or below the origin give negative indices).
  void GetXY(Vector2 pos, Vector2 startPos, int& x, int& y) const {
    x = static_cast<int>(std::floor((pos.x - startPos.x) / cellSize_));
    y = static_cast<int>(std::floor((pos.y - startPos.y) / cellSize_));
  }
  // The centre of a cell; (0, 0) for a cell outside.
  Vector2 GetWorldPos(int x, int y, Vector2 startPos) const {
    if (!Inside(x, y)) return {0, 0};
    return {startPos.x + cellSize_ * static_cast<float>(x) + cellSize_ / 2,
            startPos.y + cellSize_ * static_cast<float>(y) + cellSize_ / 2};
  }
  // The debug lines of the cells' edges: width + 1 vertical ones, then height + 1 horizontal ones.
  std::vector<Line> ShowGrid(Vector2 startPos) const {
    std::vector<Line> lines;
    const float right = startPos.x + cellSize_ * static_cast<float>(width_);
    const float top = startPos.y + cellSize_ * static_cast<float>(height_);
    for (int col = 0; col <= width_; ++col) {
      const float x = startPos.x + cellSize_ * static_cast<float>(col);
      lines.push_back({{x, startPos.y}, {x, top}});
    }
    for (int row = 0; row <= height_; ++row) {
      const float y = startPos.y + cellSize_ * static_cast<float>(row);
      lines.push_back({{startPos.x, y}, {right, y}});
    }
    return lines;
  }

  static std::string Grid2String(const Grid& g) {
    GridSave<T> save;
    save.array.reserve(g.units_.size());
    for (int y = 0; y < g.height_; ++y) {
      for (int x = 0; x < g.width_; ++x) save.array.push_back(g.GetUnitAt(x, y));
    }
    save.gridWidth = g.width_;
    save.cellSize = g.cellSize_;
    return save.ToJson();
  }
  // A text that is not the text form, or one with a width of 0 or less, gives an empty grid.
  static Grid String2Grid(std::string_view s) {
    const std::optional<GridSave<T>> save = GridSave<T>::FromJson(s);
    if (!save || save->gridWidth <= 0) return Grid(0, 0, save ? save->cellSize : 1);
    const int width = save->gridWidth;
    const int height = static_cast<int>(save->array.size() / static_cast<std::size_t>(width));
    Grid grid(width, height, save->cellSize);
    for (std::size_t i = 0; i < save->array.size(); ++i) {
      grid.SetValue(static_cast<int>(i % static_cast<std::size_t>(width)),
                    static_cast<int>(i / static_cast<std::size_t>(width)), save->array[i]);
    }
    return grid;
  }

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(x) * static_cast<std::size_t>(height_) + static_cast<std::size_t>(y);
  }
  static const T& Default() {
    static const T value{};
    return value;
  }

  // A cell in a slot of its own, so that a Grid<bool> holds real bools and hands out references to them.
  struct Slot {
    T value{};
  };

  int width_;
  int height_;
  float cellSize_;
  std::vector<Slot> units_;
};

}  // namespace Ostrel
