/*
 * Runs the choice of a new game's mode. The slider's tab number goes to ChangeState, which shows
 * the tab's texts and sets the button, notice and spotlight by `available`; SetMode then sends the
 * tab's category to the server. `currentState` indexes `categories`, `diffCodes`, `crimeDesc` and
 * `available` alike, so their orders must agree. The button's pressable state also serves as the
 * record of whether the lights are on.
 */
#include "meta/SelectManager.h"

#include "meta/AchievementsManager.h"
#include "meta/SliderController.h"
#include "ostrel/FunctionsInvoker.h"
#include "platform/anim/Animator.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/SoundController.h"
#include "save/SaveManager.h"
#include "startup/LocalizationManager.h"
#include "startup/LocalizationText.h"
#include "story/client/Requests.h"
#include "turn/Profile.h"

void SelectManager::Awake() {
  // The reference is checked on each change, so a slider that outlives this component calls
  // nothing on it.
  if (slider)
    slider->ValueChanged.Add([self = Ref<SelectManager>(this)](int state) {
      if (self) self->ChangeState(state);
    });
  ComputeAvailability();
  OnLanguage();
}

namespace {

// The completed flag of a term achievement on the game service; an achievement missing from the list
// (or no list loaded yet) counts as not completed.
bool TermAchievementCompleted(std::size_t index) {
  const auto list = AchievementsManager::allAchievements();
  if (!list) return false;
  // The tables are loaded on demand; while they are empty every index would count as out of range
  // and the achievement as not completed.
  if (AchievementsManager::termAchievements().empty()) AchievementsManager::LoadTables();
  if (index >= AchievementsManager::termAchievements().size()) return false;
  const std::string& id = AchievementsManager::termAchievements()[index];
  for (const GameAchievement& achievement : *list) {
    if (achievement.id == id) return achievement.completed;
  }
  return false;
}

}  // namespace

// Tab 0 is open from the start. Tabs 1 and 2 open by years served or by achievement: 20 years with
// neither achievement opens tab 1 and leaves tab 2 locked. The years are tested first, so the
// achievement list is searched only when they fall short.
void SelectManager::ComputeAvailability() {
  available = {true, false, false, false};
  available[3] = SaveManager::GameFinished() || Services::App().IsDebugBuild();
  const std::int32_t years = AchievementsManager::years();
  available[1] = years >= 15 || TermAchievementCompleted(0);
  available[2] = years >= 30 || TermAchievementCompleted(1);
}

void SelectManager::OnEnable() {
  // The lambda holds a bare `this`, so the subscription must not outlast the component; OnDisable
  // ends it.
  languageChange_ = Subscription(LocalizationManager::LanguageChange(), [this] { OnLanguage(); });
}

void SelectManager::OnDisable() { languageChange_.Reset(); }

void SelectManager::OnLanguage() {
  if (diff) diff->text = LocalizationManager::Localize(diffCodes[currentState]);
}

// A number outside 0 to 3 leaves the current tab as it is. The texts change at once, while the
// lights follow after LightsDelay.
void SelectManager::ChangeState(int state) {
  if (state < 0 || state > 3) return;
  if (achievmentLabel) achievmentLabel->SetActive(state < 3);
  if (modeType) modeType->SetTranslationKey(state < 3 ? "crime_category" : "special_mode");
  currentState = state;
  if (diff) diff->text = LocalizationManager::Localize(diffCodes[state]);

  Ref<SelectManager> self(this);
  if (available[state]) {
    // Going from one open tab to another finds the button pressable already, so the sound, lights
    // and notice are not played again; the locked branch does the same in reverse.
    if (!button || button->interactable) return;
    // Never cancelled: quick paging runs both changes in turn and the later one wins.
    Ostrel::FunctionsInvoker::AddActionWithDelay(
        [self] {
          if (self) self->LightOn();
        },
        LightsDelay, false);
    button->interactable = true;
    if (blockedInfoAnim) blockedInfoAnim->Play(HIDE_INFO);
  } else {
    // Tab 0 has no condition, hence the shift by one: tab 3 reads entry 2, "condition_endless".
    // ComputeAvailability keeps available[0] true, without which state 0 would index -1 here.
    if (conditionText) conditionText->text = LocalizationManager::Localize(conditionCodes[state - 1]);
    if (!button || !button->interactable) return;
    Ostrel::FunctionsInvoker::AddActionWithDelay(
        [self] {
          if (self) self->LightOff();
        },
        LightsDelay, false);
    button->interactable = false;
    if (blockedInfoAnim) blockedInfoAnim->Play(SHOW_INFO);
  }
}

void SelectManager::LightOn() {
  if (soundController) soundController->PlaySound(projOn);
  if (spotLight) spotLight->sprite = lightOn;
  if (Light) Light->SetActive(true);
}

void SelectManager::LightOff() {
  if (soundController) soundController->PlaySound(projOff);
  if (spotLight) spotLight->sprite = lightOff;
  if (Light) Light->SetActive(false);
}

void SelectManager::SetMode() {
  // One reset at a time: a tap while one is on its way (or being repeated after a fault) sends nothing,
  // and the start button stays unpressable until the answer.
  if (Requests::InFlight("ResetPlayer")) return;
  Ref<SelectManager> self(this);
  // Remembered before the button is switched off, so that the answer does not make pressable a
  // button that was not so before.
  const bool pressable = button && button->interactable;
  if (button) button->interactable = false;
  Requests::ResetPlayer(categories[currentState], [self, pressable] {
    if (!self) return;
    // The player may have paged on while waiting: the tab is read anew, and the button comes back
    // only if that tab is open.
    if (self->button && pressable && self->available[self->currentState]) self->button->interactable = true;
    if (!self->profile) return;
    if (GameObject* parent = self->profile->gameObject()->parent()) parent->SetActive(true);
    self->profile->SetUp(false);
  });
}

void SelectManager::ShowDescription() {
  if (descrText) descrText->text = LocalizationManager::Localize(crimeDesc[currentState]);
  if (description) description->SetActive(true);
}

void SelectManager::RemapReferences(const ObjectRemap& remap) {
  remap.Map(profile);
  remap.Map(description);
  remap.Map(descrText);
  remap.Map(spotLight);
  remap.Map(Light);
  remap.Map(conditionText);
  remap.Map(modeType);
  remap.Map(diff);
  remap.Map(blockedInfoAnim);
  remap.Map(button);
  remap.Map(slider);
  remap.Map(soundController);
  remap.Map(achievmentLabel);
}
