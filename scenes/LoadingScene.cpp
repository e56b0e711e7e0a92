#include "scenes/LoadingScene.h"

#include <memory>

#include "analytics/EventsTrackingManager.h"
#include "meta/GameServicePanel.h"
#include "meta/SocialManager.h"
#include "ostrel/MainThreadInvoker.h"
#include "platform/services/Services.h"
#include "platform/ui/Slider.h"
#include "save/AutoSave.h"
#include "save/DatabaseHandler.h"
#include "save/DialogManager.h"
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

using kit::Palette;
using kit::Place;

// Tuned values of the scene.
struct Tuned {
  static constexpr float curtainFade = 0.5f;   // SceneSwitch.fadeTime
  static constexpr int runSortingOrder = 100;  // the run-long canvases draw over every scene
  static constexpr float barWidth = 840, barHeight = 36;
  static constexpr float barY = 360;  // from the bottom
  static constexpr const char* backdrop = "Backgrounds/9126b15f-4d28-4b89-acc7-959fa832bc88";
};

Text* LocalizedLabel(GameObject* parent, const char* name, const char* key, const Place& place, int fontSize) {
  Text* label = kit::Label(parent, name, key, place, fontSize);
  auto* localized = label->gameObject()->AddComponent<LocalizationText>();
  localized->key = key;
  localized->text = label;
  return label;
}

// The managers that stay for the whole run; each registers itself and removes a later copy.
void BuildRunManagers() {
  GameObject* managers = GameObject::Create("Managers");
  managers->AddComponent<MainThreadInvoker>();
  managers->AddComponent<EventsTrackingManager>();
  managers->AddComponent<AutoSave>();

  // The server client and its no-connection pop-up.
  GameObject* requests = kit::CanvasRoot("Requests", Tuned::runSortingOrder + 1);
  requests->SetActive(false);
  GameObject* popUp = kit::Panel(requests, "NoConnection", Place::Top(-80, 960, 200), Palette::panel)->gameObject();
  Text* popUpText = kit::Label(popUp, "Text", "", Place::At(0, 0, 900, 180), 38);
  auto* popUpLocalized = popUpText->gameObject()->AddComponent<LocalizationText>();
  popUpLocalized->key = "no_internet";
  popUpLocalized->text = popUpText;
  popUp->SetActive(false);
  auto* check = requests->AddComponent<InternetConnectionCheck>();
  check->popUp = popUp;
  requests->AddComponent<Requests>()->internetCheck = check;
  requests->SetActive(true);

  // The curtain and the loading indicator of the scene switch.
  GameObject* switcher = kit::CanvasRoot("SceneSwitch", Tuned::runSortingOrder);
  switcher->SetActive(false);
  Image* curtain = kit::Backdrop(switcher, "Curtain", Color{0, 0, 0, 0});
  curtain->raycastTarget = false;
  GameObject* indicator = kit::Node(switcher, "LoadingIndicator", Place::Bottom(160, 600, 80));
  Text* indicatorText = LocalizedLabel(indicator, "Text", "loading", Place::At(0, 0, 600, 80), 40);
  indicatorText->color = Palette::accent;
  indicator->SetActive(false);
  auto* sceneSwitch = switcher->AddComponent<SceneSwitch>();
  sceneSwitch->curtain = curtain;
  sceneSwitch->loadingIndicator = indicator;
  sceneSwitch->fadeTime = Tuned::curtainFade;
  switcher->SetActive(true);

  // The two-button dialog (the choice between two saved games).
  GameObject* dialogCanvas = kit::CanvasRoot("Dialog", Tuned::runSortingOrder + 2);
  Image* dialogPanel = kit::Panel(dialogCanvas, "DialogPanel", Place::At(0, 0, 940, 720));
  GameObject* dialogObject = dialogPanel->gameObject();
  dialogObject->SetActive(false);
  Text* title = kit::Label(dialogObject, "Title", "", Place::Top(-40, 860, 110), 50);
  title->color = Palette::accent;
  Text* body = kit::Label(dialogObject, "Body", "", Place::At(0, 40, 860, 320), 36);
  auto a = kit::MakeButton(dialogObject, "ButtonA", "", {{0.5f, 0}, {-220, 60}, {400, 130}, {0.5f, 0}});
  auto b = kit::MakeButton(dialogObject, "ButtonB", "", {{0.5f, 0}, {220, 60}, {400, 130}, {0.5f, 0}}, Palette::cold,
                           Palette::text);
  auto* dialog = dialogObject->AddComponent<DialogManager>();
  dialog->_title = title;
  dialog->_body = body;
  dialog->_buttonA = a.button;
  dialog->_buttonB = b.button;
  dialogObject->SetActive(true);  // registers, then hides itself

  // The game service's achievements and leaderboard pages, opened from the quest window of any scene.
  GameObject* pagesCanvas = kit::CanvasRoot("GameServicePages", Tuned::runSortingOrder + 1);
  pagesCanvas->SetActive(false);
  GameObject::DontDestroyOnLoad(pagesCanvas);
  GameObject* pagesPanel = kit::Panel(pagesCanvas, "Panel", Place::At(0, 0, 960, 1500))->gameObject();
  Text* pagesTitle = kit::Label(pagesPanel, "Title", "", Place::Top(-40, 880, 110), 52);
  pagesTitle->color = Palette::accent;
  Text* pagesBody = kit::Label(pagesPanel, "Body", "", Place::At(0, 20, 880, 1160), 34, TextAnchor::UpperLeft);
  auto close = kit::MakeButton(pagesPanel, "Close", "OK", Place::Bottom(50, 360, 120));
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
  if (auto texture = Services::Resources().LoadTexture(Tuned::backdrop)) {
    backdrop->sprite = Sprite::Create(std::move(texture));
    backdrop->color = Color::white();
  }
  Text* title = kit::Label(root, "Title", "MORVANE", Place::Top(-260, 1000, 180), 120);
  title->color = Palette::accent;

  // The progress bar: a track with a fill stretched up to the value.
  Image* track = kit::Panel(root, "LoadingProgress", Place::Bottom(Tuned::barY, Tuned::barWidth, Tuned::barHeight),
                            Palette::panelLight);
  // The slider moves the fill's anchors, so the fill itself adds no size of its own.
  Image* fill = kit::Fill(track->gameObject(), "Fill")->AddComponent<Image>();
  fill->color = Palette::accent;
  auto* bar = track->gameObject()->AddComponent<Slider>();
  bar->interactable = false;
  bar->fillRect = fill->rectTransform();

  // The version label; pressing it copies the text (with the user id) to the clipboard.
  auto version =
      kit::MakeButton(root, "Version", "", Place::Bottom(60, 700, 70), Color{0, 0, 0, 0}, Palette::textDim, 30);
  auto* versionController = version.button->gameObject()->AddComponent<VersionController>();
  versionController->versionText = version.label;
  Ref<VersionController> copier(versionController);
  kit::OnClick(version.button, [copier] {
    if (copier) copier->Copy();
  });

  // The update notice: the version gate's own object, shown when the application is too old.
  Image* notice = kit::Panel(root, "UpdateNotice", Place::At(0, 0, 940, 520));
  GameObject* noticeObject = notice->gameObject();
  const bool russian = LocalizationManager::Language() == "ru";
  kit::Label(noticeObject, "Text",
             russian ? "Вышла новая версия игры. Обновите приложение, чтобы продолжить."
                     : "A new version of the game is out. Update the application to carry on.",
             Place::At(0, 0, 860, 440), 42);
  noticeObject->SetActive(false);
  auto* gate = noticeObject->AddComponent<VersionComparer>();

  // The start-up tasks and the loading sequence.
  root->AddComponent<DatabaseHandler>();
  root->AddComponent<LocalizationManager>();
  root->AddComponent<RemoteConfig>()->versionComparer = gate;
  root->AddComponent<SocialManager>();
  root->AddComponent<BackgroundsDownloader>();
  auto* items = root->AddComponent<ItemsManager>();
  auto* loadManager = root->AddComponent<LoadManager>();
  loadManager->loadingProgress = bar;
  loadManager->itemsManager = items;
  root->SetActive(true);
  // The item picture refresh (ItemsManager::CheckItems) is not started here: the icons shown come from
  // the packaged resources, and its burst of parallel downloads holds every worker of the in-process
  // server on idle keep-alive connections, stalling the start-up requests behind it for seconds.
}
