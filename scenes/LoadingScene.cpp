#include "scenes/LoadingScene.h"

#include <memory>

#include "analytics/EventsTrackingManager.h"
#include "analytics/OKCore.h"
#include "meta/AdsManager.h"
#include "meta/GameServicePanel.h"
#include "meta/SocialManager.h"
#include "ostrel/Clock.h"
#include "ostrel/MainThreadInvoker.h"
#include "ostrel/TickingMachine.h"
#include "platform/services/Services.h"
#include "platform/ui/Slider.h"
#include "save/AutoSave.h"
#include "save/CloudBehindMarker.h"
#include "save/DatabaseHandler.h"
#include "save/DialogManager.h"
#include "scenes/ControlNames.h"
#include "scenes/GameWidgets.h"
#include "scenes/SceneKit.h"
#include "startup/BackgroundsDownloader.h"
#include "startup/ItemsManager.h"
#include "startup/LoadManager.h"
#include "startup/LocalizationManager.h"
#include "startup/LocalizationText.h"
#include "startup/RemoteConfig.h"
#include "startup/SceneSwitch.h"
#include "startup/VersionComparer.h"
#include "startup/VersionController.h"
#include "story/client/InternetConnectionCheck.h"
#include "story/client/Requests.h"

namespace {

using kit::ButtonShape;
using kit::LabelShape;
using kit::Palette;
using kit::Place;

// The canvases that stay for the whole run draw over every scene, each at its own order.
struct RunCanvases {
  int sceneSwitch = 100;
  int requests = 101;  // the no-connection pop-up
  int gameServicePages = 101;
  int dialog = 102;
};
constexpr RunCanvases kRunCanvases{};

struct RunTimers {
  float tickTime = 1.0f;  // seconds; the prize counters count one second a tick
};
constexpr RunTimers kRunTimers{};

// The no-connection pop-up at the top of the canvas, and the line along the very top that says the cloud
// copy of the game is behind.
struct ConnectionLayout {
  Place popUp = Place::Top(-80, 960, 200);
  LabelShape text{Place::At(0, 0, 900, 180), {38}};
  LabelShape cloudBehind{Place::Top(-2, 1000, 36), {26, TextAnchor::MiddleCenter, Palette::textDim}};
};
constexpr ConnectionLayout kConnection{};

// The scene switch's curtain over the whole canvas and its loading line near the foot.
struct SceneSwitchLayout {
  float curtainFade = 0.5f;  // seconds
  Place indicator = Place::Bottom(160, 600, 80);
  LabelShape text{Place::At(0, 0, 600, 80), {40, TextAnchor::MiddleCenter, Palette::accent}};
};
constexpr SceneSwitchLayout kSceneSwitch{};

// The two-button dialog: title, body, and the two choices side by side at its foot.
struct DialogLayout {
  Place panel = Place::At(0, 0, 940, 720);
  LabelShape title{Place::Top(-40, 860, 110), {50, TextAnchor::MiddleCenter, Palette::accent}};
  LabelShape body{Place::At(0, 40, 860, 320), {36}};
  ButtonShape a{Place::Pinned({0.5f, 0}, -220, 60, 400, 130)};
  ButtonShape b{Place::Pinned({0.5f, 0}, 220, 60, 400, 130), {Palette::cold, Palette::text, 44}};
};
constexpr DialogLayout kDialog{};

// The game service's achievements and leaderboard pages: a tall panel of text with its close control.
struct GameServicePagesLayout {
  Place panel = Place::At(0, 0, 960, 1500);
  LabelShape title{Place::Top(-40, 880, 110), {52, TextAnchor::MiddleCenter, Palette::accent}};
  LabelShape body{Place::At(0, 20, 880, 1160), {34, TextAnchor::UpperLeft}};
  ButtonShape close{Place::Bottom(50, 360, 120)};
};
constexpr GameServicePagesLayout kGameServicePages{};

// The loading scene itself: the title over the backdrop, the progress bar, the version line at the
// foot, the update notice in the middle.
struct LoadingLayout {
  const char* backdrop = "Backgrounds/9126b15f-4d28-4b89-acc7-959fa832bc88";
  LabelShape title{Place::Top(-260, 1000, 180), {120, TextAnchor::MiddleCenter, Palette::accent}};
  Place bar = Place::Bottom(360, 840, 36);
  ButtonShape version{Place::Bottom(60, 700, 70), {Color{0, 0, 0, 0}, Palette::textDim, 30}};
  Place notice = Place::At(0, 0, 940, 520);
  LabelShape noticeText{Place::At(0, 0, 860, 440), {42}};
};
constexpr LoadingLayout kLoading{};

// A label that shows its key until the localization replaces it.
Text* LocalizedLabel(GameObject* parent, const char* name, const char* key, const LabelShape& shape) {
  Text* label = kit::Label(parent, name, key, shape);
  auto* localized = label->gameObject()->AddComponent<LocalizationText>();
  localized->key = key;
  localized->text = label;
  return label;
}

// The managers that stay for the whole run; each registers itself and removes a later copy.
void BuildRunManagers() {
  GameObject* managers = GameObject::Create("Managers");
  managers->AddComponent<MainThreadInvoker>();
  // One tick a second in every scene, for the prize counters' countdowns and the tick actions.
  managers->AddComponent<Ostrel::TickingMachine>()->tickTime = kRunTimers.tickTime;
  // The world-time gap is asked for once a run.
  managers->AddComponent<Ostrel::Clock>();
  managers->AddComponent<EventsTrackingManager>();
  // One video held ready for each place that pays for one, from the advertising units of the settings.
  auto* ads = managers->AddComponent<AdsManager>();
  const Settings& settings = Services::GetSettings();
  ads->karmaAdID = settings.GetString("ads.karma_unit_id", "karma");
  ads->moneyAdID = settings.GetString("ads.money_unit_id", "money");
  ads->swapAdID = settings.GetString("ads.swap_unit_id", "swap");
  managers->AddComponent<AutoSave>();
  // In a web page the social network's page reaches the game through an object of its own name.
  if (Services::App().Platform() == RuntimePlatform::WebGL) GameObject::Create("OKCore")->AddComponent<OKCore>();

  // The server client and its no-connection pop-up.
  GameObject* requests = kit::CanvasRoot("Requests", kRunCanvases.requests);
  requests->SetActive(false);
  GameObject* popUp = kit::Panel(requests, "NoConnection", kConnection.popUp, Palette::panel)->gameObject();
  Text* popUpText = kit::Label(popUp, "Text", "", kConnection.text);
  auto* popUpLocalized = popUpText->gameObject()->AddComponent<LocalizationText>();
  popUpLocalized->key = "no_internet";
  popUpLocalized->text = popUpText;
  popUp->SetActive(false);
  Text* behind = LocalizedLabel(requests, "CloudBehind", "cloud_save_behind", kConnection.cloudBehind);
  behind->raycastTarget = false;
  behind->gameObject()->SetActive(false);
  requests->AddComponent<CloudBehindMarker>()->marker = behind->gameObject();
  auto* check = requests->AddComponent<InternetConnectionCheck>();
  check->popUp = popUp;
  requests->AddComponent<Requests>()->internetCheck = check;
  requests->SetActive(true);

  // The curtain and the loading indicator of the scene switch.
  GameObject* switcher = kit::CanvasRoot("SceneSwitch", kRunCanvases.sceneSwitch);
  switcher->SetActive(false);
  Image* curtain = kit::Backdrop(switcher, "Curtain", Color{0, 0, 0, 0});
  curtain->raycastTarget = false;
  GameObject* indicator = kit::Node(switcher, "LoadingIndicator", kSceneSwitch.indicator);
  LocalizedLabel(indicator, "Text", "loading", kSceneSwitch.text);
  indicator->SetActive(false);
  auto* sceneSwitch = switcher->AddComponent<SceneSwitch>();
  sceneSwitch->curtain = curtain;
  sceneSwitch->loadingIndicator = indicator;
  sceneSwitch->fadeTime = kSceneSwitch.curtainFade;
  switcher->SetActive(true);

  // The two-button dialog (the choice between two saved games).
  GameObject* dialogCanvas = kit::CanvasRoot("Dialog", kRunCanvases.dialog);
  Image* dialogPanel = kit::Panel(dialogCanvas, "DialogPanel", kDialog.panel);
  GameObject* dialogObject = dialogPanel->gameObject();
  dialogObject->SetActive(false);
  Text* title = kit::Label(dialogObject, "Title", "", kDialog.title);
  Text* body = kit::Label(dialogObject, "Body", "", kDialog.body);
  auto a = kit::MakeButton(dialogObject, ControlName::DIALOG_BUTTON_A, "", kDialog.a);
  auto b = kit::MakeButton(dialogObject, ControlName::DIALOG_BUTTON_B, "", kDialog.b);
  auto* dialog = dialogObject->AddComponent<DialogManager>();
  dialog->_title = title;
  dialog->_body = body;
  dialog->_buttonA = a.button;
  dialog->_buttonB = b.button;
  dialogObject->SetActive(true);  // registers, then hides itself

  // The game service's achievements and leaderboard pages, opened from the quest window of any scene.
  GameObject* pagesCanvas = kit::CanvasRoot("GameServicePages", kRunCanvases.gameServicePages);
  pagesCanvas->SetActive(false);
  GameObject::DontDestroyOnLoad(pagesCanvas);
  GameObject* pagesPanel = kit::Panel(pagesCanvas, "Panel", kGameServicePages.panel)->gameObject();
  Text* pagesTitle = kit::Label(pagesPanel, "Title", "", kGameServicePages.title);
  Text* pagesBody = kit::Label(pagesPanel, "Body", "", kGameServicePages.body);
  auto close = kit::MakeButton(pagesPanel, ControlName::GAME_SERVICE_CLOSE, "OK", kGameServicePages.close);
  auto* pages = pagesCanvas->AddComponent<GameServicePanel>();
  pages->panel = pagesPanel;
  pages->title = pagesTitle;
  pages->body = pagesBody;
  Ref<GameServicePanel> pagesRef(pages);
  kit::OnClick(close.button, [pagesRef] {
    if (pagesRef) pagesRef->Close();
  });
  pagesCanvas->SetActive(true);
}

}  // namespace

void BuildLoadingScene() {
  BuildRunManagers();

  GameObject* root = kit::CanvasRoot("LoadingCanvas");
  root->SetActive(false);
  Image* backdrop = kit::Backdrop(root, "Backdrop");
  if (auto texture = Services::Resources().LoadTexture(kLoading.backdrop)) {
    backdrop->sprite = Sprite::Create(std::move(texture));
    backdrop->color = Color::white();
  }
  kit::Label(root, "Title", "MORVANE", kLoading.title);

  // The progress bar: a track with a fill stretched up to the value.
  Image* track = kit::Panel(root, "LoadingProgress", kLoading.bar, Palette::panelLight);
  // The slider moves the fill's anchors, so the fill itself adds no size of its own.
  Image* fill = kit::Fill(track->gameObject(), "Fill")->AddComponent<Image>();
  fill->color = Palette::accent;
  auto* bar = track->gameObject()->AddComponent<Slider>();
  bar->interactable = false;
  bar->fillRect = fill->rectTransform();

  // The version label; pressing it copies the text (with the user id) to the clipboard.
  auto version = kit::MakeButton(root, ControlName::VERSION, "", kLoading.version);
  auto* versionController = version.button->gameObject()->AddComponent<VersionController>();
  versionController->versionText = version.label;
  Ref<VersionController> copier(versionController);
  kit::OnClick(version.button, [copier] {
    if (copier) copier->Copy();
  });

  // The update notice: the version gate's own object, shown when the application is too old.
  Image* notice = kit::Panel(root, "UpdateNotice", kLoading.notice);
  GameObject* noticeObject = notice->gameObject();
  const bool russian = LocalizationManager::Language() == "ru";
  kit::Label(noticeObject, "Text",
             russian ? "Вышла новая версия игры. Обновите приложение, чтобы продолжить."
                     : "A new version of the game is out. Update the application to carry on.",
             kLoading.noticeText);
  noticeObject->SetActive(false);
  auto* gate = noticeObject->AddComponent<VersionComparer>();

  // The start-up tasks and the loading sequence.
  root->AddComponent<DatabaseHandler>();
  root->AddComponent<LocalizationManager>();
  root->AddComponent<RemoteConfig>()->versionComparer = gate;
  root->AddComponent<SocialManager>();
  root->AddComponent<BackgroundsDownloader>();
  auto* items = root->AddComponent<ItemsManager>();
  kit::SceneSound(root, kit::Clips::loadingTheme);
  auto* loadManager = root->AddComponent<LoadManager>();
  loadManager->loadingProgress = bar;
  loadManager->itemsManager = items;
  root->SetActive(true);
  // The downloaded copies of the item pictures are refreshed beside the loading, a few at a time.
  items->CheckItems();
}
