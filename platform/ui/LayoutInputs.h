// Everything a branch's layout reads, written down as words: the switches, the components and their
// numbers (rectangles, texts, sprites' sizes, layout elements, groups, fitters), the size the branch is
// laid in and the text measurer. Layout is a function of these words, and it writes only words among
// them, so a branch whose words are those a rebuild left exactly as it found them needs no rebuild.
#pragma once

#include <cstdint>
#include <vector>

class GameObject;

class LayoutInputs {
 public:
  // The words of the branch under `root` (a layout root), into `out`. False when the branch holds a
  // component whose layout sizes are its own (a kind of widget not known here): its words would not
  // tell every change, so the branch is laid out every time.
  static bool Record(const GameObject& root, std::vector<std::uint64_t>& out);
};

// What a layout root keeps between frames: the words of its branch at the last rebuild that changed
// nothing (a settled layout), if the branch has been the same since.
struct LayoutMemo {
  std::vector<std::uint64_t> settled;
  bool valid = false;
  // Whether the controller leads its branch's layout (the first controller of a layout root), as of the
  // engine's hierarchy version `ledAt` (0: not asked yet).
  bool leads = false;
  std::uint64_t ledAt = 0;
};
