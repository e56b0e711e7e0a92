// Drives one turn of the story in the game scene: asks the server for the next event, opens the
// windows of the turn one after another by listening to their notifications, sends the chosen
// variant, swaps in the new state and decides after the results where the story goes next.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Notification.h"
#include "platform/engine/Run.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "startup/LoadManager.h"
#include "story/records/Records.h"
#include "turn/WindowController.h"

class Animator;
class BGSwitch;
class InfoController;
class ResultWindowController;

// Wired by the scene on an inactive object, then switched on: it listens to the windows from OnEnable.
class GameManager : public Component, public IFirstTurn {
 public:
  COMPONENT_CLONE(GameManager)

  // The texts of the one-time explanations and the birthday alert, and their preferences.
  static constexpr const char* SHOWED_RANK_INFO = "ShowedRankInfo";
  static constexpr const char* SHOWED_DEBT_INFO = "ShowedDebtInfo";
  static constexpr const char* SHOWED_RELATIONS_INFO = "ShowedRelationsInfo";
  static constexpr const char* GAME_DESCRIPTIONS = "RU/GameDescriptions";
  static constexpr const char* BIRTHDAY_ALERT = "birthday_alert";
  static constexpr const char* DEFAULT_BACKGROUND = "9126b15f-4d28-4b89-acc7-959fa832bc88";

  static GameManager*& Ins() { return Run::Current().Get<Registered>().Ins; }

  // All set by the scene.
  Ref<Button> goForward;
  Ref<Component> questFolder;  // the quest list; its object comes on after a sentence's first event
  Ref<GameObject> description;
  Ref<::Text> descriptionText;
  Ref<::BGSwitch> BGSwitch;
  Ref<WindowController> finalPage;
  Ref<WindowController> finalEndlessPage;
  Ref<InfoController> infoPanel;
  Ref<WindowController> dialogWindow;
  Ref<WindowController> IncrLuck;
  Ref<WindowController> IncrLuckWithStat;
  Ref<WindowController> conse;
  Ref<ResultWindowController> results;  // read by the state holder to mark its sub-windows
  std::vector<Quest> quests;
  bool showedBirthdayInfo = false;

  void NewEvent() override;
  // A debugging entry: asks for the event with this id (ignored for ids of one character or none).
  void NewEvent(const std::string& id);
  // Reopens the event restored from the save without asking the server.
  void LoadCurrentEvent() override;
  void JumpToNextEvent();

  void OnVariantsHide();
  void OnIncrLuckClosed();
  void OnConsequensesHide();
  void OnResultsHide();
  void OnInfoPanelShow();

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void AfterMove();
  // The end page of the mode played: it reports the end of the game.
  void ShowEndPage();
  // The status panel's state machine ("Disable", "Enable").
  Animator* PanelAnimator() const;
  void SetPanelDisabled(bool disabled);
  bool ShowDescriptionOnce(const char* preference, size_t index);
  void ShowDescription(const std::string& key);

  // A listener on one window's notification. The window may go first when the scene unloads, so
  // the listener is removed only from a window that still exists.
  struct WindowListener {
    Ref<WindowController> window;
    Notification<> WindowController::*notification = nullptr;
    ListenerId id = 0;
  };
  void Listen(WindowController* window, bool closed, std::function<void()> handler);
  void StopListening();

  // A copy of the component listens for itself: the list is not copied.
  struct Listeners {
    std::vector<WindowListener> items;
    Listeners() = default;
    Listeners(const Listeners&) {}
    Listeners& operator=(const Listeners&) { return *this; }
  };
  Listeners listeners_;

  // The run's turn controller.
  struct Registered {
    GameManager* Ins = nullptr;
  };
};
