// Scene 1: the menu. The strip of four tabs (three crime categories and the endless mode) with the
// spotlight, the start button and the new character's card, the settings window, the one-time rating
// and endless pages, and the road into the game scene.
#include "scenes/MenuScene.h"

#include <algorithm>
#include <array>

#include "meta/ChangeCharacterController.h"
#include "meta/EndlessModeUISetup.h"
#include "meta/SelectManager.h"
#include "meta/SliderController.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/graphics/Texture.h"
#include "platform/services/Services.h"
#include "platform/ui/EventTrigger.h"
#include "presentation/SoundController.h"
#include "scenes/ControlNames.h"
#include "scenes/GameWidgets.h"
#include "scenes/KeyCommands.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/menu/InfoPagesBuilder.h"
#include "scenes/menu/SettingsWindowBuilder.h"
#include "startup/LocalizationText.h"
#include "startup/SceneLoader.h"
#include "turn/Profile.h"

namespace {

using namespace kit;

struct Looks {
  static constexpr ButtonLook arrow{Palette::panelLight, Palette::text, 64};
};

// Each tab shows a place of the prison: the cell, the yard, solitary, and the night block for the
// endless mode, under a band with the tab's mark.
struct TabShape {
  const char* mark;
  const char* picture;
  Color color;  // the tab's face while its picture is missing
};
constexpr size_t kEndlessTab = 3;
constexpr std::array<TabShape, 4> kTabs = {{
    {"I", "Backgrounds/loc_cell", {0.24f, 0.27f, 0.24f, 1}},
    {"II", "Backgrounds/loc_yard", {0.28f, 0.25f, 0.2f, 1}},
    {"III", "Backgrounds/loc_isolation", {0.3f, 0.2f, 0.2f, 1}},
    {"∞", "Backgrounds/92c13014-4cbe-4802-9466-c91522ac966c", {0.18f, 0.2f, 0.3f, 1}},
}};

// The game's title; the strip of tabs in its window under it, the arrows beside it, the spotlight
// above it. Tab i rests in the window when the strip is at (1 - i) steps; the slider pages the strip
// by the same step.
struct StripLayout {
  LabelShape title{Place::Top(-70, 1000, 150), {104, TextAnchor::MiddleCenter, Palette::accent}};
  float y = 120;  // the strip's middle above the canvas's
  Vector2 tab{860, 760};
  float step = 1200;  // from one tab to the next; the canvas's width and a gap
  float bandHeight = 150;
  LabelShape mark{Place::Left(40, 0, 200, 130), {96, TextAnchor::MiddleLeft, Palette::accent}};
  float pictureBand = 0.55f;  // where a tab's band of its portrait picture sits, from its top
  Place lamp = Place::Top(-236, 200, 56);
  Place beam = Place::Top(-292, 860, 18);
  float beamAlpha = 0.55f;
  ButtonShape left{Place::Left(20, y, 110, 160), Looks::arrow};
  ButtonShape right{Place::Right(-20, y, 110, 160), Looks::arrow};
  float glide = 0.22f;        // share of the remaining glide per frame
  float deadZone = 60;        // canvas units a swipe must exceed
  float lightsDelay = 0.35f;  // seconds before the spotlight follows a change
  // The endless tab after an endless game: its record in the band, the night block lit in blue.
  LabelShape record{Place::Right(-40, 0, 560, 110), {44, TextAnchor::MiddleRight, Palette::text}};
  Color endlessGlow = Palette::cold.WithAlpha(0.22f);
};
constexpr StripLayout kStrip{};

// Under the strip: the heading, the tab's title, the achievement line, the locked tab's condition,
// and the start and description controls.
struct TabInfoLayout {
  LabelShape heading{Place::At(0, -330, 900, 60), {36, TextAnchor::MiddleCenter, Palette::textDim}};
  LabelShape title{Place::At(0, -400, 900, 90), {64}};
  LabelShape achievement{Place::At(0, -460, 900, 50), {30, TextAnchor::MiddleCenter, Palette::textDim}};
  Place locked = Place::At(0, -560, 900, 130);
  float lockedAlpha = 0.25f;
  TextLook condition{36};
  float conditionMargin = 16;
  float noticeFade = 0.2f;  // the locked notice coming and going, seconds
  ButtonShape start{Place::Bottom(300, 640, 150)};
  ButtonShape info{Place::Pinned({0.5f, 0}, 400, 315, 120, 120), {Palette::panelLight, Palette::text, 60}};
};
constexpr TabInfoLayout kTabInfo{};

// The tab's description over a shade.
struct DescriptionLayout {
  Place box = Place::At(0, 0, 920, 1100);
  LabelShape text{Place::At(0, 60, 820, 900), {38, TextAnchor::UpperLeft}};
  ButtonShape close{Place::Bottom(40, 420, 120)};
};
constexpr DescriptionLayout kDescription{};

// The new character's card over a shade, with the road into the game and the change of character.
struct CharacterLayout {
  Place card = Place::At(0, 140, 960, 800);
  ButtonShape play{Place::Bottom(300, 640, 150)};
  ButtonShape change{Place::Bottom(140, 640, 120), {Palette::panelLight, Palette::text, 38}};
  float loadDelay = 2.4f;  // seconds the card shows before the game scene opens
};
constexpr CharacterLayout kCharacter{};

// A band of a portrait picture with the tab's proportions, a little above its middle.
std::shared_ptr<Sprite> TabPicture(const char* path, Vector2 tab) {
  auto texture = Services::Resources().LoadTexture(path);
  if (!texture || texture->width <= 0 || texture->height <= 0) return nullptr;
  auto sprite = Sprite::Create(texture, path);
  const float w = static_cast<float>(texture->width);
  const float h = std::min(static_cast<float>(texture->height), w * tab.y / tab.x);
  sprite->width = w;
  sprite->height = h;
  sprite->y = (static_cast<float>(texture->height) - h) * kStrip.pictureBand;
  return sprite;
}

Text* LocalizedLabel(GameObject* parent, std::string name, std::string key, const LabelShape& shape) {
  return LocalLabel(parent, std::move(name), std::move(key), shape)->GetComponent<Text>();
}

struct StripParts {
  SliderController* slider = nullptr;
  LocalizationText* record = nullptr;  // on the endless tab
  GameObject* endlessGlow = nullptr;
  Image* lamp = nullptr;
  std::shared_ptr<Sprite> lampOn;
  std::shared_ptr<Sprite> lampOff;
  Image* beam = nullptr;
};

StripParts BuildStrip(GameObject* canvas) {
  const StripLayout& layout = kStrip;
  StripParts parts;
  GameObject* viewport = Node(canvas, "Viewport", Place::At(0, layout.y, kCanvasWidth, layout.tab.y));
  GameObject* strip = Node(viewport, "Tabs", Place::At(layout.step, 0, kCanvasWidth, layout.tab.y));
  for (size_t i = 0; i < kTabs.size(); ++i) {
    const TabShape& shape = kTabs[i];
    const float x = static_cast<float>(i) * layout.step - layout.step;
    Image* tab = Panel(strip, "Tab" + std::to_string(i), Place::At(x, 0, layout.tab.x, layout.tab.y), shape.color);
    tab->raycastTarget = false;
    if (auto picture = TabPicture(shape.picture, layout.tab)) {
      tab->sprite = picture;
      tab->color = Color::white();
    }
    Image* band = Panel(tab->gameObject(), "Band", Place::Bottom(0, layout.tab.x, layout.bandHeight), Palette::shade);
    band->raycastTarget = false;
    ReadAs(Label(band->gameObject(), "Mark", shape.mark, layout.mark), "read_tab_mark");
    if (i == kEndlessTab) {
      Image* glow = Fill(tab->gameObject(), "EndlessGlow")->AddComponent<Image>();
      glow->color = layout.endlessGlow;
      glow->raycastTarget = false;
      glow->gameObject()->SetActive(false);
      glow->gameObject()->SetSiblingIndex(0);
      parts.endlessGlow = glow->gameObject();
      Text* record = Label(band->gameObject(), "Record", "", layout.record);
      auto* localized = record->gameObject()->AddComponent<LocalizationText>();
      localized->key = "endless_record";
      localized->text = record;
      record->gameObject()->SetActive(false);
      parts.record = localized;
    }
  }

  // The spotlight over the strip: its lamp (lit or dark), and the glow it throws while it is on.
  parts.lamp = Panel(canvas, "SpotLight", layout.lamp, Color::white());
  parts.lampOn = SolidSprite(Palette::accent, "lamp_on");
  parts.lampOff = SolidSprite(Palette::panelLight, "lamp_off");
  parts.lamp->sprite = parts.lampOn;
  parts.beam = Panel(canvas, "Light", layout.beam, Palette::accent.WithAlpha(layout.beamAlpha));
  parts.beam->raycastTarget = false;
  auto* slider = strip->AddComponent<SliderController>();
  slider->speed = layout.glide;
  slider->deadZone = layout.deadZone;
  slider->swipeRange = static_cast<int>(layout.step);
  parts.slider = slider;
  // Swipes anywhere over the strip's window.
  Image* swipeArea = viewport->AddComponent<Image>();
  swipeArea->color = Color::clear();
  auto* trigger = viewport->AddComponent<EventTrigger>();
  trigger->onBeginDrag.Add([slider](const PointerEventData& e) { slider->OnBeginDrag(e.position.x); });
  trigger->onDrag.Add([slider](const PointerEventData& e) { slider->OnDrag(e.position.x); });
  trigger->onEndDrag.Add([slider](const PointerEventData&) { slider->OnEndDrag(); });

  auto left = MakeButton(canvas, ControlName::TAB_LEFT, "<", layout.left);
  auto right = MakeButton(canvas, ControlName::TAB_RIGHT, ">", layout.right);
  ReadAsWords(left.label, "read_tab_previous");
  ReadAsWords(right.label, "read_tab_next");
  left.button->interactable = false;
  slider->left = left.button;
  slider->right = right.button;
  OnClick(left.button, [slider] { slider->SwipeLeft(); });
  OnClick(right.button, [slider] { slider->SwipeRight(); });
  return parts;
}

struct TabInfoParts {
  Text* heading = nullptr;
  Text* title = nullptr;
  Text* achievement = nullptr;
  Text* condition = nullptr;
  Animator* lockedNotice = nullptr;
  Button* start = nullptr;
  Button* info = nullptr;
};

TabInfoParts BuildTabInfo(GameObject* canvas) {
  const TabInfoLayout& layout = kTabInfo;
  TabInfoParts parts;
  parts.heading = LocalizedLabel(canvas, "ModeType", "crime_category", layout.heading);
  parts.title = Label(canvas, "Difficulty", "", layout.title);
  parts.achievement = LocalizedLabel(canvas, "AchievementLabel", "achievement_unlocks", layout.achievement);

  GameObject* lockedHolder = Node(canvas, "LockedInfo", layout.locked);
  GameObject* locked = Fill(lockedHolder, "Panel");
  locked->AddComponent<Image>()->color = Palette::bad.WithAlpha(layout.lockedAlpha);
  parts.condition = FillLabel(locked, "Condition", "", layout.condition.fontSize, layout.condition.alignment,
                              layout.conditionMargin, layout.condition.color);
  auto* notice = lockedHolder->AddComponent<Animator>();
  notice->AddState(SelectManager::HIDE_INFO, layout.noticeFade);
  notice->AddState(SelectManager::SHOW_INFO, layout.noticeFade);
  notice->OnStateEnter(SelectManager::HIDE_INFO, [locked] { locked->SetActive(false); });
  notice->OnStateEnter(SelectManager::SHOW_INFO, [locked] { locked->SetActive(true); });
  locked->SetActive(false);
  parts.lockedNotice = notice;

  parts.start = LocalButton(canvas, ControlName::START_GAME, "start", layout.start).button;
  LabeledButton info = MakeButton(canvas, ControlName::TAB_INFO, "?", layout.info);
  ReadAsWords(info.label, "read_tab_info");
  parts.info = info.button;
  return parts;
}

struct DescriptionParts {
  GameObject* panel = nullptr;
  Text* text = nullptr;
};

DescriptionParts BuildDescription(GameObject* canvas) {
  const DescriptionLayout& layout = kDescription;
  DescriptionParts parts;
  GameObject* description = Fill(canvas, "Description");
  description->AddComponent<Image>()->color = Palette::shade;
  Image* box = Panel(description, "Box", layout.box);
  parts.text = Label(box->gameObject(), "Text", "", layout.text);
  auto close = LocalButton(box->gameObject(), ControlName::CLOSE_DESCRIPTION, "close", layout.close);
  OnClick(close.button, [description] { description->SetActive(false); });
  description->SetActive(false);
  parts.panel = description;
  return parts;
}

struct CharacterParts {
  Profile* card = nullptr;
  ChangeCharacterController* changer = nullptr;
};

CharacterParts BuildCharacter(GameObject* canvas) {
  const CharacterLayout& layout = kCharacter;
  CharacterParts parts;
  GameObject* holder = Fill(canvas, "Character");
  holder->AddComponent<Image>()->color = Palette::shade;
  parts.card = ProfileCard(holder, "Card", layout.card, false);
  auto* loader = holder->AddComponent<SceneLoader>();
  loader->delay = layout.loadDelay;
  auto play = LocalButton(holder, ControlName::PLAY_GAME, "play", layout.play);
  OnClick(play.button, [loader] { loader->LoadScene(static_cast<int>(SceneIndex::Game)); });
  auto change = LocalButton(holder, ControlName::CHANGE_CHARACTER, "change_character", layout.change);
  parts.changer = holder->AddComponent<ChangeCharacterController>();
  OnClick(change.button, [changer = parts.changer] { changer->ShowAdAndSetMode(); });
  holder->SetActive(false);
  return parts;
}

}  // namespace

void BuildMenuScene() {
  GameObject* canvas = CanvasRoot("MenuCanvas");
  // Built switched off and switched on once wired, so every component wakes with its references set.
  canvas->SetActive(false);
  Backdrop(canvas, "Backdrop");
  SoundController* sound = SceneSound(canvas, Clips::menuTheme);
  GameObject* safe = SafeArea(canvas);
  Label(safe, "Title", "MORVANE", kStrip.title);

  const StripParts strip = BuildStrip(safe);
  const TabInfoParts info = BuildTabInfo(safe);
  const DescriptionParts description = BuildDescription(safe);
  const CharacterParts character = BuildCharacter(safe);

  auto* select = canvas->AddComponent<SelectManager>();
  select->profile = character.card;
  select->description = description.panel;
  select->descrText = description.text;
  select->spotLight = strip.lamp;
  select->lightOn = strip.lampOn;
  select->lightOff = strip.lampOff;
  select->LightsDelay = kStrip.lightsDelay;
  select->Light = strip.beam->gameObject();
  select->conditionText = info.condition;
  select->modeType = info.heading->gameObject()->GetComponent<LocalizationText>();
  select->diff = info.title;
  select->blockedInfoAnim = info.lockedNotice;
  select->button = info.start;
  select->slider = strip.slider;
  select->soundController = sound;
  select->projOn = Clips::lampOn;
  select->projOff = Clips::lampOff;
  select->achievmentLabel = info.achievement->gameObject();
  character.changer->onReward.Add([select] { select->SetMode(); });

  // Back from an endless game, its tab shows the record and the night block lights up.
  auto* endless = canvas->AddComponent<EndlessModeUISetup>();
  endless->recordText = strip.record;
  endless->onEndlessMode.Add([glow = Ref<GameObject>(strip.endlessGlow)] {
    if (glow) glow->SetActive(true);
  });
  OnClick(info.start, [select] { select->SetMode(); });
  OnClick(info.info, [select] { select->ShowDescription(); });

  menuscene::BuildSettingsWindow(safe, sound);
  // Last, so the one-time pages cover the whole menu.
  menuscene::BuildInfoPages(safe);
  KeyCommands::AddHints(canvas);
  ButtonSounds(canvas, sound);
  canvas->SetActive(true);
}
