// The A* path finder over a grid of nodes with 8-way moves: 10 for a straight step, 14 for a diagonal one
// (allowed past blocked corners), and the same distance as the estimate to the end. The nodes of a route
// are the grid's own: the next search rewrites their costs and predecessors, so a caller that keeps a
// route copies its coordinates first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ostrel/Grid.h"
#include "ostrel/PathNode.h"

namespace Ostrel {

class Pathfinding {
 public:
  static constexpr int STRAIGHT = 10;
  static constexpr int DIAGONAL = 14;

  // Every node walkable, cell size 1.
  Pathfinding(int width, int height);
  // A node per cell of the walk map, walkable where the map is true; the map's cell size.
  explicit Pathfinding(const Grid<bool>& walkMap);
  // The nodes point at their grid: a finder stays where it was made.
  Pathfinding(const Pathfinding&) = delete;
  Pathfinding& operator=(const Pathfinding&) = delete;

  Grid<PathNode>& GetGrid() { return grid; }

  // The route from start to end, both included; none when there is none, or when either end lies
  // outside the grid.
  std::optional<std::vector<PathNode*>> FindPath(int startX, int startY, int endX, int endY);
  // The neighbours inside the grid, in a fixed order: (x-1, y), (x-1, y-1), (x-1, y+1), (x+1, y),
  // (x+1, y-1), (x+1, y+1), (x, y-1), (x, y+1).
  std::vector<PathNode*> GetNeighbours(const PathNode& node);
  static int GetHCost(const PathNode& a, const PathNode& b);
  // The route ending at `node`, through its predecessors, from its start.
  static std::vector<PathNode*> Path(PathNode* node);

 private:
  void Link();

  Grid<PathNode> grid;
  // The open list as a heap on the lowest f cost (a node may sit in it more than once, with the stale
  // entries passed over once it is closed), and the nodes closed by the search.
  struct Open {
    int fCost;
    int hCost;
    std::uint32_t order;  // among equal costs, the one opened first
    PathNode* node;
  };
  std::vector<Open> openList;
  std::vector<PathNode*> closedList;
  std::vector<std::uint8_t> closed_;  // per cell, the closed list's membership
};

}  // namespace Ostrel
