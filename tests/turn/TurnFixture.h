// A game scene built as the scene builder would for the windows of a turn: the turn controller, the
// status panel with its forward button, the variant window, both luck boost windows, the consequences
// window, a results window and end pages that only report their opening, the description panel, and
// the animation bindings that close each window. The server is a scripted fake.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "analytics/EventsTrackingManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorStates.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/MemoryResources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "startup/BGSwitch.h"
#include "startup/LocalizationManager.h"
#include "startup/LocalizationText.h"
#include "tests/story/ScriptedStoryFixture.h"
#include "turn/ConsequensesWindowController.h"
#include "turn/DialogWindowController.h"
#include "turn/GameManager.h"
#include "turn/IncrLuckController.h"
#include "turn/IncrLuckWithStats.h"
#include "turn/InfoController.h"
#include "turn/LetterController.h"
#include "turn/ResultWindowController.h"

// The results window as far as the turn sees it: it opens, reports, and closes when the test says.
class ResultsProbe : public ResultWindowController {
 public:
  // Counts openings and is not lowered by Hide, so a test can tell a second opening from the
  // first.
  int shows = 0;
  // Calls the base WindowController directly and skips ResultWindowController::Show, so nothing of
  // the real results window runs. Hide does the same.
  void Show() override {
    ++shows;
    gameObject()->SetActive(true);
    WindowController::Show();
  }
  void Hide() override {
    gameObject()->SetActive(false);
    WindowController::Hide();
  }
};

// An end page that only counts its openings.
class PageProbe : public WindowController {
 public:
  int shows = 0;
  // Leaves the object's activity to the base class; tests look at the count instead.
  void Show() override {
    ++shows;
    WindowController::Show();
  }
};

// An empty component, needed because the controller's questFolder field takes a component and not
// a game object.
class QuestListProbe : public Component {};

// A test calls Build, may then adjust the scene, calls Open, and drives the turn with the press
// helpers at the end. The pointers below are null until Build has run. They only refer to scene
// objects, and the fixture never deletes them itself.
class TurnFixture : public ScriptedStoryFixture {
 protected:
  // Length of the opening and the closing state of each window. A window's end events come this
  // long after the state begins, so tests have to wait for them and cannot expect them within the
  // same call.
  static constexpr float WINDOW_ANIMATION = 0.25f;
  static constexpr float BUTTON_ANIMATION = 0.1f;

  GameObject* root = nullptr;
  GameManager* game = nullptr;
  InfoController* panel = nullptr;
  Animator* panelAnimator = nullptr;
  Button* forward = nullptr;
  DialogWindowController* dialog = nullptr;
  // Position i is the button that chooses variant i, in the same order as dialog->buttons.
  std::vector<Button*> answers;
  // The same objects as in dialog->blocked.
  std::vector<GameObject*> locked;
  // One panel shared by the variant window and both luck windows.
  GameObject* purchasePanel = nullptr;
  IncrLuckController* luck = nullptr;
  IncrLuckWithStats* luckWithStats = nullptr;
  ConsequensesWindowController* conse = nullptr;
  Button* continueButton = nullptr;
  ResultsProbe* results = nullptr;
  PageProbe* finalPage = nullptr;
  PageProbe* finalEndlessPage = nullptr;
  GameObject* description = nullptr;
  ::Text* descriptionText = nullptr;
  Button* closeDescription = nullptr;
  GameObject* questFolder = nullptr;
  BGSwitch* background = nullptr;
  // Raised by the WindowClosed event of the consequences window.
  int consequencesClosed = 0;

  TurnFixture() {
    services.app().language = SystemLanguage::English;
    services.resources().AddText("Localizations/en", R"({
      "birthday_alert": "Happy birthday", "rank_info": "About rank", "debt_info": "About debt",
      "relations_info": "About relations", "ev_text": "The guard looks at you.", "out_text": "You got away.",
      "v_talk": "Talk", "v_fight": "Fight", "v_bribe": "Bribe", "v_locked": "Use a knife", "strength": "Strength"
    })");
    // The three listed keys have their texts in the English pack above.
    services.resources().AddText("RU/GameDescriptions", R"(["rank_info", "debt_info", "relations_info"])");
    // The last events are static and outlive a fixture, so they are cleared both here and in the
    // destructor.
    LetterController::lastEvents().reset();
  }
  ~TurnFixture() override { LetterController::lastEvents().reset(); }

  FakeHttp& http() { return services.http(); }

  // Adds states but no transitions, unlike the animators of the panel and the luck windows, which
  // move on through transitions of their own.
  static Animator* WindowAnimator(GameObject* object) {
    auto* animator = object->AddComponent<Animator>();
    animator->AddState("Idle", 0, true);
    animator->AddState(AnimatorState::ENABLE, WINDOW_ANIMATION);
    animator->AddState(AnimatorState::DISABLE, WINDOW_ANIMATION);
    return animator;
  }
  static Animator* ButtonAnimator(GameObject* object) {
    auto* animator = object->AddComponent<Animator>();
    animator->AddState("Idle", 0, true);
    animator->AddState(AnimatorState::ENABLE, BUTTON_ANIMATION);
    animator->AddState(AnimatorState::DISABLE, BUTTON_ANIMATION);
    return animator;
  }
  static ::Text* AddText(const std::string& name, GameObject* parent) {
    return GameObject::Create(name, parent)->AddComponent<::Text>();
  }

  // Builds the scene on an inactive root; Open() switches it on, as a scene load would.
  void Build() {
    root = GameObject::Create("Game");
    // Switched off before any component is added, so that the references assigned at the end of
    // Build are complete by the time Open makes the scene active.
    root->SetActive(false);
    game = root->AddComponent<GameManager>();

    GameObject* panelObject = GameObject::Create("InfoPanel", root);
    panel = panelObject->AddComponent<InfoController>();
    panelAnimator = panelObject->AddComponent<Animator>();
    panelAnimator->AddState("Idle", 0, true);
    panelAnimator->AddState(AnimatorState::ENABLE, WINDOW_ANIMATION);
    panelAnimator->AddState(AnimatorState::SHOWN, 0, true);
    panelAnimator->AddState(AnimatorState::DISABLE, WINDOW_ANIMATION);
    panelAnimator->AddState(AnimatorState::HIDDEN, 0, true);
    // The parameters carry the names of the states they lead to: the flag DISABLE closes a shown
    // panel, and the trigger ENABLE opens a hidden one.
    panelAnimator->AddBool(AnimatorState::DISABLE);
    panelAnimator->AddTrigger(AnimatorState::ENABLE);
    // An exit time of 1 lets the opening play to its end before the panel counts as shown. The
    // closing below works the same way, so a full round is ENABLE, SHOWN, DISABLE, HIDDEN and back
    // to ENABLE.
    panelAnimator->AddTransition(AnimatorState::ENABLE, AnimatorState::SHOWN).WithExitTime(1);
    panelAnimator->AddTransition(AnimatorState::SHOWN, AnimatorState::DISABLE).If(AnimatorState::DISABLE);
    panelAnimator->AddTransition(AnimatorState::DISABLE, AnimatorState::HIDDEN).WithExitTime(1);
    panelAnimator->AddTransition(AnimatorState::HIDDEN, AnimatorState::ENABLE).If(AnimatorState::ENABLE);
    // The first opening starts from Idle, not from HIDDEN, and needs its own way in.
    panelAnimator->AddTransition("Idle", AnimatorState::ENABLE).If(AnimatorState::ENABLE);
    // The controller's Show runs when the opening has finished, not when it starts.
    panelAnimator->AddEndEvent(AnimatorState::ENABLE, [this] { panel->Show(); });

    GameObject* forwardObject = GameObject::Create("Forward", panelObject);
    forward = forwardObject->AddComponent<Button>();
    ButtonAnimator(forwardObject);
    forward->onClick.Add([this] { game->NewEvent(); });

    // Must come before BuildLuck, because it creates the purchase panel that the luck windows are
    // given.
    BuildDialog();
    BuildLuck();
    BuildConsequences();

    GameObject* resultsObject = GameObject::Create("Results", root);
    results = resultsObject->AddComponent<ResultsProbe>();
    resultsObject->SetActive(false);
    // Both end pages stay active from the start, so their activity says nothing about whether they
    // were opened; the shows count does.
    finalPage = GameObject::Create("FinalPage", root)->AddComponent<PageProbe>();
    finalEndlessPage = GameObject::Create("FinalEndlessPage", root)->AddComponent<PageProbe>();

    description = GameObject::Create("Description", root);
    descriptionText = AddText("Text", description);
    closeDescription = GameObject::Create("Close", description)->AddComponent<Button>();
    // Closing the description is reported to the turn through OnResultsHide. Hiding the object
    // alone would leave the controller unaware that the player has finished reading.
    closeDescription->onClick.Add([this] {
      description->SetActive(false);
      game->OnResultsHide();
    });
    description->SetActive(false);

    questFolder = GameObject::Create("Quests", root);
    auto* questList = questFolder->AddComponent<QuestListProbe>();
    questFolder->SetActive(false);
    background = GameObject::Create("Background", root)->AddComponent<BGSwitch>();

    // Wiring comes last, when every window exists, and still before Open.
    game->goForward = forward;
    game->questFolder = questList;
    game->description = description;
    game->descriptionText = descriptionText;
    game->BGSwitch = background;
    game->finalPage = finalPage;
    game->finalEndlessPage = finalEndlessPage;
    game->infoPanel = panel;
    game->dialogWindow = dialog;
    game->IncrLuck = luck;
    game->IncrLuckWithStat = luckWithStats;
    game->conse = conse;
    game->results = results;
  }

  void BuildDialog() {
    // Both lists are filled by appending, so a second Build would otherwise keep pointers to the
    // earlier scene.
    answers.clear();
    locked.clear();
    GameObject* window = GameObject::Create("Dialog", root);
    dialog = window->AddComponent<DialogWindowController>();
    Animator* animator = WindowAnimator(window);
    // The buttons go as soon as the closing begins, while the window itself is hidden only at the
    // end of that state, 0.25 s later.
    animator->OnStateEnter(AnimatorState::DISABLE, [this] { dialog->HideAllActiveButtons(); });
    animator->AddEndEvent(AnimatorState::DISABLE, [this] { dialog->Hide(); });
    GameObject* textPanel = GameObject::Create("TextPanel", window);
    dialog->text = AddText("Text", textPanel);
    dialog->lText = dialog->text->gameObject()->AddComponent<LocalizationText>();
    dialog->SymbolsPerSecond = 100;
    dialog->textFadingSpeed = 0.2f;
    // The length matches the ENABLE state that ButtonAnimator gives each answer; change both
    // through the same constant.
    dialog->BtnEnable = {"BtnEnable", BUTTON_ANIMATION};
    dialog->billetEnable = {"billetEnable", 0.2f};
    // Five answers are the most this scene can offer.
    for (int i = 0; i < 5; ++i) {
      GameObject* object = GameObject::Create("Answer" + std::to_string(i), window);
      auto* button = object->AddComponent<Button>();
      auto* dialogButton = object->AddComponent<DialogButton>();
      dialogButton->label = AddText("Label", object);
      dialogButton->icon = GameObject::Create("Icon", object)->AddComponent<Image>();
      dialogButton->animator = ButtonAnimator(object);
      // The index is captured by value, since the loop variable is gone by the time of a click.
      button->onClick.Add([this, i] { dialog->ChooseVariant(i); });
      // Answers start hidden, which is why the helpers wait for them to become active before
      // pressing.
      object->SetActive(false);
      dialog->buttons.push_back(dialogButton);
      answers.push_back(button);
    }
    // Slots for variants the player cannot choose. They get no Button, so there is nothing to
    // press on them.
    for (int i = 0; i < 2; ++i) {
      GameObject* slot = GameObject::Create("Locked" + std::to_string(i), window);
      ButtonAnimator(slot);
      AddText("Label", slot)->gameObject()->AddComponent<LocalizationText>();
      slot->SetActive(false);
      dialog->blocked.push_back(slot);
      locked.push_back(slot);
    }
    // A child of the root and not of the dialog, so hiding the dialog leaves it as it is.
    purchasePanel = GameObject::Create("Purchases", root);
    purchasePanel->SetActive(false);
    dialog->IAP = purchasePanel;
    window->SetActive(false);
  }

  // Builds either luck window. The concrete type is returned so that BuildLuck can set the extra
  // label without a cast. The purchase panel must exist already.
  template <class Luck>
  Luck* BuildLuckWindow(const std::string& name) {
    GameObject* window = GameObject::Create(name, root);
    auto* controller = window->AddComponent<Luck>();
    auto* animator = window->AddComponent<Animator>();
    animator->AddState(AnimatorState::ENABLE, WINDOW_ANIMATION);
    animator->AddState(AnimatorState::SHOWN, 0, true);
    animator->AddState(AnimatorState::DISABLE, WINDOW_ANIMATION);
    animator->AddState(AnimatorState::GONE, 0, true);
    animator->AddTrigger(IncrLuckController::HIDE_TRIGGER);
    animator->AddTransition(AnimatorState::ENABLE, AnimatorState::SHOWN).WithExitTime(1);
    // Leads from any state, so the window can be told to close even while it is still opening.
    animator->AddAnyStateTransition(AnimatorState::DISABLE).If(IncrLuckController::HIDE_TRIGGER);
    animator->AddTransition(AnimatorState::DISABLE, AnimatorState::GONE).WithExitTime(1);
    // InvokeButtons waits for the end of the opening. The lambdas hold the controller itself, not
    // a field of the fixture, which is still unset at this point.
    animator->AddEndEvent(AnimatorState::ENABLE, [controller] { controller->InvokeButtons(); });
    controller->anim = animator;
    controller->incr = GameObject::Create("Incr", window)->AddComponent<Button>();
    controller->leave = GameObject::Create("Leave", window)->AddComponent<Button>();
    controller->incr->onClick.Add([controller] { controller->IncreaseChance(); });
    controller->leave->onClick.Add([controller] { controller->Discard(); });
    controller->cost = AddText("Cost", window);
    controller->deadDanger = GameObject::Create("DeadDanger", window);
    controller->IAP = purchasePanel;
    window->SetActive(false);
    return controller;
  }

  void BuildLuck() {
    luck = BuildLuckWindow<IncrLuckController>("IncrLuck");
    luckWithStats = BuildLuckWindow<IncrLuckWithStats>("IncrLuckWithStats");
    // Only the window with stats has this label, so it is added outside the shared builder.
    luckWithStats->statLabel = AddText("StatLabel", luckWithStats->gameObject());
  }

  void BuildConsequences() {
    GameObject* window = GameObject::Create("Consequences", root);
    conse = window->AddComponent<ConsequensesWindowController>();
    conse->WindowClosed.Add([this] { ++consequencesClosed; });  // ends with the window
    Animator* animator = WindowAnimator(window);
    // Second half of closing: the continue button calls HideAnim, and Hide follows when the
    // DISABLE state ends.
    animator->AddEndEvent(AnimatorState::DISABLE, [this] { conse->Hide(); });
    GameObject* textPanel = GameObject::Create("TextPanel", window);
    conse->text = AddText("Text", textPanel);
    conse->lText = conse->text->gameObject()->AddComponent<LocalizationText>();
    conse->SymbolsPerSecond = 100;
    conse->textFadingSpeed = 0.2f;
    conse->billetEnable = {"billetEnable", 0.2f};
    GameObject* buttonObject = GameObject::Create("Continue", window);
    ButtonAnimator(buttonObject);
    continueButton = buttonObject->AddComponent<Button>();
    continueButton->onClick.Add([this] { conse->HideAnim(); });
    buttonObject->SetActive(false);
    // The controller takes the button's object, while the fixture keeps the Button component for
    // clicking.
    conse->button = buttonObject;
    window->SetActive(false);
  }

  // Everything the controllers need must be set up before this call.
  void Open() { root->SetActive(true); }

  // ---- pressing what a player would press ----
  bool WaitFor(const std::function<bool()>& done, double seconds = 10) { return engine.RunUntil(done, seconds); }
  // Looks at the first answer only; later ones may still be hidden when this returns true.
  bool WaitForAnswers() {
    return WaitFor([this] { return answers[0]->gameObject()->activeInHierarchy() && answers[0]->interactable; });
  }
  // False means either that the button was not ready within the default 10 seconds or that the
  // click itself was refused.
  bool PressForward() {
    if (!WaitFor([this] { return forward->gameObject()->activeInHierarchy() && forward->interactable; })) return false;
    return forward->Click();
  }
  // Waits for the answer to be visible but not for it to be interactable, so the result of Click
  // decides. The index must lie in 0 to 4.
  bool Choose(int i) {
    if (!WaitFor([this, i] { return answers[i]->gameObject()->activeInHierarchy(); })) return false;
    return answers[i]->Click();
  }
  bool Continue() {
    if (!WaitFor([this] { return continueButton->gameObject()->activeInHierarchy(); })) return false;
    return continueButton->Click();
  }
  // Reports the present moment without running the engine, unlike the waiting helpers around it.
  bool ResultsOpen() { return results->gameObject()->activeSelf(); }
  // Both conditions are needed: the panel must have finished its opening, and the button must
  // accept a press.
  bool PanelBack() {
    return WaitFor([this] { return forward->interactable && panelAnimator->IsInState(AnimatorState::SHOWN); });
  }
};
