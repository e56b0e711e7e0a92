// The utility library's grid (cells, world positions, debug lines, text form) and its A* path finder.
#include <gtest/gtest.h>

#include "ostrel/Grid.h"
#include "ostrel/Pathfinding.h"

namespace {

using Ostrel::Grid;
using Ostrel::Pathfinding;

// Filling and storing use different orders. The callback is asked column by column, with y running
// fastest, while the text form lists the cells row by row. The value 10 * x + y makes this
// visible: 0, 10, 20 is the row y = 0. The height is not written, as it follows from the array
// length and the width.
TEST(Grid, FillsXOuterThenYAndReadsOutsideAsTheDefault) {
  std::vector<std::pair<int, int>> order;
  Grid<int> grid(
      3, 2,
      [&](Grid<int>&, int x, int y) {
        order.emplace_back(x, y);
        return 10 * x + y;
      },
      2.0f);
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
  EXPECT_EQ(grid.GetUnitAt(2, 1), 21);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {3, 0}, {0, 2}, {0, -1}}) {
    EXPECT_EQ(grid.GetUnitAt(x, y), 0) << x << "," << y;
    grid.SetValue(x, y, 99);  // ignored
  }
  EXPECT_EQ(Grid<int>::Grid2String(grid), R"({"array":[0,10,20,1,11,21],"gridWidth":3,"cellSize":2.0})");
  grid.SetCellSize(0);
  grid.SetCellSize(-3);
  EXPECT_EQ(grid.CellSize(), 2.0f) << "only a size above 0 is taken";
  EXPECT_EQ(Grid<bool>(2, 2, 0.0f).CellSize(), 1.0f) << "a grid never has cells without extent";
}

// A cell index is the distance from the origin divided by the cell size and rounded down. The
// point (9, -4) lies 1 left of the origin, which gives -0.5 and so cell -1; cutting off the
// fraction would wrongly place it in cell 0. GetXY does not limit its result to the grid.
TEST(Grid, WorldPositionsTable) {
  const Grid<bool> grid(4, 3, 2.0f);
  const Vector2 origin{10, -4};
  struct Case {
    Vector2 point;
    int x, y;
  };
  for (const Case c : {Case{{10, -4}, 0, 0}, Case{{11.9f, -2.1f}, 0, 0}, Case{{12, -2}, 1, 1},
                       Case{{9, -4}, -1, 0} /* half a cell left of the origin */, Case{{10, -4.5f}, 0, -1},
                       Case{{17.5f, 1.9f}, 3, 2}}) {
    int x = 0, y = 0;
    grid.GetXY(c.point, origin, x, y);
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y)) << c.point.x << "," << c.point.y;
  }
  // The position returned is the middle of the cell: 10 + 1 * 2 + 1 = 13 across and -4 + 2 * 2 + 1
  // = 1 up.
  EXPECT_EQ(grid.GetWorldPos(1, 2, origin).x, 13.0f);
  EXPECT_EQ(grid.GetWorldPos(1, 2, origin).y, 1.0f);
  EXPECT_EQ(grid.GetWorldPos(4, 0, origin).x, 0.0f) << "outside: (0, 0)";

  const auto lines = grid.ShowGrid(origin);
  // A grid needs one line more than it has cells in each direction: 4 + 1 vertical lines come
  // first, then 3 + 1 horizontal ones.
  ASSERT_EQ(lines.size(), 5u + 4u);
  EXPECT_EQ(lines[4].first.x, 18.0f);  // the last vertical line, at the right edge
  EXPECT_EQ(lines[4].second.y, 2.0f);
  EXPECT_EQ(lines[5].first.y, -4.0f);  // the first horizontal line, along the bottom
  EXPECT_EQ(lines[8].second.x, 18.0f);
}

TEST(Grid, TheTextFormGivesTheSameGridBackAndBadTextAnEmptyOne) {
  Grid<bool> walls(
      5, 3, [](Grid<bool>&, int x, int y) { return (x + 2 * y) % 3 == 0; }, 0.5f);
  const Grid<bool> back = Grid<bool>::String2Grid(Grid<bool>::Grid2String(walls));
  // The sizes are asserted before the cells are compared, because reads outside a grid return the
  // default and could hide a grid that is too small.
  ASSERT_EQ(back.Width(), 5);
  ASSERT_EQ(back.Height(), 3);
  EXPECT_EQ(back.CellSize(), 0.5f);
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 3; ++y) EXPECT_EQ(back.GetUnitAt(x, y), walls.GetUnitAt(x, y)) << x << "," << y;
  }
  // A short last row is cut off; a width of 0 or a text that is no grid gives an empty grid.
  const auto cut = Grid<int>::String2Grid(R"({"array":[1,2,3,4,5],"gridWidth":2,"cellSize":1})");
  // Five values at a width of 2 give two full rows, and the 5 is dropped. Cell (1, 1) is then the
  // fourth value.
  EXPECT_EQ(cut.Height(), 2);
  EXPECT_EQ(cut.GetUnitAt(1, 1), 4);
  for (const char* bad :
       {R"({"array":[1,2],"gridWidth":0,"cellSize":1})", R"({"array":[1,2],"gridWidth":-4,"cellSize":1})",
        R"({"array":"x","gridWidth":2,"cellSize":1})", R"({"array":[1],"gridWidth":99999999999,"cellSize":1})", "[",
        ""}) {
    const auto grid = Grid<int>::String2Grid(bad);
    EXPECT_EQ(grid.Width() * grid.Height(), 0) << bad;
  }
}

// A straight step costs 10 and a diagonal one 14, and the node count includes both ends. In
// "around a wall" the gap is at (2, 4): reaching it takes two diagonal and two straight steps, 48,
// and the way down costs the same, which gives 96 over 9 nodes. Diagonal steps may pass between
// two blocked cells.
TEST(Pathfinding, RoutesAndTheirCostsTable) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<std::pair<int, int>> walls;
    std::pair<int, int> from, to;
    // Without a value the case expects no route, and its cost is not looked at.
    std::optional<std::size_t> nodes;
    int cost;
  };
  const std::vector<Case> cases = {
      {"start is the end", 3, 3, {}, {1, 1}, {1, 1}, 1, 0},
      {"open 3 x 3, corner to corner", 3, 3, {}, {0, 0}, {2, 2}, 3, 28},
      {"open 4 x 1", 4, 1, {}, {0, 0}, {3, 0}, 4, 30},
      {"diagonal past a blocked corner", 2, 2, {{1, 0}, {0, 1}}, {0, 0}, {1, 1}, 2, 14},
      {"around a wall", 5, 5, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}, {0, 0}, {4, 0}, 9, 96},
      {"a wall that cuts the grid", 5, 3, {{2, 0}, {2, 1}, {2, 2}}, {0, 1}, {4, 1}, std::nullopt, 0},
      {"an end that cannot be walked", 3, 3, {{2, 2}}, {0, 0}, {2, 2}, std::nullopt, 0},
      {"an end outside the grid", 3, 3, {}, {0, 0}, {3, 0}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Grid<bool> walk(
        c.width, c.height, [](Grid<bool>&, int, int) { return true; }, 1.0f);
    for (const auto& [x, y] : c.walls) walk.SetValue(x, y, false);
    Pathfinding finder(walk);
    const auto route = finder.FindPath(c.from.first, c.from.second, c.to.first, c.to.second);
    ASSERT_EQ(route.has_value(), c.nodes.has_value());
    if (!route) continue;
    EXPECT_EQ(route->size(), *c.nodes);
    EXPECT_EQ(route->front()->x, c.from.first);
    EXPECT_EQ(route->back()->x, c.to.first);
    // gCost adds up from the start, so the last node holds the cost of the whole route.
    EXPECT_EQ(route->back()->gCost, c.cost);
    for (std::size_t i = 1; i < route->size(); ++i) {
      const auto* a = (*route)[i - 1];
      const auto* b = (*route)[i];
      EXPECT_TRUE(b->isWalkable);
      EXPECT_LE(std::abs(a->x - b->x), 1);
      EXPECT_LE(std::abs(a->y - b->y), 1);
    }
  }
}

// The order is the left column, the right column, then the cell's own column, each with the same
// row first, then y - 1, then y + 1. Neighbours outside the grid are left out, so a corner has
// three.
TEST(Pathfinding, NeighboursComeInTheirFixedOrderAndASecondSearchStartsAfresh) {
  Pathfinding finder(3, 3);
  std::vector<std::pair<int, int>> around;
  for (const auto* node : finder.GetNeighbours(*finder.GetGrid().At(1, 1))) around.emplace_back(node->x, node->y);
  EXPECT_EQ(around, (std::vector<std::pair<int, int>>{{0, 1}, {0, 0}, {0, 2}, {2, 1}, {2, 0}, {2, 2}, {1, 0}, {1, 2}}));
  EXPECT_EQ(finder.GetNeighbours(*finder.GetGrid().At(0, 0)).size(), 3u);

  ASSERT_TRUE(finder.FindPath(0, 0, 2, 2));
  // This search begins at (2, 2), which the first one reached at a cost of 28. Two straight steps
  // must now cost 20, so nothing may remain from the earlier costs.
  const auto again = finder.FindPath(2, 2, 2, 0);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->size(), 3u);
  EXPECT_EQ(again->front()->prev, nullptr) << "no predecessor is left from the search before";
  EXPECT_EQ(again->back()->gCost, 20);
}

}  // namespace
