/*
 * Finds the cheapest 8-way route through a grid of nodes. The constructors size the grid and Link
 * gives each node its coordinates; FindPath then resets the costs, expands nodes from a heap and
 * hands the end node to Path, which follows the predecessors back. Costs and predecessors live in
 * the grid's nodes, so two searches on one finder must not overlap. Walkability is only read by a
 * search and carries over to the next.
 */
#include "ostrel/Pathfinding.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace Ostrel {

namespace {

// The heap's order: the lowest f cost on top, then the lowest estimate (nearer the end), then the older.
bool Later(const auto& a, const auto& b) {
  // The standard heap functions keep the greatest element in front, so the comparison is reversed:
  // true means that a leaves the heap after b.
  if (a.fCost != b.fCost) return a.fCost > b.fCost;
  if (a.hCost != b.hCost) return a.hCost > b.hCost;
  return a.order > b.order;
}

}  // namespace

Pathfinding::Pathfinding(int width, int height) : grid(width, height, 1.0f) { Link(); }

Pathfinding::Pathfinding(const Grid<bool>& walkMap) : grid(walkMap.Width(), walkMap.Height(), walkMap.CellSize()) {
  Link();
  for (int x = 0; x < grid.Width(); ++x) {
    for (int y = 0; y < grid.Height(); ++y) grid.At(x, y)->isWalkable = walkMap.GetUnitAt(x, y);
  }
}

void Pathfinding::Link() {
  for (int x = 0; x < grid.Width(); ++x) {
    for (int y = 0; y < grid.Height(); ++y) {
      PathNode* node = grid.At(x, y);
      node->grid = &grid;
      node->x = x;
      node->y = y;
    }
  }
}

int Pathfinding::GetHCost(const PathNode& a, const PathNode& b) {
  const int dx = std::abs(a.x - b.x);
  const int dy = std::abs(a.y - b.y);
  // Diagonal steps cover the shorter offset and straight steps the rest: offsets 5 and 2 give 10 *
  // 3 + 14 * 2 = 58. Between adjacent cells this is the step cost itself, 10 or 14, which FindPath
  // relies on.
  return STRAIGHT * std::abs(dx - dy) + DIAGONAL * std::min(dx, dy);
}

std::vector<PathNode*> Pathfinding::GetNeighbours(const PathNode& node) {
  static constexpr std::array<std::array<int, 2>, 8> kSteps{
      {{-1, 0}, {-1, -1}, {-1, 1}, {1, 0}, {1, -1}, {1, 1}, {0, -1}, {0, 1}}};
  std::vector<PathNode*> neighbours;
  neighbours.reserve(kSteps.size());
  for (const auto& [dx, dy] : kSteps) {
    if (PathNode* next = grid.At(node.x + dx, node.y + dy)) neighbours.push_back(next);
  }
  return neighbours;
}

std::vector<PathNode*> Pathfinding::Path(PathNode* node) {
  std::vector<PathNode*> route;
  // The start has no predecessor, which ends the walk; nodes are gathered end first, hence the
  // reversal.
  for (PathNode* at = node; at; at = at->prev) route.push_back(at);
  std::reverse(route.begin(), route.end());
  return route;
}

std::optional<std::vector<PathNode*>> Pathfinding::FindPath(int startX, int startY, int endX, int endY) {
  PathNode* start = grid.At(startX, startY);
  PathNode* end = grid.At(endX, endY);
  if (!start || !end) return std::nullopt;

  for (int x = 0; x < grid.Width(); ++x) {
    for (int y = 0; y < grid.Height(); ++y) {
      PathNode* node = grid.At(x, y);
      // The maximum stands for "not reached yet", so the first route found to a node is always
      // taken.
      node->gCost = std::numeric_limits<int>::max();
      node->prev = nullptr;
    }
  }
  closed_.assign(static_cast<std::size_t>(grid.Width()) * static_cast<std::size_t>(grid.Height()), 0);
  closedList.clear();
  openList.clear();
  const auto cell = [&](const PathNode& node) {
    return static_cast<std::size_t>(node.x) * static_cast<std::size_t>(grid.Height()) +
           static_cast<std::size_t>(node.y);
  };
  std::uint32_t opened = 0;
  const auto open = [&](PathNode* node) {
    // The costs are copied into the entry because a cheaper route may change the node's own while
    // older entries still wait, which would upset the heap's order.
    openList.push_back({node->fCost(), node->hCost, opened++, node});
    std::push_heap(openList.begin(), openList.end(), [](const Open& a, const Open& b) { return Later(a, b); });
  };

  start->gCost = 0;
  start->hCost = GetHCost(*start, *end);
  open(start);
  while (!openList.empty()) {
    std::pop_heap(openList.begin(), openList.end(), [](const Open& a, const Open& b) { return Later(a, b); });
    PathNode* current = openList.back().node;
    openList.pop_back();
    if (closed_[cell(*current)]) continue;  // a stale entry of a node already closed
    // Tested when the end leaves the heap, not when it is first seen: a cheaper route to it could
    // still turn up before then.
    if (current == end) return Path(end);
    closed_[cell(*current)] = 1;
    closedList.push_back(current);

    for (PathNode* neighbour : GetNeighbours(*current)) {
      if (closed_[cell(*neighbour)]) continue;
      // Blocked cells are closed unopened, so a blocked end gives no route unless it is also the
      // start, which is opened without this test.
      if (!neighbour->isWalkable) {
        closed_[cell(*neighbour)] = 1;
        closedList.push_back(neighbour);
        continue;
      }
      const int tentative = current->gCost + GetHCost(*current, *neighbour);
      if (tentative < neighbour->gCost) {
        neighbour->prev = current;
        neighbour->gCost = tentative;
        neighbour->hCost = GetHCost(*neighbour, *end);
        open(neighbour);
      }
    }
  }
  return std::nullopt;
}

}  // namespace Ostrel
