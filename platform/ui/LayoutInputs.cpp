#include "platform/ui/LayoutInputs.h"

#include <cstring>
#include <string_view>
#include <typeinfo>

#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"

namespace {

// What a component tells the layout. Known kinds are matched by their exact type: a class derived
// from one may answer its sizes from numbers of its own.
enum class Kind : std::uint8_t { Unseen, Other, Rect, Text, Image, Element, Group, Fitter, OwnSizes };

Kind Classify(const Component& c) {
  const std::type_info& type = typeid(c);
  if (type == typeid(RectTransform)) return Kind::Rect;
  if (type == typeid(Text)) return Kind::Text;
  if (type == typeid(Image)) return Kind::Image;
  if (type == typeid(LayoutElement)) return Kind::Element;
  if (type == typeid(HorizontalLayoutGroup) || type == typeid(VerticalLayoutGroup)) return Kind::Group;
  if (type == typeid(ContentSizeFitter)) return Kind::Fitter;
  if (c.As<const ILayoutElement>() || c.As<RectTransform>() || c.As<LayoutGroup>() || c.As<ContentSizeFitter>()) {
    return Kind::OwnSizes;
  }
  return Kind::Other;
}

Kind KindOf(const Component& c) {
  Kind& kind = component_kinds::PerType<Kind, Kind, Kind::Unseen>::At(c.typeNumber());
  if (kind == Kind::Unseen) kind = Classify(c);
  return kind;
}

class Words {
 public:
  explicit Words(std::vector<std::uint64_t>& out) : out_(out) { out_.clear(); }

  void Add(std::uint64_t word) { out_.push_back(word); }
  // Two floats to a word, by their bits: a value written differently (0 and -0) counts as a change.
  void Add(float a, float b) { Add(static_cast<std::uint64_t>(Bits(a)) << 32 | Bits(b)); }
  void Add(Vector2 v) { Add(v.x, v.y); }
  // A text as its length and its bytes, eight to a word: a copy and a compare cost less than a hash.
  void Add(std::string_view text) {
    Add(text.size());
    const size_t at = out_.size();
    out_.resize(at + (text.size() + 7) / 8, 0);
    if (!text.empty()) std::memcpy(out_.data() + at, text.data(), text.size());
  }
  size_t size() const { return out_.size(); }
  std::uint64_t& at(size_t index) { return out_[index]; }

 private:
  static std::uint32_t Bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }
  std::vector<std::uint64_t>& out_;
};

bool AddComponent(const Component& c, Kind kind, Words& words) {
  words.Add(static_cast<std::uint64_t>(c.typeNumber()) << 1 | (c.enabled() ? 1 : 0));
  switch (kind) {
    case Kind::Unseen:
    case Kind::OwnSizes:
      return false;
    case Kind::Other:
      return true;
    case Kind::Rect: {
      const auto& rt = static_cast<const RectTransform&>(c);
      words.Add(rt.anchorMin);
      words.Add(rt.anchorMax);
      words.Add(rt.pivot);
      words.Add(rt.anchoredPosition);
      words.Add(rt.sizeDelta);
      words.Add(rt.localScale.x, rt.localScale.y);
      return true;
    }
    case Kind::Text: {
      const auto& text = static_cast<const Text&>(c);
      words.Add(text.text);
      words.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(text.fontSize)) << 1 | (text.wrap ? 1 : 0));
      return true;
    }
    case Kind::Image: {
      const auto& image = static_cast<const Image&>(c);
      if (image.sprite) {
        words.Add(image.sprite->width, image.sprite->height);
      } else {
        words.Add(~std::uint64_t{0});
      }
      return true;
    }
    case Kind::Element: {
      const auto& e = static_cast<const LayoutElement&>(c);
      words.Add(e.minWidthValue, e.minHeightValue);
      words.Add(e.preferredWidthValue, e.preferredHeightValue);
      words.Add(e.flexibleWidthValue, e.flexibleHeightValue);
      words.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(e.priority)) << 1 | (e.ignoreLayout ? 1 : 0));
      return true;
    }
    case Kind::Group: {
      const auto& g = static_cast<const LayoutGroup&>(c);
      words.Add(g.padding.left, g.padding.right);
      words.Add(g.padding.top, g.padding.bottom);
      words.Add(g.spacing, 0);
      words.Add(static_cast<std::uint64_t>(g.childAlignment) << 4 | (g.childControlWidth ? 1 : 0) |
                (g.childControlHeight ? 2 : 0) | (g.childForceExpandWidth ? 4 : 0) |
                (g.childForceExpandHeight ? 8 : 0));
      return true;
    }
    case Kind::Fitter: {
      const auto& f = static_cast<const ContentSizeFitter&>(c);
      words.Add(static_cast<std::uint64_t>(f.horizontalFit) << 8 | static_cast<std::uint64_t>(f.verticalFit));
      return true;
    }
  }
  return false;
}

// An object's word says whether it is switched on or going away, how many components and children
// follow; the layout looks no further below a switched-off object.
bool AddObject(const GameObject& object, Words& words) {
  const size_t head = words.size();
  words.Add(0);
  std::uint64_t components = 0;
  bool known = true;
  if (object.activeSelf()) {
    object.VisitComponents<Component>([&](const Component* c) {
      ++components;
      known = known && AddComponent(*c, KindOf(*c), words);
    });
  }
  words.at(head) = (object.activeSelf() ? 1 : 0) | (object.destroyPending() ? 2 : 0) |
                   static_cast<std::uint64_t>(object.childCount()) << 2 | components << 34;
  if (!known || !object.activeSelf()) return known;
  for (size_t i = 0; i < object.childCount(); ++i) {
    if (!AddObject(*object.GetChild(i), words)) return false;
  }
  return true;
}

}  // namespace

bool LayoutInputs::Record(const GameObject& root, std::vector<std::uint64_t>& out) {
  Words words(out);
  words.Add(reinterpret_cast<std::uintptr_t>(&Text::measurer()));
  // The branch is laid in its parent's rectangle, which the objects above size; the root's rectangle
  // takes of it only the span between its anchors, so a root anchored at a point needs none of it.
  if (const auto* rt = root.GetComponent<RectTransform>()) {
    const RectTransform* parent = rt->parentRect();
    const Vector2 span = rt->anchorMax - rt->anchorMin;
    if (!parent) {
      const Rect canvas = Screen::canvasRect();
      words.Add(canvas.width, canvas.height);
    } else if (span.x != 0 || span.y != 0) {
      words.Add(Vector2::Scale(span, parent->rect().size()));
    } else {
      words.Add(0, 0);
    }
  }
  return AddObject(root, words);
}
