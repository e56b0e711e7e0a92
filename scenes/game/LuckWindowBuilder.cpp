#include "scenes/game/LuckWindowBuilder.h"

#include <string>
#include <type_traits>

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "presentation/AnimationAction.h"
#include "scenes/ControlNames.h"
#include "scenes/game/GameParts.h"
#include "scenes/game/PurchasePanelBuilder.h"
#include "turn/IncrLuckController.h"
#include "turn/IncrLuckWithStats.h"

namespace gamescene {

using namespace kit;

namespace {

// A card with its title and the warning of a deadly event at the top; for a figure's variant, the
// figure and the chance as star bars under them; the price; pay and decline at the card's foot.
struct LuckWindowLayout {
  float cardHeight = 820;
  float statsCardHeight = 1180;  // with the two star rows
  LabelShape title{Place::Top(-30, 900, 90), {54, TextAnchor::MiddleCenter, Palette::accent}};
  Place danger = Place::Top(-130, 900, 100);
  LabelShape dangerText{Place::At(0, 0, 880, 90), {38}};
  float firstRow = -250;  // the top of the star rows, or of the price without them
  float starRowStep = 120;
  float afterStars = 160;  // from the last star row to the price
  Place starLabel = Place::TopLeft(40, 0, 360, 90);
  TextLook starLabelLook{42, TextAnchor::MiddleLeft};
  Place starBar = Place::TopRight(-40, -5, 480, 80);  // `y` below the row's top
  Vector2 price{400, 120};
  Place karmaIcon = Place::Left(30, 0, 70, 70);
  LabelShape cost{Place::Right(-30, 0, 260, 100), {54, TextAnchor::MiddleRight, Palette::cold}};
  ButtonShape pay{Place::BottomLeft(40, 50, 430, 150), Looks::primary};
  ButtonShape decline{Place::BottomRight(-40, 50, 430, 150), Looks::secondary};
};
constexpr LuckWindowLayout kLuckWindow{};

template <class Luck>
Luck* BuildLuck(GameObject* root, const std::string& name, const PurchaseParts& purchase) {
  constexpr bool withStats = std::is_same_v<Luck, IncrLuckWithStats>;
  const LuckWindowLayout& layout = kLuckWindow;
  GameObject* window = WindowRoot(root, name);
  Shade(window);
  auto* luck = window->AddComponent<Luck>();
  Image* card =
      Panel(window, "Card", Place::At(0, 0, Frame::width, withStats ? layout.statsCardHeight : layout.cardHeight),
            Looks::card);
  GameObject* panel = card->gameObject();
  LocalLabel(panel, "Title", "luck_title", layout.title);

  Image* danger = Panel(panel, "DeadDanger", layout.danger, Palette::bad);
  NoRaycast(danger);
  LocalLabel(danger->gameObject(), "Text", "danger_warning", layout.dangerText);
  danger->gameObject()->SetActive(false);
  luck->deadDanger = danger->gameObject();

  float y = layout.firstRow;
  if constexpr (withStats) {
    luck->statLabel = Label(panel, "StatLabel", "", {layout.starLabel.ShiftedY(y), layout.starLabelLook});
    luck->stat = StarBar(panel, "StatBar", layout.starBar.ShiftedY(y));
    y -= layout.starRowStep;
    LocalLabel(panel, "ChanceLabel", "chance", {layout.starLabel.ShiftedY(y), layout.starLabelLook});
    luck->chance = StarBar(panel, "ChanceBar", layout.starBar.ShiftedY(y), Palette::good);
    y -= layout.afterStars;
  }
  Image* price = Panel(panel, "Price", Place::Top(y, layout.price.x, layout.price.y), Palette::panelLight);
  NoRaycast(price);
  Image* karmaIcon = Panel(price->gameObject(), "KarmaIcon", layout.karmaIcon, Color::white());
  karmaIcon->sprite = IconSprite("karma", Palette::cold);
  NoRaycast(karmaIcon);
  luck->cost = Label(price->gameObject(), "Cost", "", layout.cost);
  ReadAs(luck->cost.get(), "read_karma_price");

  LabeledButton pay = LocalButton(panel, ControlName::LUCK_PAY, "luck_use_karma", layout.pay);
  LabeledButton decline = LocalButton(panel, ControlName::LUCK_DECLINE, "luck_decline", layout.decline);
  luck->incr = pay.button;
  luck->leave = decline.button;
  OnClick(pay.button, [luck] { luck->IncreaseChance(); });
  OnClick(decline.button, [luck] { luck->Discard(); });
  pay.button->gameObject()->SetActive(false);
  decline.button->gameObject()->SetActive(false);
  luck->IAP = purchase.panel;
  luck->IAPFolder = purchase.folder;

  // In by "Enable", after which the buttons come; the window's trigger takes it out while the answer is
  // on its way, and the answer closes it.
  Animator* animator = FadeStates(window, Fades::window);
  animator->AddTrigger(IncrLuckController::HIDE_TRIGGER);
  animator->AddAnyStateTransition(AnimatorState::DISABLE).If(IncrLuckController::HIDE_TRIGGER);
  animator->OnStateEnter(AnimatorState::ENABLE, [luck] { luck->HideButtons(); });
  animator->AddEndEvent(AnimatorState::ENABLE, [luck] { luck->InvokeButtons(); });
  luck->anim = animator;
  // Action 0 runs as the window closes: a purchase panel opened from it goes with it.
  auto* actions = window->AddComponent<Ostrel::AnimationAction>();
  const Ref<GameObject> iap(purchase.panel);
  actions->actions.emplace_back([iap] {
    if (iap) iap->SetActive(false);
  });
  return luck;
}

}  // namespace

IncrLuckController* BuildLuckWindow(GameObject* root, const PurchaseParts& purchase) {
  return BuildLuck<IncrLuckController>(root, "LuckWindow", purchase);
}

IncrLuckWithStats* BuildLuckStatsWindow(GameObject* root, const PurchaseParts& purchase) {
  return BuildLuck<IncrLuckWithStats>(root, "LuckStatsWindow", purchase);
}

}  // namespace gamescene
