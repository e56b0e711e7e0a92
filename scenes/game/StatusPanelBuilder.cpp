#include "scenes/game/StatusPanelBuilder.h"

#include <algorithm>

#include "meta/QuestsController.h"
#include "meta/UIQuest.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "presentation/Activator.h"
#include "scenes/ControlNames.h"
#include "scenes/game/GameParts.h"
#include "story/state/DataManager.h"
#include "turn/DialogInvoke.h"
#include "turn/InfoController.h"
#include "turn/UIManager.h"

namespace gamescene {

using namespace kit;

namespace {

// The character file: the player's card with the cellmate's under it, and the close control over the
// forward button, which the file covers.
struct CharacterFileLayout {
  Place player = Place::Top(Frame::belowHud - 20, 940, 800);
  Place cellmate = Place::Top(Frame::belowHud - 850, 940, 560);
  ButtonShape close{Frame::forward, Looks::primary};
};
constexpr CharacterFileLayout kCharacterFile{};

// The quest list: a card of rows rebuilt from a hidden template row each time the list opens, the
// game service's two pages at its foot, the close control over the forward button.
struct QuestListLayout {
  Place card = Place::At(0, 140, Frame::width, 1300);
  LabelShape title{Place::Top(-30, 900, 80), Looks::title};
  Place rows = Place::Top(-130, 920, 1000);
  float rowGap = 12;
  Place row = Place::Top(-130, 920, 120);
  float rowHeight = 120;
  LabelShape quest{Place::Left(24, 0, 640, 110), {34, TextAnchor::MiddleLeft}};
  LabelShape prize{Place::Right(-110, 0, 120, 80), {38, TextAnchor::MiddleRight, Palette::accent}};
  Place prizeIcon = Place::Right(-24, 0, 70, 70);
  Place done = Place::Left(0, 0, 12, 120);  // a green edge on a completed quest
  ButtonShape achievements{Place::BottomLeft(40, 40, 430, 120), Looks::secondary};
  ButtonShape leaderboard{Place::BottomRight(-40, 40, 430, 120), Looks::secondary};
  ButtonShape close{Frame::forward, Looks::primary};
};
constexpr QuestListLayout kQuestList{};

// The status panel: rank and term with their bars on a card under the counters, the quest tab and the
// file's button at the card's foot, the forward button at the canvas's foot. The whole panel slides
// down from above the canvas and back up.
struct StatusPanelLayout {
  Place card = Place::Top(Frame::belowHud, Frame::width, 700);
  LabelShape rank{Place::TopLeft(40, -30, 620, 70), {44, TextAnchor::MiddleLeft}};
  ButtonShape history{Place::TopRight(-40, -6, 260, 100), Looks::secondary};
  Place rankBar = Place::Top(-110, 900, 40);
  Color rankFill = Palette::accent;
  LabelShape term{Place::Top(-180, 900, 70), {44, TextAnchor::MiddleLeft}};
  Place termBar = Place::Top(-260, 900, 40);
  Color termFill = Palette::cold;
  Place questTab = Place::BottomLeft(40, 40, 430, 130);
  ButtonShape questsOpen{Place::At(0, 0, 430, 130), Looks::secondary};
  ButtonShape characterFile{Place::BottomRight(-40, 40, 430, 130), Looks::secondary};
  // The shop, the belongings and the letter home, in a row above them.
  ButtonShape shop{Place::BottomLeft(40, 190, 280, 130), Looks::secondary};
  ButtonShape inventory{Place::Bottom(190, 280, 130), Looks::secondary};
  ButtonShape letter{Place::BottomRight(-40, 190, 280, 130), Looks::secondary};
  ButtonShape forward{Frame::forward, {Palette::accent, Palette::backdrop, 52}};
  float slideIn = 0.4f;  // seconds
  float slideOut = 0.3f;
  float slideHeight = 1920;  // how far above its place the panel hides: the whole canvas
};
constexpr StatusPanelLayout kStatusPanel{};

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

QuestsController* BuildQuestList(GameObject* parent) {
  const QuestListLayout& layout = kQuestList;
  GameObject* window = WindowRoot(parent, "QuestList");
  Shade(window);
  FadeStates(window, Fades::window);
  Image* card = Panel(window, "Card", layout.card, Looks::card);
  GameObject* panel = card->gameObject();
  LocalLabel(panel, "Title", "quests", layout.title);

  auto* quests = window->AddComponent<QuestsController>();
  GameObject* rows = Node(panel, "Rows", layout.rows);
  auto* stack = rows->AddComponent<VerticalLayoutGroup>();
  stack->spacing = layout.rowGap;
  stack->childControlWidth = stack->childControlHeight = true;
  stack->childForceExpandWidth = true;
  stack->childForceExpandHeight = false;
  quests->content = rows;

  // The row template stays off and outside the rows, which are rebuilt each time the list opens.
  Image* templateRow = Panel(panel, "QuestRow", layout.row, Palette::panelLight);
  GameObject* row = templateRow->gameObject();
  row->AddComponent<LayoutElement>()->preferredHeightValue = layout.rowHeight;
  auto* ui = row->AddComponent<UIQuest>();
  ui->description = Label(row, "QuestText", "", layout.quest);
  ui->prize = Label(row, "Prize", "", layout.prize);
  ui->prizeIcon = Panel(row, "PrizeIcon", layout.prizeIcon, Color::white());
  NoRaycast(ui->prizeIcon.get());
  Image* done = Panel(row, "Done", layout.done, Palette::good);
  NoRaycast(done);
  done->gameObject()->SetActive(false);
  ui->done = done->gameObject();
  row->SetActive(false);
  quests->nonProgressible = row;
  quests->money = IconSprite("money", Palette::good);
  quests->karma = IconSprite("karma", Palette::cold);

  LabeledButton achievements = LocalButton(panel, ControlName::ACHIEVEMENTS_OPEN, "achievements", layout.achievements);
  OnClick(achievements.button, [] { QuestsController::ShowAchievements(); });
  LabeledButton leaderboard = LocalButton(panel, ControlName::LEADERBOARD_OPEN, "leaderboard", layout.leaderboard);
  OnClick(leaderboard.button, [] { QuestsController::ShowLeaderboard(); });
  LabeledButton close = LocalButton(window, ControlName::CLOSE_QUESTS, "close", layout.close);
  auto* closer = close.button->gameObject()->AddComponent<DialogInvoke>();
  closer->target = window;
  OnClick(close.button, [closer] { closer->SetTargetActive(0); });
  return quests;
}

// "Hidden" above the canvas until the trigger "Enable" slides the panel down, "Shown" while it stands,
// "Disable" slides it back up; the bool "Disable" holds it away while a turn runs.
Animator* AddSlide(GameObject* holder, InfoController* info) {
  using namespace AnimatorState;
  const StatusPanelLayout& layout = kStatusPanel;
  auto* animator = holder->AddComponent<Animator>();
  animator->AddState(HIDDEN, 0, true);
  animator->AddState(ENABLE, layout.slideIn);
  animator->AddState(SHOWN, 0, true);
  animator->AddState(DISABLE, layout.slideOut);
  animator->SetDefaultState(HIDDEN);
  animator->AddBool(DISABLE);
  animator->AddTrigger(ENABLE);
  animator->AddTransition(ENABLE, SHOWN).WithExitTime(1);
  animator->AddTransition(ENABLE, DISABLE).If(DISABLE);
  animator->AddTransition(SHOWN, DISABLE).If(DISABLE);
  animator->AddTransition(DISABLE, HIDDEN).WithExitTime(1);
  animator->AddTransition(DISABLE, ENABLE).If(ENABLE).IfNot(DISABLE);
  animator->AddTransition(HIDDEN, ENABLE).If(ENABLE).IfNot(DISABLE);
  // Its controls take taps only while it stands still on the canvas, not while it slides.
  auto* group = holder->AddComponent<CanvasGroup>();
  const Ref<RectTransform> slide(RectTransform::Ensure(holder));
  const Ref<CanvasGroup> taps(group);
  const auto place = [slide, taps, height = layout.slideHeight](float shown, bool still) {
    if (slide) slide->anchoredPosition = {0, (1 - Smooth(shown)) * height};
    if (taps) taps->blocksRaycasts = still;
  };
  animator->OnStateUpdate(HIDDEN, [place](float) { place(0, false); });
  animator->OnStateUpdate(ENABLE, [place](float t) { place(t, false); });
  animator->OnStateUpdate(SHOWN, [place](float) { place(1, true); });
  animator->OnStateUpdate(DISABLE, [place](float t) { place(1 - t, false); });
  animator->OnStateEnter(ENABLE, [info] { info->Enabled(); });
  animator->AddEndEvent(ENABLE, [info] { info->Show(); });
  place(0, false);
  return animator;
}

}  // namespace

GameObject* BuildCharacterFile(GameObject* root) {
  const CharacterFileLayout& layout = kCharacterFile;
  GameObject* window = WindowRoot(root, "FileWindow");
  Shade(window);
  auto* manager = window->AddComponent<UIManager>();
  manager->my = ProfileCard(window, "PlayerCard", layout.player, false);
  manager->cm = ProfileCard(window, "CellmateCard", layout.cellmate, true);
  LabeledButton close = LocalButton(window, ControlName::CLOSE_FILE, "close", layout.close);
  const Ref<GameObject> self(window);
  OnClick(close.button, [self] {
    if (self) self->SetActive(false);
  });
  return window;
}

StatusParts BuildStatusPanel(GameObject* root, GameObject* characterFile) {
  const StatusPanelLayout& layout = kStatusPanel;
  StatusParts parts;
  GameObject* holder = Fill(root, "InfoPanel");
  parts.info = holder->AddComponent<InfoController>();
  InfoController* info = parts.info;

  Image* card = Panel(holder, "StatusCard", layout.card);
  GameObject* status = card->gameObject();
  info->rankText = Label(status, "Rank", "", layout.rank);
  info->rankSlider = ValueBar(status, "RankBar", layout.rankBar, layout.rankFill);
  parts.history = LocalButton(status, ControlName::HISTORY_OPEN, "history", layout.history).button;
  info->termText = Label(status, "Term", "", layout.term);
  info->termSlider = ValueBar(status, "TermBar", layout.termBar, layout.termFill);

  // The quest tab comes on after a sentence's first event; a game restored later in a sentence has it.
  GameObject* folder = Node(status, "QuestFolder", layout.questTab);
  parts.questFolder = folder->AddComponent<Activator>();
  LabeledButton openQuests = LocalButton(folder, ControlName::QUESTS_OPEN, "quests", layout.questsOpen);
  QuestsController* quests = BuildQuestList(holder);  // raised above the forward button below
  auto* opener = openQuests.button->gameObject()->AddComponent<DialogInvoke>();
  opener->target = quests->gameObject();
  OnClick(openQuests.button, [opener] { opener->SetTargetActive(1); });
  folder->SetActive(!DataManager::IsEndless() && DataManager::state().step >= 1);

  LabeledButton file = LocalButton(status, ControlName::CHARACTER_FILE, "cellmate", layout.characterFile);
  const Ref<GameObject> fileWindow(characterFile);
  OnClick(file.button, [fileWindow] {
    if (!fileWindow) return;
    fileWindow->SetActive(true);
    if (auto* manager = fileWindow->GetComponent<UIManager>()) manager->SetUpFile();
  });

  parts.shop = LocalButton(status, ControlName::SHOP_OPEN, "shop", layout.shop).button;
  parts.inventory = LocalButton(status, ControlName::INVENTORY_OPEN, "inventory", layout.inventory).button;
  parts.letter = LocalButton(status, ControlName::LETTER_OPEN, "letter", layout.letter).button;

  LabeledButton forward = LocalButton(holder, ControlName::FORWARD, "continue", layout.forward);
  FadeStates(forward.button->gameObject(), Fades::button);
  forward.button->interactable = false;  // until the panel has come in
  parts.forward = forward.button;
  quests->gameObject()->SetAsLastSibling();

  AddSlide(holder, info);
  return parts;
}

}  // namespace gamescene
