// Scene 1: the menu. The strip of four tabs (three crime categories and the endless mode) with the
// spotlight, the start button and the new character's card, the settings with sound, music and
// language, and the road into the game scene.
#include "scenes/MenuScene.h"

#include <algorithm>

#include "meta/ChangeCharacterController.h"
#include "meta/EndlessModeUISetup.h"
#include "meta/SelectManager.h"
#include "meta/SliderController.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/graphics/Texture.h"
#include "platform/services/Services.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Toggle.h"
#include "presentation/SoundController.h"
#include "scenes/GameWidgets.h"
#include "scenes/SceneKit.h"
#include "startup/LanguageSelect.h"
#include "startup/LocalizationText.h"
#include "startup/SceneLoader.h"
#include "turn/Profile.h"

namespace {

using namespace kit;

// Tuned values of the menu scene.
struct Tuning {
  static constexpr float lightsDelay = 0.35f;  // seconds before the spotlight follows a change
  static constexpr float stripSpeed = 0.22f;   // share of the remaining glide per frame
  static constexpr float deadZone = 60;        // canvas units a swipe must exceed
  static constexpr float tabWidth = 860;
  static constexpr float tabHeight = 760;
  static constexpr float stripY = 120;
  static constexpr float sceneLoaderDelay = 2.4f;
};

const char* const kTabMarks[4] = {"I", "II", "III", "∞"};
// Each tab shows a place of the prison: the cell, the yard, solitary, and the night block for the endless mode.
const char* const kTabPictures[4] = {"Backgrounds/loc_cell", "Backgrounds/loc_yard", "Backgrounds/loc_isolation",
                                     "Backgrounds/92c13014-4cbe-4802-9466-c91522ac966c"};
const Color kTabColors[4] = {{0.24f, 0.27f, 0.24f, 1}, {0.28f, 0.25f, 0.2f, 1}, {0.3f, 0.2f, 0.2f, 1},
                             {0.18f, 0.2f, 0.3f, 1}};

// A band of a portrait picture with the tab's proportions, a little above its middle.
std::shared_ptr<Sprite> TabPicture(const char* path, float width, float height) {
  auto texture = Services::Resources().LoadTexture(path);
  if (!texture || texture->width <= 0 || texture->height <= 0) return nullptr;
  auto sprite = Sprite::Create(texture, path);
  const float w = static_cast<float>(texture->width);
  const float h = std::min(static_cast<float>(texture->height), w * height / width);
  sprite->width = w;
  sprite->height = h;
  sprite->y = (static_cast<float>(texture->height) - h) * 0.55f;
  return sprite;
}

Text* LocalizedLabel(GameObject* parent, std::string name, std::string key, const Place& place, int size,
                     TextAnchor alignment = TextAnchor::MiddleCenter, Color color = Palette::text) {
  Text* label = Label(parent, std::move(name), "", place, size, alignment, color);
  label->gameObject()->AddComponent<LocalizationText>()->key = std::move(key);
  return label;
}

LabeledButton LocalizedButton(GameObject* parent, std::string name, std::string key, const Place& place,
                              Color color = Palette::accent, Color textColor = Palette::backdrop, int size = 44) {
  LabeledButton made = MakeButton(parent, std::move(name), "", place, color, textColor, size);
  made.label->gameObject()->AddComponent<LocalizationText>()->key = std::move(key);
  return made;
}

// A switch stored in a preference (1 on, 0 off; missing is on).
Toggle* PreferenceToggle(GameObject* parent, std::string name, std::string key, const std::string& preference,
                         float y, std::function<void(bool)> changed) {
  GameObject* row = Node(parent, std::move(name), Place::Top(y, 760, 100));
  LocalizedLabel(row, "Label", std::move(key), {{0, 0.5f}, {0, 0}, {520, 100}, {0, 0.5f}}, 42, TextAnchor::MiddleLeft);
  GameObject* box = Node(row, "Box", {{1, 0.5f}, {0, 0}, {100, 80}, {1, 0.5f}});
  box->AddComponent<Image>()->color = Palette::panelLight;
  Image* check = Fill(box, "Check", 14)->AddComponent<Image>();
  check->color = Palette::accent;
  auto* toggle = box->AddComponent<Toggle>();
  toggle->graphic = check;
  toggle->SetIsOnWithoutNotify(Services::Prefs().GetInt(preference, 1) != 0);
  toggle->onValueChanged.Add([preference, changed = std::move(changed)](bool on) {
    Services::Prefs().SetInt(preference, on ? 1 : 0);
    if (changed) changed(on);
  });
  return toggle;
}

SoundController* BuildSound(GameObject* canvas) {
  GameObject* sound = GameObject::Create("Sound", canvas);
  auto* controller = sound->AddComponent<SoundController>();
  controller->musicSource = GameObject::Create("Music", sound)->AddComponent<AudioSource>();
  controller->soundSource = GameObject::Create("Sounds", sound)->AddComponent<AudioSource>();
  controller->sceneTheme = "menu_theme";
  return controller;
}

void BuildSettings(GameObject* canvas, SoundController* sound) {
  GameObject* panel = Fill(canvas, "SettingsPanel");
  panel->AddComponent<Image>()->color = Palette::shade;
  Image* box = Panel(panel, "Box", Place::At(0, 0, 900, 900));
  LocalizedLabel(box->gameObject(), "Title", "settings", Place::Top(-40, 820, 90), 58, TextAnchor::MiddleCenter,
                 Palette::accent);
  PreferenceToggle(box->gameObject(), "SoundSwitch", "sound", "sound", -190, {});
  PreferenceToggle(box->gameObject(), "MusicSwitch", "music", "music", -310,
                   [sound](bool on) { sound->FadeMusic(on); });

  GameObject* language = Node(box->gameObject(), "Language", Place::Top(-460, 760, 110));
  auto* select = language->AddComponent<LanguageSelect>();
  select->languages = {"ru", "en"};
  select->lang = Label(language, "Name", "", Place::At(0, 0, 420, 100), 44);
  auto prev = MakeButton(language, "LanguagePrev", "<", {{0, 0.5f}, {0, 0}, {120, 100}, {0, 0.5f}}, Palette::panelLight,
                         Palette::text, 52);
  auto next = MakeButton(language, "LanguageNext", ">", {{1, 0.5f}, {0, 0}, {120, 100}, {1, 0.5f}}, Palette::panelLight,
                         Palette::text, 52);
  OnClick(prev.button, [select] { select->Prev(); });
  OnClick(next.button, [select] { select->Next(); });
  GameObject* block = Fill(language, "InputBlock");
  block->AddComponent<Image>()->color = Palette::shade;
  block->SetActive(false);
  select->inputBlock = block;

  auto close = LocalizedButton(box->gameObject(), "CloseSettings", "close", Place::Bottom(50, 420, 120));
  OnClick(close.button, [panel] { panel->SetActive(false); });
  panel->SetActive(false);

  auto open = LocalizedButton(canvas, "Settings", "settings", {{1, 0}, {-40, 40}, {300, 110}, {1, 0}},
                              Palette::panelLight, Palette::text, 36);
  OnClick(open.button, [panel] { panel->SetActive(true); });
}

}  // namespace

void BuildMenuScene() {
  GameObject* canvas = CanvasRoot("MenuCanvas");
  // Built switched off and switched on once wired, so every component wakes with its references set.
  canvas->SetActive(false);
  Backdrop(canvas, "Backdrop");
  SoundController* sound = BuildSound(canvas);
  Label(canvas, "Title", "MORVANE", Place::Top(-70, 1000, 150), 104, TextAnchor::MiddleCenter, Palette::accent);

  // The strip: tab i rests at x = 0 when the strip is at 1200 - i * 1200.
  GameObject* viewport = Node(canvas, "Viewport", Place::At(0, Tuning::stripY, 1080, Tuning::tabHeight));
  GameObject* strip = Node(viewport, "Tabs", Place::At(1200, 0, 1080, Tuning::tabHeight));
  for (int i = 0; i < 4; ++i) {
    Image* tab = Panel(strip, "Tab" + std::to_string(i), Place::At(i * 1200.0f - 1200, 0, Tuning::tabWidth,
                                                                 Tuning::tabHeight), kTabColors[i]);
    tab->raycastTarget = false;
    if (auto picture = TabPicture(kTabPictures[i], Tuning::tabWidth, Tuning::tabHeight)) {
      tab->sprite = picture;
      tab->color = Color::white();
    }
    Image* band = Panel(tab->gameObject(), "Band", {{0.5f, 0}, {0, 0}, {Tuning::tabWidth, 150}, {0.5f, 0}},
                        Palette::shade);
    band->raycastTarget = false;
    Label(band->gameObject(), "Mark", kTabMarks[i], {{0, 0.5f}, {40, 0}, {200, 130}, {0, 0.5f}}, 96,
          TextAnchor::MiddleLeft, Palette::accent);
  }

  // The spotlight over the strip: its lamp (lit or dark), and the glow it throws while it is on.
  Image* lamp = Panel(canvas, "SpotLight", Place::Top(-236, 200, 56), Color::white());
  const auto lampOn = SolidSprite(Palette::accent, "lamp_on");
  const auto lampOff = SolidSprite(Palette::panelLight, "lamp_off");
  lamp->sprite = lampOn;
  Image* beam = Panel(canvas, "Light", Place::Top(-292, 860, 18), Palette::accent.WithAlpha(0.55f));
  beam->raycastTarget = false;
  auto* slider = strip->AddComponent<SliderController>();
  slider->speed = Tuning::stripSpeed;
  slider->deadZone = Tuning::deadZone;
  // Swipes anywhere over the strip's window.
  Image* swipeArea = viewport->AddComponent<Image>();
  swipeArea->color = Color::clear();
  auto* trigger = viewport->AddComponent<EventTrigger>();
  trigger->onBeginDrag.Add([slider](const PointerEventData& e) { slider->OnBeginDrag(e.position.x); });
  trigger->onDrag.Add([slider](const PointerEventData& e) { slider->OnDrag(e.position.x); });
  trigger->onEndDrag.Add([slider](const PointerEventData&) { slider->OnEndDrag(); });

  auto left = MakeButton(canvas, "TabLeft", "<", {{0, 0.5f}, {20, Tuning::stripY}, {110, 160}, {0, 0.5f}},
                         Palette::panelLight, Palette::text, 64);
  auto right = MakeButton(canvas, "TabRight", ">", {{1, 0.5f}, {-20, Tuning::stripY}, {110, 160}, {1, 0.5f}},
                          Palette::panelLight, Palette::text, 64);
  left.button->interactable = false;
  slider->left = left.button;
  slider->right = right.button;
  OnClick(left.button, [slider] { slider->SwipeLeft(); });
  OnClick(right.button, [slider] { slider->SwipeRight(); });

  // Heading, title and the locked-tab panel under the strip.
  Text* heading = LocalizedLabel(canvas, "ModeType", "crime_category", Place::At(0, -330, 900, 60), 36,
                                 TextAnchor::MiddleCenter, Palette::textDim);
  Text* title = Label(canvas, "Difficulty", "", Place::At(0, -400, 900, 90), 64, TextAnchor::MiddleCenter,
                      Palette::text);
  Text* achievement = LocalizedLabel(canvas, "AchievementLabel", "achievement_unlocks", Place::At(0, -460, 900, 50),
                                     30, TextAnchor::MiddleCenter, Palette::textDim);

  GameObject* lockedHolder = Node(canvas, "LockedInfo", Place::At(0, -560, 900, 130));
  GameObject* locked = Fill(lockedHolder, "Panel");
  locked->AddComponent<Image>()->color = Palette::bad.WithAlpha(0.25f);
  Text* condition = FillLabel(locked, "Condition", "", 36, TextAnchor::MiddleCenter, 16);
  auto* lockedAnim = lockedHolder->AddComponent<Animator>();
  lockedAnim->AddState("HideInfo", 0.2f);
  lockedAnim->AddState("ShowInfo", 0.2f);
  lockedAnim->OnStateEnter("HideInfo", [locked] { locked->SetActive(false); });
  lockedAnim->OnStateEnter("ShowInfo", [locked] { locked->SetActive(true); });
  locked->SetActive(false);

  auto start = LocalizedButton(canvas, "StartGame", "start", Place::Bottom(300, 640, 150));
  auto info = MakeButton(canvas, "TabInfo", "?", {{0.5f, 0}, {400, 315}, {120, 120}, {0.5f, 0}}, Palette::panelLight,
                         Palette::text, 60);

  // The description of the current tab.
  GameObject* description = Fill(canvas, "Description");
  description->AddComponent<Image>()->color = Palette::shade;
  Image* descriptionBox = Panel(description, "Box", Place::At(0, 0, 920, 1100));
  Text* descriptionText = Label(descriptionBox->gameObject(), "Text", "", Place::At(0, 60, 820, 900), 38,
                                TextAnchor::UpperLeft);
  auto closeDescription = LocalizedButton(descriptionBox->gameObject(), "CloseDescription", "close",
                                          Place::Bottom(40, 420, 120));
  OnClick(closeDescription.button, [description] { description->SetActive(false); });
  description->SetActive(false);

  // The new character's card, shown after a start, with the road into the game.
  GameObject* cardHolder = Fill(canvas, "Character");
  cardHolder->AddComponent<Image>()->color = Palette::shade;
  Profile* card = ProfileCard(cardHolder, "Card", Place::At(0, 140, 960, 800), false);
  auto* loader = cardHolder->AddComponent<SceneLoader>();
  loader->delay = Tuning::sceneLoaderDelay;
  auto play = LocalizedButton(cardHolder, "PlayGame", "play", Place::Bottom(300, 640, 150));
  OnClick(play.button, [loader] { loader->LoadScene(2); });
  auto change = LocalizedButton(cardHolder, "ChangeCharacter", "change_character", Place::Bottom(140, 640, 120),
                                Palette::panelLight, Palette::text, 38);
  auto* changer = cardHolder->AddComponent<ChangeCharacterController>();
  OnClick(change.button, [changer] { changer->ShowAdAndSetMode(); });
  cardHolder->SetActive(false);

  auto* select = canvas->AddComponent<SelectManager>();
  select->profile = card;
  select->description = description;
  select->descrText = descriptionText;
  select->spotLight = lamp;
  select->lightOn = lampOn;
  select->lightOff = lampOff;
  select->LightsDelay = Tuning::lightsDelay;
  select->Light = beam->gameObject();
  select->conditionText = condition;
  select->modeType = heading->gameObject()->GetComponent<LocalizationText>();
  select->diff = title;
  select->blockedInfoAnim = lockedAnim;
  select->button = start.button;
  select->slider = slider;
  select->soundController = sound;
  select->achievmentLabel = achievement->gameObject();
  changer->onReward.Add([select] { select->SetMode(); });
  OnClick(start.button, [select] { select->SetMode(); });
  OnClick(info.button, [select] { select->ShowDescription(); });

  BuildSettings(canvas, sound);
  canvas->SetActive(true);
}
