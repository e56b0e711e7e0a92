#include "scenes/GameScene.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "meta/QuestsController.h"
#include "meta/UIQuest.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Notification.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "presentation/Activator.h"
#include "presentation/AnimationAction.h"
#include "presentation/CalendarParts.h"
#include "presentation/FolderSwitch.h"
#include "presentation/SoundController.h"
#include "scenes/GameWidgets.h"
#include "scenes/SceneKit.h"
#include "startup/BGSwitch.h"
#include "startup/LocalizationManager.h"
#include "startup/LocalizationText.h"
#include "startup/SceneSwitch.h"
#include "story/state/DataManager.h"
#include "turn/ConsequensesWindowController.h"
#include "turn/CounterController.h"
#include "turn/DialogButton.h"
#include "turn/DialogInvoke.h"
#include "turn/DialogWindowController.h"
#include "turn/FinalEndlessPage.h"
#include "turn/FinalPageController.h"
#include "turn/GameManager.h"
#include "turn/IncrLuckController.h"
#include "turn/IncrLuckWithStats.h"
#include "turn/InfoController.h"
#include "turn/Profile.h"
#include "turn/ResultItem.h"
#include "turn/ResultWindowController.h"
#include "turn/UIManager.h"

using namespace kit;

namespace {

// ---- tuned values of the game scene ----
struct Tuning {
  // Animation state lengths, seconds.
  static constexpr float panelIn = 0.4f;  // the status panel sliding in
  static constexpr float panelOut = 0.3f;
  static constexpr FadeLengths window{0.35f, 0.3f};
  static constexpr FadeLengths button{0.2f, 0.15f};
  static constexpr FadeLengths row{0.3f, 0.25f};
  // Shorter than the results window's 0.5 s between two sub-windows, so one is gone before the next.
  static constexpr FadeLengths subWindow{0.3f, 0.3f};
  static constexpr float billetEnable = 0.3f;  // the text panel settles before typing starts
  static constexpr float btnEnable = 0.15f;    // between two variant buttons coming in
  // Typing and fading of the story texts.
  static constexpr float dialogSymbolsPerSecond = 60;
  static constexpr float consequencesSymbolsPerSecond = 60;
  static constexpr float textFade = 0.3f;  // shorter than the windows' closing
  static constexpr float backgroundFade = 0.6f;
  static constexpr Color backgroundTint{0.8f, 0.8f, 0.8f, 1};  // keeps the texts readable over pictures
  static constexpr Color typedText = Palette::text;
  static constexpr Color card{0.15f, 0.155f, 0.17f, 1};  // panels over other panels are opaque
  static constexpr Color extraTermColor = Palette::bad;  // a longer sentence
  static constexpr Color minusTermColor = Palette::good;
  static constexpr int menuScene = 1;
  static constexpr const char* theme = "game_theme";
  static constexpr const char* choiceSound = "variant_chosen";
};

// ---- layout on the 1080 x 1920 canvas ----
struct Layout {
  static constexpr float width = 980;        // panels leave 50 at each side
  static constexpr float hudHeight = 130;    // the counters' strip at the top
  static constexpr float belowHud = -150;    // where panels under the strip begin
  static constexpr float panelSlide = 1920;  // the status panel hides above the canvas
  // Status panel.
  static constexpr float statusHeight = 560;
  static constexpr Vector2 forward{640, 170};
  static constexpr float forwardBottom = 150;
  // Variant window.
  static constexpr float storyTextHeight = 760;
  static constexpr float variantsBottom = 60;
  static constexpr float variantGap = 22;
  static constexpr float variantMinHeight = 130;
  static constexpr float variantIcon = 80;
  static constexpr int variantFont = 38;
  static constexpr int variantSlots = 5;
  static constexpr int lockedSlots = 3;
  // Results.
  static constexpr float resultsHeight = 1480;
  static constexpr float rowHeight = 92;
  static constexpr float descriptionRowHeight = 200;
  static constexpr float rowGap = 8;
  static constexpr Vector2 card{900, 980};
  static constexpr Vector2 cardIcon{340, 340};
  // Controls at the bottom of a window.
  static constexpr Vector2 bottomButton{640, 160};
  static constexpr float bottomButtonY = 90;
  static constexpr int storyFont = 42;
};

void NoRaycast(Image* image) { image->raycastTarget = false; }

// A full-canvas holder for a window, off until the window opens itself.
GameObject* WindowRoot(GameObject* parent, const std::string& name) {
  GameObject* window = Fill(parent, name);
  window->SetActive(false);
  return window;
}

// A dark full-canvas layer that takes every tap meant for what lies below.
void Shade(GameObject* parent) { Backdrop(parent, "Shade", Palette::shade); }

LabeledButton BottomButton(GameObject* parent, const std::string& name, const std::string& key,
                           float y = Layout::bottomButtonY) {
  LabeledButton made = MakeButton(parent, name, "", Place::Bottom(y, Layout::bottomButton.x, Layout::bottomButton.y));
  made.label->gameObject()->AddComponent<LocalizationText>()->key = key;
  return made;
}

LabeledButton LocalButton(GameObject* parent, const std::string& name, const std::string& key, const Place& place,
                          Color color = Palette::accent, Color textColor = Palette::backdrop, int fontSize = 40) {
  LabeledButton made = MakeButton(parent, name, "", place, color, textColor, fontSize);
  made.label->gameObject()->AddComponent<LocalizationText>()->key = key;
  return made;
}

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// ---- background ----
BGSwitch* BuildBackground(GameObject* root) {
  NoRaycast(Backdrop(root, "Backdrop"));
  GameObject* holder = Fill(root, "Background");
  auto* background = holder->AddComponent<BGSwitch>();
  Image* picture = Fill(holder, "Picture")->AddComponent<Image>();
  picture->color = Tuning::backgroundTint;
  NoRaycast(picture);
  Image* fade = Fill(holder, "Fade")->AddComponent<Image>();
  fade->color = Color{1, 1, 1, 0};
  NoRaycast(fade);
  background->BG = picture;
  background->fade = fade;
  background->fadeTime = Tuning::backgroundFade;
  return background;
}

// ---- the character file: both cards ----
GameObject* BuildCharacterFile(GameObject* root) {
  GameObject* window = WindowRoot(root, "FileWindow");
  Shade(window);
  auto* manager = window->AddComponent<UIManager>();
  manager->my = ProfileCard(window, "PlayerCard", Place::Top(Layout::belowHud - 20, 940, 800), false);
  manager->cm = ProfileCard(window, "CellmateCard", Place::Top(Layout::belowHud - 850, 940, 560), true);
  // Over the forward button, which the file covers.
  LabeledButton close = LocalButton(window, "CloseFile", "close",
                                    Place::Bottom(Layout::forwardBottom, Layout::forward.x, Layout::forward.y));
  const Ref<GameObject> self(window);
  OnClick(close.button, [self] {
    if (self) self->SetActive(false);
  });
  return window;
}

// ---- the quest list ----
QuestsController* BuildQuestList(GameObject* parent) {
  GameObject* window = WindowRoot(parent, "QuestList");
  Shade(window);
  FadeStates(window, Tuning::window);
  Image* card = Panel(window, "Card", Place::At(0, 140, Layout::width, 1300), Tuning::card);
  GameObject* panel = card->gameObject();
  LocalLabel(panel, "Title", "quests", Place::Top(-30, 900, 80), 50, TextAnchor::MiddleCenter, Palette::accent);

  auto* quests = window->AddComponent<QuestsController>();
  GameObject* rows = Node(panel, "Rows", Place::Top(-130, 920, 1000));
  auto* layout = rows->AddComponent<VerticalLayoutGroup>();
  layout->spacing = 12;
  layout->childControlWidth = layout->childControlHeight = true;
  layout->childForceExpandWidth = true;
  layout->childForceExpandHeight = false;
  quests->content = rows;

  // The row template stays off and outside the rows, which are rebuilt each time the list opens.
  Image* templateRow = Panel(panel, "QuestRow", Place::Top(-130, 920, 120), Palette::panelLight);
  GameObject* row = templateRow->gameObject();
  row->AddComponent<LayoutElement>()->preferredHeightValue = 120;
  auto* ui = row->AddComponent<UIQuest>();
  ui->description =
      Label(row, "QuestText", "", {{0, 0.5f}, {24, 0}, {640, 110}, {0, 0.5f}}, 34, TextAnchor::MiddleLeft);
  ui->prize = Label(row, "Prize", "", {{1, 0.5f}, {-110, 0}, {120, 80}, {1, 0.5f}}, 38, TextAnchor::MiddleRight,
                    Palette::accent);
  ui->prizeIcon = Panel(row, "PrizeIcon", {{1, 0.5f}, {-24, 0}, {70, 70}, {1, 0.5f}}, Color::white());
  NoRaycast(ui->prizeIcon.get());
  Image* done = Panel(row, "Done", {{0, 0.5f}, {0, 0}, {12, 120}, {0, 0.5f}}, Palette::good);
  NoRaycast(done);
  done->gameObject()->SetActive(false);
  ui->done = done->gameObject();
  row->SetActive(false);
  quests->nonProgressible = row;
  quests->money = IconSprite("money", Palette::good);
  quests->karma = IconSprite("karma", Palette::cold);

  LabeledButton achievements = LocalButton(panel, "AchievementsOpen", "achievements",
                                           {{0, 0}, {40, 40}, {430, 120}, {0, 0}}, Palette::panelLight, Palette::text);
  OnClick(achievements.button, [] { QuestsController::ShowAchievements(); });
  LabeledButton leaderboard = LocalButton(panel, "LeaderboardOpen", "leaderboard",
                                          {{1, 0}, {-40, 40}, {430, 120}, {1, 0}}, Palette::panelLight, Palette::text);
  OnClick(leaderboard.button, [] { QuestsController::ShowLeaderboard(); });
  LabeledButton close = LocalButton(window, "CloseQuests", "close",
                                    Place::Bottom(Layout::forwardBottom, Layout::forward.x, Layout::forward.y));
  auto* closer = close.button->gameObject()->AddComponent<DialogInvoke>();
  closer->target = window;
  OnClick(close.button, [closer] { closer->SetTargetActive(0); });
  return quests;
}

// ---- the status panel ----
struct StatusParts {
  InfoController* info = nullptr;
  Button* forward = nullptr;
  Activator* questFolder = nullptr;
};

StatusParts BuildStatusPanel(GameObject* root, GameObject* characterFile) {
  StatusParts parts;
  GameObject* holder = Fill(root, "InfoPanel");
  parts.info = holder->AddComponent<InfoController>();
  InfoController* info = parts.info;

  Image* card = Panel(holder, "StatusCard", Place::Top(Layout::belowHud, Layout::width, Layout::statusHeight));
  GameObject* status = card->gameObject();
  info->rankText = Label(status, "Rank", "", Place::Top(-30, 900, 70), 44, TextAnchor::MiddleLeft);
  info->rankSlider = ValueBar(status, "RankBar", Place::Top(-110, 900, 40), Palette::accent);
  info->termText = Label(status, "Term", "", Place::Top(-180, 900, 70), 44, TextAnchor::MiddleLeft);
  info->termSlider = ValueBar(status, "TermBar", Place::Top(-260, 900, 40), Palette::cold);

  // The quest tab comes on after a sentence's first event; a game restored later in a sentence has it.
  GameObject* folder = Node(status, "QuestFolder", {{0, 0}, {40, 40}, {430, 130}, {0, 0}});
  parts.questFolder = folder->AddComponent<Activator>();
  LabeledButton openQuests =
      LocalButton(folder, "QuestsOpen", "quests", Place::At(0, 0, 430, 130), Palette::panelLight, Palette::text);
  QuestsController* quests = BuildQuestList(holder);  // raised above the forward button below
  auto* opener = openQuests.button->gameObject()->AddComponent<DialogInvoke>();
  opener->target = quests->gameObject();
  OnClick(openQuests.button, [opener] { opener->SetTargetActive(1); });
  folder->SetActive(!DataManager::IsEndless() && DataManager::state.step >= 1);

  LabeledButton file = LocalButton(status, "CharacterFile", "cellmate", {{1, 0}, {-40, 40}, {430, 130}, {1, 0}},
                                   Palette::panelLight, Palette::text);
  const Ref<GameObject> fileWindow(characterFile);
  OnClick(file.button, [fileWindow] {
    if (!fileWindow) return;
    fileWindow->SetActive(true);
    if (auto* manager = fileWindow->GetComponent<UIManager>()) manager->SetUpFile();
  });

  LabeledButton forward = LocalButton(holder, "Forward", "continue",
                                      Place::Bottom(Layout::forwardBottom, Layout::forward.x, Layout::forward.y),
                                      Palette::accent, Palette::backdrop, 52);
  FadeStates(forward.button->gameObject(), Tuning::button);
  forward.button->interactable = false;  // until the panel has come in
  parts.forward = forward.button;
  quests->gameObject()->SetAsLastSibling();

  // The panel slides down from above the canvas and back up; "Disable" holds it away while a turn runs.
  auto* animator = holder->AddComponent<Animator>();
  animator->AddState("Hidden", 0, true);
  animator->AddState("Enable", Tuning::panelIn);
  animator->AddState("Shown", 0, true);
  animator->AddState("Disable", Tuning::panelOut);
  animator->SetDefaultState("Hidden");
  animator->AddBool("Disable");
  animator->AddTrigger("Enable");
  animator->AddTransition("Enable", "Shown").WithExitTime(1);
  animator->AddTransition("Enable", "Disable").If("Disable");
  animator->AddTransition("Shown", "Disable").If("Disable");
  animator->AddTransition("Disable", "Hidden").WithExitTime(1);
  animator->AddTransition("Disable", "Enable").If("Enable").IfNot("Disable");
  animator->AddTransition("Hidden", "Enable").If("Enable").IfNot("Disable");
  // Its controls take taps only while it stands still on the canvas, not while it slides.
  auto* group = holder->AddComponent<CanvasGroup>();
  const Ref<RectTransform> slide(RectTransform::Ensure(holder));
  const Ref<CanvasGroup> taps(group);
  const auto place = [slide, taps](float shown, bool still) {
    if (slide) slide->anchoredPosition = {0, (1 - Smooth(shown)) * Layout::panelSlide};
    if (taps) taps->blocksRaycasts = still;
  };
  animator->OnStateUpdate("Hidden", [place](float) { place(0, false); });
  animator->OnStateUpdate("Enable", [place](float t) { place(t, false); });
  animator->OnStateUpdate("Shown", [place](float) { place(1, true); });
  animator->OnStateUpdate("Disable", [place](float t) { place(1 - t, false); });
  animator->OnStateEnter("Enable", [info] { info->Enabled(); });
  animator->AddEndEvent("Enable", [info] { info->Show(); });
  place(0, false);
  return parts;
}

// ---- the purchase panel ----
struct PurchaseParts {
  GameObject* panel = nullptr;
  FolderSwitch* folder = nullptr;
};

PurchaseParts BuildPurchasePanel(GameObject* root) {
  PurchaseParts parts;
  GameObject* window = WindowRoot(root, "IAP");
  Shade(window);
  FadeStates(window, Tuning::window);
  Image* card = Panel(window, "Card", Place::At(0, 0, 920, 900), Tuning::card);
  GameObject* panel = card->gameObject();
  auto* folder = panel->AddComponent<FolderSwitch>();
  LabeledButton left = LocalButton(panel, "IAPTabLeft", "inventory", {{0, 1}, {30, -30}, {420, 110}, {0, 1}},
                                   Palette::panelLight, Palette::text);
  LabeledButton right = LocalButton(panel, "IAPTabRight", "karma", {{1, 1}, {-30, -30}, {420, 110}, {1, 1}},
                                    Palette::panelLight, Palette::text);
  folder->leftTab = left.button;
  folder->rightTab = right.button;
  GameObject* leftContent = Node(panel, "MoneyTab", Place::At(0, -40, 860, 560));
  LocalLabel(leftContent, "Text", "not_enough_money", Place::At(0, 0, 820, 500), 44);
  GameObject* rightContent = Node(panel, "KarmaTab", Place::At(0, -40, 860, 560));
  LocalLabel(rightContent, "Text", "watch_ad", Place::At(0, 0, 820, 500), 44);
  folder->leftContent = leftContent;
  folder->rightContent = rightContent;
  OnClick(left.button, [folder] { folder->Activate(false); });
  OnClick(right.button, [folder] { folder->Activate(true); });
  folder->Activate(false);

  LabeledButton close = BottomButton(panel, "CloseIAP", "close", 40);
  auto* closer = close.button->gameObject()->AddComponent<DialogInvoke>();
  closer->target = window;
  OnClick(close.button, [closer] { closer->SetTargetActive(0); });
  parts.panel = window;
  parts.folder = folder;
  return parts;
}

// ---- the variant window ----
DialogWindowController* BuildVariantWindow(GameObject* root, const PurchaseParts& purchase) {
  GameObject* window = WindowRoot(root, "VariantWindow");
  auto* dialog = window->AddComponent<DialogWindowController>();
  Animator* animator = FadeStates(window, Tuning::window);
  animator->OnStateEnter("Disable", [dialog] { dialog->HideAllActiveButtons(); });
  animator->AddEndEvent("Disable", [dialog] { dialog->Hide(); });

  Image* textPanel = Panel(window, "TextPanel", Place::Top(Layout::belowHud, Layout::width, Layout::storyTextHeight));
  NoRaycast(textPanel);
  Text* text =
      FillLabel(textPanel->gameObject(), "Text", "", Layout::storyFont, TextAnchor::UpperLeft, 40, Color::clear());
  dialog->text = text;
  dialog->lText = text->gameObject()->AddComponent<LocalizationText>();
  dialog->SymbolsPerSecond = Tuning::dialogSymbolsPerSecond;
  dialog->textFadingSpeed = Tuning::textFade;
  dialog->textColor = Tuning::typedText;
  dialog->BtnEnable = {"BtnEnable", Tuning::btnEnable};
  dialog->billetEnable = {"billetEnable", Tuning::billetEnable};

  // The entries stack upwards from the bottom, each as tall as its wrapped text asks.
  GameObject* list = Node(window, "Variants", Place::Bottom(Layout::variantsBottom, Layout::width, 0));
  auto* stack = list->AddComponent<VerticalLayoutGroup>();
  stack->spacing = Layout::variantGap;
  stack->childAlignment = TextAnchor::LowerCenter;
  stack->childControlWidth = stack->childControlHeight = true;
  stack->childForceExpandWidth = true;
  stack->childForceExpandHeight = false;
  list->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;

  const auto entry = [&](const std::string& name, Color color) {
    GameObject* object = GameObject::Create(name, list);
    RectTransform::Ensure(object);
    Image* image = object->AddComponent<Image>();
    image->color = color;
    object->AddComponent<LayoutElement>()->minHeightValue = Layout::variantMinHeight;
    auto* inner = object->AddComponent<VerticalLayoutGroup>();
    inner->padding = {40 + Layout::variantIcon + 20, 40, 28, 28};
    inner->childControlWidth = inner->childControlHeight = true;
    inner->childForceExpandWidth = true;
    inner->childForceExpandHeight = false;
    inner->childAlignment = TextAnchor::MiddleLeft;
    Text* label = GameObject::Create("Label", object)->AddComponent<Text>();
    RectTransform::Ensure(label->gameObject());
    label->fontSize = Layout::variantFont;
    label->alignment = TextAnchor::MiddleLeft;
    label->raycastTarget = false;
    return std::pair{object, label};
  };

  for (int i = 0; i < Layout::variantSlots; ++i) {
    auto [object, label] = entry("Variant" + std::to_string(i + 1), Palette::accent);
    label->color = Palette::backdrop;
    auto* button = object->AddComponent<Button>();
    button->targetGraphic = Ref<Graphic>(object->GetComponent<Image>());
    auto* slot = object->AddComponent<DialogButton>();
    slot->label = label;
    Image* icon = Panel(object, "Icon", {{0, 0.5f}, {40, 0}, {Layout::variantIcon, Layout::variantIcon}, {0, 0.5f}},
                        Color::white());
    NoRaycast(icon);
    icon->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    icon->gameObject()->SetActive(false);
    slot->icon = icon;
    Animator* fade = FadeStates(object, Tuning::button);
    slot->animator = fade;
    const Ref<Button> press(button);
    fade->OnStateEnter("Enable", [press] {
      if (press) press->interactable = true;
    });
    fade->OnStateEnter("Disable", [press] {
      if (press) press->interactable = false;
    });
    OnClick(button, [dialog, i] { dialog->ChooseVariant(i); });
    object->SetActive(false);
    dialog->buttons.emplace_back(slot);
  }
  for (int i = 0; i < Layout::lockedSlots; ++i) {
    auto [object, label] = entry("Locked" + std::to_string(i + 1), Palette::panelLight);
    label->color = Palette::textDim;
    label->gameObject()->AddComponent<LocalizationText>();
    Image* lock = Panel(object, "Lock", {{0, 0.5f}, {40, 0}, {Layout::variantIcon, Layout::variantIcon}, {0, 0.5f}},
                        Palette::accentDark);
    NoRaycast(lock);
    lock->gameObject()->AddComponent<LayoutElement>()->ignoreLayout = true;
    FadeStates(object, Tuning::button);
    object->SetActive(false);
    dialog->blocked.emplace_back(object);
  }
  dialog->IAP = purchase.panel;
  dialog->IAPFolder = purchase.folder;
  return dialog;
}

// ---- the luck boost windows ----
template <class Luck>
Luck* BuildLuckWindow(GameObject* root, const std::string& name, const PurchaseParts& purchase) {
  constexpr bool withStats = std::is_same_v<Luck, IncrLuckWithStats>;
  GameObject* window = WindowRoot(root, name);
  Shade(window);
  auto* luck = window->AddComponent<Luck>();
  Image* card = Panel(window, "Card", Place::At(0, 0, Layout::width, withStats ? 1180.0f : 820.0f), Tuning::card);
  GameObject* panel = card->gameObject();
  LocalLabel(panel, "Title", "luck_title", Place::Top(-30, 900, 90), 54, TextAnchor::MiddleCenter, Palette::accent);

  Image* danger = Panel(panel, "DeadDanger", Place::Top(-130, 900, 100), Palette::bad);
  NoRaycast(danger);
  LocalLabel(danger->gameObject(), "Text", "danger_warning", Place::At(0, 0, 880, 90), 38);
  danger->gameObject()->SetActive(false);
  luck->deadDanger = danger->gameObject();

  float y = -250;
  if constexpr (withStats) {
    luck->statLabel = Label(panel, "StatLabel", "", {{0, 1}, {40, y}, {360, 90}, {0, 1}}, 42, TextAnchor::MiddleLeft);
    luck->stat = StarBar(panel, "StatBar", {{1, 1}, {-40, y - 5}, {480, 80}, {1, 1}});
    y -= 120;
    LocalLabel(panel, "ChanceLabel", "chance", {{0, 1}, {40, y}, {360, 90}, {0, 1}}, 42, TextAnchor::MiddleLeft);
    luck->chance = StarBar(panel, "ChanceBar", {{1, 1}, {-40, y - 5}, {480, 80}, {1, 1}}, Palette::good);
    y -= 160;
  }
  Image* price = Panel(panel, "Price", Place::Top(y, 400, 120), Palette::panelLight);
  NoRaycast(price);
  Image* karmaIcon = Panel(price->gameObject(), "KarmaIcon", {{0, 0.5f}, {30, 0}, {70, 70}, {0, 0.5f}}, Color::white());
  karmaIcon->sprite = IconSprite("karma", Palette::cold);
  NoRaycast(karmaIcon);
  luck->cost = Label(price->gameObject(), "Cost", "", {{1, 0.5f}, {-30, 0}, {260, 100}, {1, 0.5f}}, 54,
                     TextAnchor::MiddleRight, Palette::cold);

  LabeledButton pay = LocalButton(panel, "LuckPay", "luck_use_karma", {{0, 0}, {40, 50}, {430, 150}, {0, 0}});
  LabeledButton decline = LocalButton(panel, "LuckDecline", "luck_decline", {{1, 0}, {-40, 50}, {430, 150}, {1, 0}},
                                      Palette::panelLight, Palette::text);
  luck->incr = pay.button;
  luck->leave = decline.button;
  OnClick(pay.button, [luck] { luck->IncreaseChance(); });
  OnClick(decline.button, [luck] { luck->Discard(); });
  pay.button->gameObject()->SetActive(false);
  decline.button->gameObject()->SetActive(false);
  luck->IAP = purchase.panel;
  luck->IAPFolder = purchase.folder;

  // In by "Enable", after which the buttons come; the trigger "Hide" takes the window out while the
  // answer is on its way, and the answer closes it.
  Animator* animator = FadeStates(window, Tuning::window);
  animator->AddTrigger("Hide");
  animator->AddAnyStateTransition("Disable").If("Hide");
  animator->OnStateEnter("Enable", [luck] { luck->HideButtons(); });
  animator->AddEndEvent("Enable", [luck] { luck->InvokeButtons(); });
  luck->anim = animator;
  // Action 0 runs as the window closes: a purchase panel opened from it goes with it.
  auto* actions = window->AddComponent<Ostrel::AnimationAction>();
  const Ref<GameObject> iap(purchase.panel);
  actions->actions.emplace_back([iap] {
    if (iap) iap->SetActive(false);
  });
  return luck;
}

// ---- the consequences window ----
ConsequensesWindowController* BuildConsequencesWindow(GameObject* root) {
  GameObject* window = WindowRoot(root, "ConsequencesWindow");
  auto* conse = window->AddComponent<ConsequensesWindowController>();
  Image* textPanel = Panel(window, "TextPanel", Place::Top(Layout::belowHud, Layout::width, 1300));
  NoRaycast(textPanel);
  LocalLabel(textPanel->gameObject(), "Title", "consequences_title", Place::Top(-30, 900, 80), 48,
             TextAnchor::MiddleCenter, Palette::accent);
  Text* text = Label(textPanel->gameObject(), "Text", "", Place::Top(-130, 900, 1130), Layout::storyFont,
                     TextAnchor::UpperLeft, Color::clear());
  conse->text = text;
  conse->lText = text->gameObject()->AddComponent<LocalizationText>();
  conse->SymbolsPerSecond = Tuning::consequencesSymbolsPerSecond;
  conse->textFadingSpeed = Tuning::textFade;
  conse->textColor = Tuning::typedText;
  conse->billetEnable = {"billetEnable", Tuning::billetEnable};

  LabeledButton next = BottomButton(window, "ConsequencesContinue", "continue", Layout::bottomButtonY + 60);
  FadeStates(next.button->gameObject(), Tuning::button);
  OnClick(next.button, [conse] { conse->HideAnim(); });
  next.button->gameObject()->SetActive(false);
  conse->button = next.button->gameObject();

  // The window closes at the end of its closing animation: off first, so nothing of it stays reachable
  // while the turn goes on.
  Animator* animator = FadeStates(window, Tuning::window);
  animator->AddEndEvent("Disable", [conse] {
    conse->gameObject()->SetActive(false);
    conse->Hide();
  });
  return conse;
}

// ---- the results window ----
// Shows which skill a skill row is about. The window writes the skill's localized name into the
// row and nothing else, so the name is matched back to its skill here, and that skill's picture
// goes on `target`. While the text names no skill, a `badge` target is hidden and any other one
// shows `otherwise`.
class SkillPicture : public Component {
 public:
  Ref<Text> value;
  Ref<Image> target;
  bool badge = false;
  std::shared_ptr<Sprite> otherwise;

  SkillPicture() {
    for (size_t i = 0; i < kSkills.size(); ++i) pictures_[i] = IconSprite(kSkills[i], Palette::accent);
  }

 protected:
  void LateUpdate() override {
    if (!value || !target || value->text == shown_) return;
    shown_ = value->text;
    for (size_t i = 0; i < kSkills.size(); ++i) {
      if (shown_ == LocalizationManager::Localize(kSkills[i])) {
        target->sprite = pictures_[i];
        if (badge) target->gameObject()->SetActive(true);
        return;
      }
    }
    if (badge) {
      target->gameObject()->SetActive(false);
    } else {
      target->sprite = otherwise;
    }
  }

 private:
  static constexpr std::array<const char*, 3> kSkills = {"strength", "vitality", "agility"};
  std::array<std::shared_ptr<Sprite>, 3> pictures_;
  std::string shown_;
};

struct RowShape {
  const char* name;
  const char* picture;  // the row's icon until the window sets its own; none for the description
  Color icon;           // the one-colour stand-in when the drawing is missing
  bool extra = false;
  float height = Layout::rowHeight;
};

ResultWindowController* BuildResultsWindow(GameObject* root) {
  GameObject* window = WindowRoot(root, "ResultsWindow");
  auto* results = window->AddComponent<ResultWindowController>();
  Animator* animator = FadeStates(window, Tuning::window);
  animator->AddEndEvent("Disable", [results] { results->Hide(); });

  Image* page = Panel(window, "ResultsPage", Place::Top(Layout::belowHud, Layout::width, Layout::resultsHeight));
  NoRaycast(page);
  results->result = page->gameObject();
  LocalLabel(page->gameObject(), "Title", "results_title", Place::Top(-30, 900, 80), 50, TextAnchor::MiddleCenter,
             Palette::accent);
  GameObject* rows = Node(page->gameObject(), "Rows", Place::Top(-130, 920, Layout::resultsHeight - 160));
  auto* layout = rows->AddComponent<VerticalLayoutGroup>();
  layout->spacing = Layout::rowGap;
  layout->childControlWidth = layout->childControlHeight = true;
  layout->childForceExpandWidth = true;
  layout->childForceExpandHeight = false;
  results->mainResults = rows;

  // In the order of the rows the window fills.
  const std::array<RowShape, 12> shapes = {{
      {"MoneyRow", "money", Palette::good},
      {"KarmaRow", "karma", Palette::cold},
      {"AddedRow", "item", Color::white()},
      {"RemovedRow", "item", Color::white()},
      {"DebtRow", "debt", Palette::accentDark},
      {"RankRow", "rank", Palette::accent},
      {"RelationsRow", "rel_neutral", Color::white()},
      {"TermRow", "term", Palette::textDim, true},
      {"InformerRow", "informer", Palette::bad},
      {"DescriptionRow", "", Color::clear(), false, Layout::descriptionRowHeight},
      {"SkillUpRow", "whole_skill", Color::white()},
      {"SkillRow", "skill", Palette::accent},
  }};
  for (const RowShape& shape : shapes) {
    GameObject* row = GameObject::Create(shape.name, rows);
    RectTransform::Ensure(row);
    row->AddComponent<LayoutElement>()->preferredHeightValue = shape.height;
    auto* item = row->AddComponent<ResultItem>();
    GameObject* content = Fill(row, "Content");
    NoRaycast(content->AddComponent<Image>());
    content->GetComponent<Image>()->color = Palette::panelLight;
    const bool description = std::string(shape.name) == "DescriptionRow";
    if (!description) {
      Image* icon = Panel(content, "Icon", {{0, 0.5f}, {20, 0}, {70, 70}, {0, 0.5f}}, Color::white());
      icon->sprite = IconSprite(shape.picture, shape.icon);
      NoRaycast(icon);
      item->icon = icon;
    }
    item->value =
        description ? FillLabel(content, "Value", "", 34, TextAnchor::MiddleLeft, 24)
                    : Label(content, "Value", "", {{0, 0.5f}, {110, 0}, {shape.extra ? 440.0f : 780.0f, 80}, {0, 0.5f}},
                            40, TextAnchor::MiddleLeft);
    if (shape.extra) {
      Image* extra = Panel(content, "ExtraImage", {{1, 0.5f}, {-300, 0}, {50, 50}, {1, 0.5f}}, Color::white());
      NoRaycast(extra);
      extra->gameObject()->SetActive(false);
      item->extraImage = extra;
      item->extraText =
          Label(content, "ExtraText", "", {{1, 0.5f}, {-20, 0}, {270, 80}, {1, 0.5f}}, 36, TextAnchor::MiddleRight);
    }
    const std::string rowName = shape.name;
    if (rowName == "SkillRow") {
      // A changed skill shows that skill's own picture.
      auto* picture = row->AddComponent<SkillPicture>();
      picture->value = item->value;
      picture->target = item->icon;
      picture->otherwise = item->icon->sprite;
    } else if (rowName == "SkillUpRow") {
      // The window's icon tells half a point from a whole one; a corner badge tells which skill.
      Image* badge = Panel(content, "SkillBadge", {{0, 0.5f}, {60, -20}, {40, 40}, {0, 0.5f}}, Color::white());
      NoRaycast(badge);
      badge->gameObject()->SetActive(false);
      auto* picture = row->AddComponent<SkillPicture>();
      picture->value = item->value;
      picture->target = badge;
      picture->badge = true;
    }
    content->SetActive(false);
    // Clone-safe: the window copies item rows, and a copy must fade and switch off itself.
    FadeStates(row, Tuning::row, WhenGone::DisactivateRow);
    row->SetActive(false);
    results->items.emplace_back(item);
  }

  // Sub-windows, in the order they come.
  const std::array<const char*, 9> names = {"RankWindow",  "NicknameWindow", "LocationWindow",
                                            "EndWindow",   "CellmateWindow", "ShopWindow",
                                            "QuestWindow", "NewYearWindow",  "RecordWindow"};
  const std::array<const char*, 9> pictures = {"card_rank",  "card_nickname", "card_location",
                                               "card_end",   "card_cellmate", "card_shop",
                                               "card_quest", "card_new_year", "card_record"};
  const std::array<Color, 9> standIns = {Palette::accent, Palette::cold,       Palette::textDim,
                                         Palette::bad,    Palette::cold,       Palette::good,
                                         Palette::good,   Palette::accentDark, Palette::accent};
  const std::array<const char*, 9> titles = {"rank", "",           "",         "final_title",   "cellmate",
                                             "shop", "quest_done", "new_year", "endless_record"};
  for (size_t i = 0; i < names.size(); ++i) {
    GameObject* sub = WindowRoot(window, names[i]);
    Shade(sub);
    Image* card = Panel(sub, "Card", Place::At(0, 60, Layout::card.x, Layout::card.y), Tuning::card);
    GameObject* panel = card->gameObject();
    if (*titles[i]) {
      LocalLabel(panel, "Title", titles[i], Place::Top(-30, 840, 90), 50, TextAnchor::MiddleCenter, Palette::accent);
    }
    // White, so the picture given shows its own colours; each card starts with one of its own.
    Image* icon = Panel(panel, "Icon", Place::Top(-150, Layout::cardIcon.x, Layout::cardIcon.y), Color::white());
    NoRaycast(icon);
    icon->sprite = IconSprite(pictures[i], standIns[i]);
    Text* caption = Label(panel, "Name", "", Place::Top(-505, 840, 160), 48);
    results->subWindowCards.push_back({icon, caption});

    if (i == ResultWindowController::QUEST_WINDOW) {
      results->prizeText =
          Label(panel, "PrizeAmount", "", Place::Top(-675, 400, 80), 54, TextAnchor::MiddleCenter, Palette::accent);
      LabeledButton prize = LocalButton(panel, "Prize", "ok", Place::Bottom(40, 500, 130));
      const Ref<GameObject> prizeButton(prize.button->gameObject());
      OnClick(prize.button, [results, prizeButton] {
        // One prize per quest shown: the control goes until the next quest window opens.
        if (prizeButton) prizeButton->SetActive(false);
        results->GetPrize();
      });
      Animator* fade = FadeStates(sub, Tuning::subWindow, WhenGone::SwitchOff);
      fade->OnStateEnter("Enable", [prizeButton] {
        if (prizeButton) prizeButton->SetActive(true);
      });
    } else if (i == ResultWindowController::NEW_YEAR_WINDOW) {
      auto* calendar = panel->AddComponent<CalendarParts>();
      calendar->oldYear = Label(panel, "OldYear", "", {{0.5f, 1}, {-200, -670}, {220, 100}, {0.5f, 1}}, 64,
                                TextAnchor::MiddleCenter, Palette::textDim);
      calendar->newYear = Label(panel, "NewYear", "", {{0.5f, 1}, {200, -670}, {220, 100}, {0.5f, 1}}, 72,
                                TextAnchor::MiddleCenter, Palette::accent);
      LabeledButton next = LocalButton(panel, "NewYearContinue", "continue", Place::Bottom(40, 500, 130));
      OnClick(next.button, [results] { results->CheckAndShowSubWindows(); });
      FadeStates(sub, Tuning::subWindow, WhenGone::SwitchOff);
    } else {
      FadeStates(sub, Tuning::subWindow, WhenGone::SwitchOff);
    }
    results->subWindows.emplace_back(sub);
  }

  LabeledButton next = BottomButton(window, "ResultsContinue", "continue");
  FadeStates(next.button->gameObject(), Tuning::button);
  const Ref<GameObject> resultPage(page->gameObject());
  OnClick(next.button, [results, resultPage] {
    // The page goes when the sub-windows start; the window shows it again when it closes.
    if (resultPage) resultPage->SetActive(false);
    results->CheckAndShowSubWindows();
  });
  next.button->gameObject()->SetActive(false);
  results->continueClick = next.button->gameObject();

  results->cmIcons = {IconSprite("rel_negative", Palette::bad), IconSprite("rel_neutral", Palette::textDim),
                      IconSprite("rel_positive", Palette::good)};
  results->moneyIcon = IconSprite("money", Palette::good);
  results->karmaIcon = IconSprite("karma", Palette::cold);
  results->extraTerm = IconSprite("extra_term", Tuning::extraTermColor);
  results->minusTerm = IconSprite("minus_term", Tuning::minusTermColor);
  results->halfSkill = IconSprite("half_skill", Palette::accentDark);
  results->wholeSkill = IconSprite("whole_skill", Palette::accent);
  results->extraTermColor = Tuning::extraTermColor;
  results->minusTermColor = Tuning::minusTermColor;
  return results;
}

// ---- end pages ----
FinalPageController* BuildFinalPage(GameObject* root) {
  GameObject* window = WindowRoot(root, "FinalPage");
  NoRaycast(Backdrop(window, "Page", Palette::backdrop));
  auto* page = window->AddComponent<FinalPageController>();
  FadeStates(window, Tuning::window);
  LocalLabel(window, "Title", "final_title", Place::Top(-180, Layout::width, 100), 60, TextAnchor::MiddleCenter,
             Palette::accent);
  page->name = Label(window, "Name", "", Place::Top(-300, Layout::width, 90), 54);
  page->status =
      Label(window, "Status", "", Place::Top(-400, Layout::width, 80), 46, TextAnchor::MiddleCenter, Palette::cold);
  Image* card = Panel(window, "Summary", Place::Top(-520, Layout::width, 1000));
  NoRaycast(card);
  page->info = FillLabel(card->gameObject(), "Info", "", 40, TextAnchor::UpperLeft, 40);
  LabeledButton again = BottomButton(window, "NewLife", "new_life", 120);
  OnClick(again.button, [page] { page->NewLife(); });
  return page;
}

FinalEndlessPage* BuildFinalEndlessPage(GameObject* root) {
  GameObject* window = WindowRoot(root, "FinalEndlessPage");
  NoRaycast(Backdrop(window, "Page", Palette::backdrop));
  auto* page = window->AddComponent<FinalEndlessPage>();
  FadeStates(window, Tuning::window);
  LocalLabel(window, "Title", "endless_page_title", Place::Top(-180, Layout::width, 100), 60, TextAnchor::MiddleCenter,
             Palette::accent);
  page->Name = Label(window, "Name", "", Place::Top(-300, Layout::width, 90), 54);
  Image* card = Panel(window, "Summary", Place::Top(-420, Layout::width, 700));
  NoRaycast(card);
  page->info = FillLabel(card->gameObject(), "Info", "", 40, TextAnchor::UpperLeft, 40);
  page->score =
      Label(window, "Score", "", Place::Top(-1160, Layout::width, 140), 72, TextAnchor::MiddleCenter, Palette::accent);
  LabeledButton leave = BottomButton(window, "EndlessNewLife", "new_life", 120);
  OnClick(leave.button, [] { SceneSwitch::SwitchToScene(Tuning::menuScene); });
  return page;
}

// ---- the counters at the top ----
void BuildCounter(GameObject* hud, const std::string& name, bool karma) {
  const Vector2 anchor{karma ? 1.0f : 0.0f, 1};
  Image* bg = Panel(hud, name, {anchor, {karma ? -40.0f : 40.0f, -24}, {CounterController::NARROW_BG, 90}, anchor});
  NoRaycast(bg);
  auto* counter = bg->gameObject()->AddComponent<CounterController>();
  counter->isKarma = karma;
  counter->bg = RectTransform::Ensure(bg->gameObject());
  Image* icon = Panel(bg->gameObject(), "Icon", {{0, 0.5f}, {14, 0}, {60, 60}, {0, 0.5f}}, Color::white());
  icon->sprite = karma ? IconSprite("karma", Palette::cold) : IconSprite("money", Palette::good);
  NoRaycast(icon);
  counter->counter =
      Label(bg->gameObject(), "Value", "", {{1, 0.5f}, {-16, 0}, {CounterController::NARROW_TEXT, 80}, {1, 0.5f}}, 34,
            TextAnchor::MiddleRight);
  // The controller sizes the text for its digits; a line never breaks inside a number.
  counter->counter->wrap = false;
}

void BuildCounters(GameObject* root) {
  GameObject* hud = Node(root, "Counters", Place::Top(0, 1080, Layout::hudHeight));
  BuildCounter(hud, "MoneyCounter", false);
  BuildCounter(hud, "KarmaCounter", true);
}

// ---- the explanation and birthday panel ----
GameObject* BuildDescription(GameObject* root, GameManager* game) {
  GameObject* window = WindowRoot(root, "DescriptionPanel");
  Shade(window);
  FadeStates(window, Tuning::window);
  Image* card = Panel(window, "Card", Place::At(0, 80, 920, 760), Tuning::card);
  NoRaycast(card);
  Text* text = FillLabel(card->gameObject(), "Text", "", 44, TextAnchor::MiddleCenter, 50);
  game->description = window;
  game->descriptionText = text;
  LabeledButton close = LocalButton(window, "CloseDescription", "ok", Place::At(0, -420, 560, 150));
  const Ref<GameManager> turn(game);
  const Ref<GameObject> self(window);
  OnClick(close.button, [turn, self] {
    // Past the explanation or alert, the turn decides again where to go.
    if (self) self->SetActive(false);
    if (turn) turn->OnResultsHide();
  });
  return window;
}

// ---- music and sounds ----
SoundController* BuildSound(GameObject* root) {
  GameObject* sound = GameObject::Create("Sound", root);
  auto* controller = sound->AddComponent<SoundController>();
  controller->musicSource = GameObject::Create("Music", sound)->AddComponent<AudioSource>();
  controller->soundSource = GameObject::Create("Sounds", sound)->AddComponent<AudioSource>();
  controller->sceneTheme = Tuning::theme;
  return controller;
}

}  // namespace

void BuildGameScene() {
  GameObject* root = CanvasRoot("GameCanvas");
  root->SetActive(false);
  auto* game = root->AddComponent<GameManager>();

  BGSwitch* background = BuildBackground(root);
  // The file window and the purchase panel are made early, for the controls that open them, and
  // moved above everything else at the end.
  GameObject* characterFile = BuildCharacterFile(root);
  const StatusParts status = BuildStatusPanel(root, characterFile);
  const PurchaseParts purchase = BuildPurchasePanel(root);

  DialogWindowController* dialog = BuildVariantWindow(root, purchase);
  auto* luck = BuildLuckWindow<IncrLuckController>(root, "LuckWindow", purchase);
  auto* luckWithStats = BuildLuckWindow<IncrLuckWithStats>(root, "LuckStatsWindow", purchase);
  ConsequensesWindowController* conse = BuildConsequencesWindow(root);
  ResultWindowController* results = BuildResultsWindow(root);
  FinalPageController* finalPage = BuildFinalPage(root);
  FinalEndlessPage* finalEndlessPage = BuildFinalEndlessPage(root);
  BuildCounters(root);
  BuildDescription(root, game);
  SoundController* sound = BuildSound(root);
  for (const auto& slot : dialog->buttons) {
    if (auto* button = slot->GetComponent<Button>()) {
      OnClick(button, [sound] { sound->PlaySound(Tuning::choiceSound); });
    }
  }
  characterFile->SetAsLastSibling();
  purchase.panel->SetAsLastSibling();

  // The results page reveals its rows once the window has shown it.
  // The listener lives and dies with the window's own notification, so it needs no unsubscribing.
  results->WindowShowed.Add([window = Ref<ResultWindowController>(results)] {
    if (window) window->StartCoroutine(window->ShowResults());
  });

  game->goForward = status.forward;
  OnClick(status.forward, [game] { game->NewEvent(); });
  game->questFolder = Ref<Component>(status.questFolder);
  game->BGSwitch = background;
  game->finalPage = finalPage;
  game->finalEndlessPage = finalEndlessPage;
  game->infoPanel = status.info;
  game->dialogWindow = dialog;
  game->IncrLuck = luck;
  game->IncrLuckWithStat = luckWithStats;
  game->conse = conse;
  game->results = results;

  root->SetActive(true);
}
