/*
 * Measures children upwards and places them downwards, one axis at a time. Total combines the
 * children's sizes into the group's own; a child may itself be a group, so measuring recurses.
 * SetLayoutAlong reads the group's current rectangle and writes anchors, size and position into
 * the children, so the group's own size on that axis must be settled first. LayoutNow and
 * LateUpdate both hand over to LayoutRebuilder.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/ui/ContentSizeFitter.h"

namespace {

// Puts the child's edge `pos` units in from the parent's left (axis 0) or top (axis 1) edge, with
// the given size along that axis.
void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
  const float edgeAnchor = axis == 0 ? 0.0f : 1.0f;
  child->anchorMin[axis] = edgeAnchor;
  child->anchorMax[axis] = edgeAnchor;
  child->sizeDelta[axis] = size;
  const float scale = axis == 0 ? child->localScale.x : child->localScale.y;
  // Turns an edge distance into a pivot position. With pos 10, size 100, scale 1 and pivot 0.5 the
  // result is 60 across, or -60 down, because y points up from the top anchor.
  child->anchoredPosition[axis] =
      axis == 0 ? pos + size * scale * child->pivot.x : -pos - size * scale * (1 - child->pivot.y);
}

float AlignmentAlong(TextAnchor anchor, int axis) {
  return axis == 0 ? AnchorFractionX(anchor) : AnchorFractionDown(anchor);
}

}  // namespace

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  const GameObject* go = gameObject();
  if (!go) return out;
  for (size_t i = 0; i < go->childCount(); ++i) {
    GameObject* child = go->GetChild(i);
    if (!child->activeSelf() || child->destroyPending()) continue;
    RectTransform* rt = child->GetComponent<RectTransform>();
    if (rt && !LayoutUtility::IgnoresLayout(rt)) out.push_back(rt);
  }
  return out;
}

float LayoutGroup::ChildSize(const RectTransform* child, int axis, bool preferred) const {
  // An uncontrolled child answers its current size for both minimum and preferred.
  if (!Controls(axis)) return child->rect().size()[axis];
  return preferred ? LayoutUtility::GetPreferredSize(child, axis) : LayoutUtility::GetMinSize(child, axis);
}

float LayoutGroup::Total(int axis, bool preferred) const {
  const auto children = LayoutChildren();
  const float pad = axis == 0 ? padding.horizontal() : padding.vertical();
  const int main = vertical_ ? 1 : 0;
  float total = 0;
  for (const RectTransform* child : children) {
    const float size = ChildSize(child, axis, preferred);
    // Sizes add up along the row, while across it the largest child decides.
    total = axis == main ? total + size : std::max(total, size);
  }
  if (axis == main && children.size() > 1) total += spacing * static_cast<float>(children.size() - 1);
  return total + pad;
}

void LayoutGroup::SetLayoutAlong(int axis) {
  RectTransform* own = GetComponent<RectTransform>();
  if (!own) return;
  const auto children = LayoutChildren();
  // Also protects the unsigned n - 1 further down, which would wrap for an empty list.
  if (children.empty()) return;
  const float padStart = axis == 0 ? padding.left : padding.top;
  const float inner = own->rect().size()[axis] - (axis == 0 ? padding.horizontal() : padding.vertical());
  const float alignment = AlignmentAlong(childAlignment, axis);
  const bool controls = Controls(axis);

  if (axis != (vertical_ ? 1 : 0)) {
    // Across the row: each child on its own, aligned inside the padding.
    for (RectTransform* child : children) {
      float size = child->rect().size()[axis];
      if (controls) {
        const float min = LayoutUtility::GetMinSize(child, axis);
        const float preferred = LayoutUtility::GetPreferredSize(child, axis);
        const bool flexible = Expands(axis) || LayoutUtility::GetFlexibleSize(child, axis) > 0;
        // A flexible child fills the inner space but never goes below its minimum; others stop at
        // their preferred size. With inner 100, minimum 20 and preferred 60, the size is 100 or
        // 60.
        size = flexible ? std::max(inner, min) : std::clamp(inner, min, std::max(min, preferred));
      }
      SetChildAlongAxis(child, axis, padStart + (inner - size) * alignment, size);
    }
    return;
  }

  // Along the row: sizes between min and preferred when short of room, spare room to the flexible.
  const size_t n = children.size();
  std::vector<float> mins(n), prefs(n), flex(n), slots(n);
  float minSum = 0, prefSum = 0, flexSum = 0;
  for (size_t i = 0; i < n; ++i) {
    mins[i] = ChildSize(children[i], axis, false);
    prefs[i] = std::max(mins[i], ChildSize(children[i], axis, true));
    float f = controls ? LayoutUtility::GetFlexibleSize(children[i], axis) : 0;
    // Force-expand gives each child a weight of at least 1, even one whose size is not controlled.
    if (Expands(axis)) f = std::max(f, 1.0f);
    flex[i] = f;
    minSum += mins[i];
    prefSum += prefs[i];
    flexSum += f;
  }
  const float available = inner - spacing * static_cast<float>(n - 1);
  float used = 0;
  for (size_t i = 0; i < n; ++i) {
    if (controls && available < prefSum) {
      // Every child gives up the same fraction of its range. Minimums 20 and 20, preferred 60 and
      // 100, available 100: t is 60 / 120 = 0.5, so the slots are 40 and 60. Below the minimum sum
      // t stays 0 and the row overflows; equal sums would divide by zero.
      const float t = prefSum > minSum ? std::clamp((available - minSum) / (prefSum - minSum), 0.0f, 1.0f) : 0.0f;
      slots[i] = mins[i] + (prefs[i] - mins[i]) * t;
    } else {
      slots[i] = prefs[i];
      // Spare room goes out by weight: 40 spare units with weights 1 and 3 add 10 and 30.
      if (available > prefSum && flexSum > 0) slots[i] += (available - prefSum) * flex[i] / flexSum;
    }
    used += slots[i];
  }
  used += spacing * static_cast<float>(n - 1);
  // Alignment moves the row as a whole, and has no effect once the slots fill the inner space.
  float pos = padStart + (inner - used) * alignment;
  for (size_t i = 0; i < n; ++i) {
    RectTransform* child = children[i];
    if (controls) {
      SetChildAlongAxis(child, axis, pos, slots[i]);
    } else {
      // The child keeps its size and sits in its slot by the alignment.
      const float size = child->rect().size()[axis];
      SetChildAlongAxis(child, axis, pos + (slots[i] - size) * alignment, size);
    }
    // Advances by the slot, not the child's size, so a smaller child keeps its share of room.
    pos += slots[i] + spacing;
  }
}

void LayoutGroup::LayoutNow() {
  if (RectTransform* own = GetComponent<RectTransform>()) LayoutRebuilder::ForceRebuildLayoutImmediate(own);
}

void LayoutGroup::LateUpdate() { LayoutRebuilder::RunIfRoot(this, layoutMemo_); }
