// The settings window: a column of rows in a box over a shade. The switches and the text speed first,
// the language, then the store link and the reset; a debug build's line and the close control at the foot.
#include "scenes/menu/SettingsWindowBuilder.h"

#include <string>

#include "meta/SettingsWindowController.h"
#include "platform/services/Services.h"
#include "platform/ui/Toggle.h"
#include "presentation/SoundController.h"
#include "scenes/ControlNames.h"
#include "scenes/GameWidgets.h"
#include "scenes/SceneKit.h"
#include "startup/LanguageSelect.h"
#include "startup/LocalizationText.h"

namespace menuscene {

using namespace kit;

namespace {

struct SettingsLayout {
  Place box = Place::At(0, 0, 920, 1500);
  LabelShape title{Place::Top(-40, 820, 90), {58, TextAnchor::MiddleCenter, Palette::accent}};
  // The rows from the box's top: each row is `row` wide and tall, its label on the left.
  Vector2 row{780, 100};
  float soundY = -170;
  float musicY = -290;
  float skipTypingY = -410;
  float textSpeedY = -530;
  float voiceY = -650;
  float languageY = -770;
  LabelShape rowLabel{Place::Left(0, 0, 660, 100), {40, TextAnchor::MiddleLeft}};
  Place switchBox = Place::Right(0, 0, 100, 80);
  float checkMargin = 14;
  // The text speed's name in a face at its row's right end, like a switch's, so that it reads as
  // something to tap, and as the row's value in the console. A tap on the row moves to the next speed.
  Vector2 speedFace{260, 80};
  TextLook speedName{38, TextAnchor::MiddleCenter, Palette::accent};
  LabelShape languageName{Place::At(0, 0, 420, 100), {44}};
  ButtonShape languagePrev{Place::Left(0, 0, 120, 100), {Palette::panelLight, Palette::text, 52}};
  ButtonShape languageNext{Place::Right(0, 0, 120, 100), {Palette::panelLight, Palette::text, 52}};
  ButtonShape rate{Place::Top(-910, 640, 110), {Palette::panelLight, Palette::text, 40}};
  ButtonShape reset{Place::Top(-1050, 640, 110), {Palette::bad, Palette::backdrop, 40}};
  LabelShape debugLine{Place::Top(-1190, 820, 60), {30, TextAnchor::MiddleCenter, Palette::textDim}};
  ButtonShape close{Place::Bottom(50, 420, 120)};
  ButtonShape open{Place::BottomRight(-40, 40, 300, 110), {Palette::panelLight, Palette::text, 36}};
};
constexpr SettingsLayout kSettings{};

// A row that is one control as a whole: a tap anywhere on it counts, and its label names it (in the
// console too).
GameObject* Row(GameObject* box, const char* name, std::string labelKey, float y) {
  const SettingsLayout& layout = kSettings;
  GameObject* row = Node(box, name, Place::Top(y, layout.row.x, layout.row.y));
  row->AddComponent<Image>()->color = Color::clear();
  LocalLabel(row, "Label", std::move(labelKey), layout.rowLabel);
  return row;
}

// A switch at the right of its row; the controller binds it to its preference.
Toggle* Switch(GameObject* box, const char* name, std::string labelKey, float y) {
  const SettingsLayout& layout = kSettings;
  GameObject* row = Row(box, name, std::move(labelKey), y);
  Image* face = Panel(row, "Box", layout.switchBox, Palette::panelLight);
  face->raycastTarget = false;
  Image* check = Fill(face->gameObject(), "Check", layout.checkMargin)->AddComponent<Image>();
  check->color = Palette::accent;
  check->raycastTarget = false;
  auto* toggle = row->AddComponent<Toggle>();
  toggle->graphic = check;
  return toggle;
}

void TextSpeedRow(GameObject* box, SettingsWindowController* settings) {
  const SettingsLayout& layout = kSettings;
  GameObject* row = Row(box, ControlName::TEXT_SPEED, "text_speed", layout.textSpeedY);
  auto* button = row->AddComponent<Button>();
  Image* face = Panel(row, "TextSpeedFace", Place::Right(0, 0, layout.speedFace.x, layout.speedFace.y),
                      Palette::panelLight);
  face->raycastTarget = false;
  settings->textSpeedName = LocalLabel(face->gameObject(), "TextSpeedName", "",
                                       {Place::At(0, 0, layout.speedFace.x, layout.speedFace.y), layout.speedName});
  settings->textSpeedName->gameObject()->GetComponent<Text>()->raycastTarget = false;
  OnClick(button, [settings] { settings->NextTextSpeed(); });
}

void LanguageRow(GameObject* box) {
  const SettingsLayout& layout = kSettings;
  GameObject* language = Node(box, "Language", Place::Top(layout.languageY, layout.row.x, layout.row.y));
  auto* select = language->AddComponent<LanguageSelect>();
  select->languages = {"ru", "en"};
  select->lang = Label(language, "Name", "", layout.languageName);
  auto prev = MakeButton(language, ControlName::LANGUAGE_PREV, "<", layout.languagePrev);
  auto next = MakeButton(language, ControlName::LANGUAGE_NEXT, ">", layout.languageNext);
  ReadAsWords(prev.label, "read_language_previous");
  ReadAsWords(next.label, "read_language_next");
  OnClick(prev.button, [select] { select->Prev(); });
  OnClick(next.button, [select] { select->Next(); });
  GameObject* block = Fill(language, "InputBlock");
  block->AddComponent<Image>()->color = Palette::shade;
  block->SetActive(false);
  select->inputBlock = block;
}

}  // namespace

SettingsWindowController* BuildSettingsWindow(GameObject* canvas, SoundController* sound) {
  const SettingsLayout& layout = kSettings;
  // The menu's button that opens the window lies under the window's shade, out of reach while it is open.
  auto open = LocalButton(canvas, ControlName::SETTINGS, "settings", layout.open);
  GameObject* panel = Fill(canvas, "SettingsPanel");
  panel->AddComponent<Image>()->color = Palette::shade;
  GameObject* box = Panel(panel, "Box", layout.box)->gameObject();
  LocalLabel(box, "Title", "settings", layout.title);

  auto* settings = panel->AddComponent<SettingsWindowController>();
  settings->soundToggle = Switch(box, ControlName::SOUND_SWITCH, "sound", layout.soundY);
  settings->musicToggle = Switch(box, ControlName::MUSIC_SWITCH, "music", layout.musicY);
  settings->musicToggle->onValueChanged.Add([sound](bool on) { sound->FadeMusic(on); });
  settings->skipTypingToggle = Switch(box, ControlName::SKIP_TYPING_SWITCH, "skip_typing", layout.skipTypingY);
  TextSpeedRow(box, settings);
  settings->voiceToggle = Switch(box, ControlName::VOICE_SWITCH, "voice", layout.voiceY);
  LanguageRow(box);

  auto rate = LocalButton(box, ControlName::RATE_APP, "rate_app", layout.rate);
  OnClick(rate.button, [settings] { settings->RateApp(); });
  auto reset = LocalButton(box, ControlName::RESET_PROGRESS, "reset_progress", layout.reset);
  OnClick(reset.button, [settings] { settings->ResetAll(); });
  Text* debugLine = Label(box, "DebugBuild", "debug " + Services::App().Version(), layout.debugLine);
  settings->moveTo = debugLine->gameObject();

  auto close = LocalButton(box, ControlName::CLOSE_SETTINGS, "close", layout.close);
  OnClick(close.button, [panel] { panel->SetActive(false); });
  panel->SetActive(false);

  OnClick(open.button, [panel] { panel->SetActive(true); });
  return settings;
}

}  // namespace menuscene
