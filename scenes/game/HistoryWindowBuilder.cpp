#include "scenes/game/HistoryWindowBuilder.h"

#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/ScrollRect.h"
#include "scenes/ControlNames.h"
#include "scenes/game/GameParts.h"
#include "turn/HistoryController.h"

namespace gamescene {

using namespace kit;

namespace {

// A tall card under the counters, its title at the top and the list filling the rest; the text runs
// the list's width and grows down, the close control lies over the forward button below the card.
struct HistoryLayout {
  Place card = Place::Top(Frame::belowHud - 20, Frame::width, 1420);
  LabelShape title{Place::Top(-30, 900, 80), Looks::title};
  Place list = Place::Top(-130, 900, 1260);
  TextLook text{38, TextAnchor::UpperLeft};
  ButtonShape close{Frame::forward, Looks::primary};
};
constexpr HistoryLayout kHistory{};

}  // namespace

HistoryController* BuildHistoryWindow(GameObject* root) {
  const HistoryLayout& layout = kHistory;
  GameObject* window = WindowRoot(root, "HistoryWindow");
  Shade(window);
  FadeStates(window, Fades::window);
  Image* card = Panel(window, "Card", layout.card, Looks::card);
  GameObject* panel = card->gameObject();
  LocalLabel(panel, "Title", "history_title", layout.title);

  // The list: a clear picture that takes drags and wheel turns, its mask, and the text inside it.
  Image* list = Panel(panel, "List", layout.list, Color::clear());
  list->gameObject()->AddComponent<RectMask2D>();
  Text* text =
      Label(list->gameObject(), "Text", "", {Place::Top(0, layout.list.size.x, layout.list.size.y), layout.text});
  RectTransform* content = RectTransform::Ensure(text->gameObject());
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->sizeDelta = {0, layout.list.size.y};
  text->raycastTarget = false;
  auto* fitter = text->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto* scroll = list->gameObject()->AddComponent<ScrollRect>();
  scroll->content = content;
  scroll->horizontal = false;

  auto* history = window->AddComponent<HistoryController>();
  history->text = text;
  history->scroll = scroll;
  LabeledButton close = LocalButton(window, ControlName::CLOSE_HISTORY, "close", layout.close);
  const Ref<HistoryController> self(history);
  OnClick(close.button, [self] {
    if (self) self->Hide();
  });
  return history;
}

}  // namespace gamescene
