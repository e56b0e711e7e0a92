// A cell of the path finder's grid: whether it can be walked, and the costs and predecessor of the best
// route the current search knows to it.
#pragma once

namespace Ostrel {

template <class T>
class Grid;

struct PathNode {
  const Grid<PathNode>* grid = nullptr;
  int x = 0;
  int y = 0;
  bool isWalkable = true;
  int gCost = 0;
  int hCost = 0;
  PathNode* prev = nullptr;

  int fCost() const { return gCost + hCost; }
};

}  // namespace Ostrel
