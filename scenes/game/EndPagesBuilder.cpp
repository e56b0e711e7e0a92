/*
 * Builds the two pages that close a run, both from PageRoot, Summary and one shared layout table.
 * Each builder takes an inactive window, adds the page component and the fade, then stores empty
 * labels in the component's fields to be filled later. The pages differ in having a status or a
 * score line and in where the button leads.
 */
#include "scenes/game/EndPagesBuilder.h"

#include "scenes/ControlNames.h"
#include "scenes/Scenes.h"
#include "scenes/game/GameParts.h"
#include "startup/SceneSwitch.h"
#include "turn/FinalEndlessPage.h"
#include "turn/FinalPageController.h"

namespace gamescene {

using namespace kit;

namespace {

// A whole page over the scene: the title, the character's name, how the sentence ended (or the
// endless score under the summary), the summary on a card, the way on at the foot.
struct EndPagesLayout {
  LabelShape title{Place::Top(-180, Frame::width, 100), {60, TextAnchor::MiddleCenter, Palette::accent}};
  LabelShape name{Place::Top(-300, Frame::width, 90), {54}};
  LabelShape status{Place::Top(-400, Frame::width, 80), {46, TextAnchor::MiddleCenter, Palette::cold}};
  Place summary = Place::Top(-520, Frame::width, 1000);
  // Ends 420 + 700 = 1120 below the top, which leaves 40 before the score at 1160; the other
  // page's height of 1000 would run under the score.
  Place endlessSummary = Place::Top(-420, Frame::width, 700);  // no status line; the score below it
  LabelShape score{Place::Top(-1160, Frame::width, 140), {72, TextAnchor::MiddleCenter, Palette::accent}};
  TextLook info{40, TextAnchor::UpperLeft};
  float infoMargin = 40;
  ButtonShape leave = Frame::Foot(120);
};
constexpr EndPagesLayout kEndPages{};

// The page's holder, its own backdrop and its fade.
GameObject* PageRoot(GameObject* root, const char* name) {
  GameObject* window = WindowRoot(root, name);
  NoRaycast(Backdrop(window, "Page", Palette::backdrop));
  return window;
}

// Both pages get the same card and text look; only the place differs. The returned label is empty
// and fills the card inside a margin of 40.
Text* Summary(GameObject* window, const Place& place) {
  const EndPagesLayout& layout = kEndPages;
  Image* card = Panel(window, "Summary", place);
  NoRaycast(card);
  return FillLabel(card->gameObject(), "Info", "", layout.info.fontSize, layout.info.alignment, layout.infoMargin,
                   layout.info.color);
}

}  // namespace

FinalPageController* BuildFinalPage(GameObject* root) {
  const EndPagesLayout& layout = kEndPages;
  GameObject* window = PageRoot(root, "FinalPage");
  auto* page = window->AddComponent<FinalPageController>();
  FadeStates(window, Fades::window);
  LocalLabel(window, "Title", "final_title", layout.title);
  page->name = Label(window, "Name", "", layout.name);
  page->status = Label(window, "Status", "", layout.status);
  page->info = Summary(window, layout.summary);
  LabeledButton again = LocalButton(window, ControlName::NEW_LIFE, "new_life", layout.leave);
  // What follows is left to the page's NewLife, while the endless page's button changes the scene
  // directly.
  OnClick(again.button, [page] { page->NewLife(); });
  return page;
}

FinalEndlessPage* BuildFinalEndlessPage(GameObject* root) {
  const EndPagesLayout& layout = kEndPages;
  GameObject* window = PageRoot(root, "FinalEndlessPage");
  auto* page = window->AddComponent<FinalEndlessPage>();
  FadeStates(window, Fades::window);
  LocalLabel(window, "Title", "endless_final_title", layout.title);
  page->Name = Label(window, "Name", "", layout.name);
  page->info = Summary(window, layout.endlessSummary);
  page->score = Label(window, "Score", "", layout.score);
  LabeledButton leave = LocalButton(window, ControlName::ENDLESS_NEW_LIFE, "new_life", layout.leave);
  // The index must be the one RegisterScenes gave the menu, so both sides cast the same SceneIndex
  // value.
  OnClick(leave.button, [] { SceneSwitch::SwitchToScene(static_cast<int>(SceneIndex::Menu)); });
  return page;
}

}  // namespace gamescene
