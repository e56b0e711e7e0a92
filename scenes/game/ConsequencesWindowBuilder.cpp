#include "scenes/game/ConsequencesWindowBuilder.h"

#include "ostrel/ChildContentFitter.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/ui/ContentSizeFitter.h"
#include "scenes/ControlNames.h"
#include "scenes/game/GameParts.h"
#include "startup/LocalizationText.h"
#include "turn/ConsequensesWindowController.h"

namespace gamescene {

using namespace kit;

namespace {

// A tall panel under the counters with its title and the outcome's text; the continue control a
// little higher than the windows' foot, clear of the panel's end.
struct ConsequencesWindowLayout {
  Place panel = Place::Top(Frame::belowHud, Frame::width, 1300);
  LabelShape title{Place::Top(-30, 900, 80), {48, TextAnchor::MiddleCenter, Palette::accent}};
  LabelShape text{Place::Top(-130, 900, 100), {Frame::storyFont, TextAnchor::UpperLeft, Color::clear()}};
  float textTop = 130;  // the card's edge around its text
  float textBottom = 60;
  float leastHeight = 420;
  float symbolsPerSecond = 60;
  ButtonShape next = Frame::Foot(150);
};
constexpr ConsequencesWindowLayout kConsequencesWindow{};

}  // namespace

ConsequensesWindowController* BuildConsequencesWindow(GameObject* root) {
  const ConsequencesWindowLayout& layout = kConsequencesWindow;
  GameObject* window = WindowRoot(root, "ConsequencesWindow");
  auto* conse = window->AddComponent<ConsequensesWindowController>();
  Image* textPanel = Panel(window, "TextPanel", layout.panel);
  NoRaycast(textPanel);
  LocalLabel(textPanel->gameObject(), "Title", "consequences_title", layout.title);
  Text* text = Label(textPanel->gameObject(), "Text", "", layout.text);
  text->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto* fit = textPanel->gameObject()->AddComponent<Ostrel::ChildContentFitter>();
  fit->target = text->rectTransform();
  fit->Vertical = Ostrel::FitMode::WithOffsets;
  fit->top = layout.textTop;
  fit->bottom = layout.textBottom;
  fit->minHeight = layout.leastHeight;
  conse->text = text;
  conse->lText = text->gameObject()->AddComponent<LocalizationText>();
  conse->SymbolsPerSecond = layout.symbolsPerSecond;
  conse->textFadingSpeed = Typing::textFade;
  conse->textColor = Typing::text;
  conse->billetEnable = {"billetEnable", Typing::billetEnable};

  LabeledButton next = LocalButton(window, ControlName::CONSEQUENCES_CONTINUE, "continue", layout.next);
  FadeStates(next.button->gameObject(), Fades::button);
  OnClick(next.button, [conse] { conse->HideAnim(); });
  next.button->gameObject()->SetActive(false);
  conse->button = next.button->gameObject();

  // The window closes at the end of its closing animation: off first, so nothing of it stays reachable
  // while the turn goes on.
  Animator* animator = FadeStates(window, Fades::window);
  animator->AddEndEvent(AnimatorState::DISABLE, [conse] {
    conse->gameObject()->SetActive(false);
    conse->Hide();
  });
  return conse;
}

}  // namespace gamescene
