// The variant window, the first window of a turn: types out the event's text, then brings in one
// button per variant the character may choose and one locked entry per variant that the right items
// would open, and stores the player's choice for the turn controller.
#pragma once

#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/ui/Text.h"
#include "presentation/FolderSwitch.h"
#include "startup/LocalizationText.h"
#include "story/records/Records.h"
#include "turn/DialogButton.h"
#include "turn/WindowController.h"

class DialogWindowController : public WindowController {
 public:
  COMPONENT_CLONE(DialogWindowController)

  // Scene values.
  std::vector<Ref<DialogButton>> buttons;  // answer slots, used from the first
  std::vector<Ref<GameObject>> blocked;    // locked-entry slots
  Ref<GameObject> IAP;                     // the purchase panel
  Ref<FolderSwitch> IAPFolder;
  AnimationClip BtnEnable;     // the pause between two entries coming in
  AnimationClip billetEnable;  // the pause between fitting the text panel and typing
  Ref<::Text> text;
  Ref<LocalizationText> lText;
  float SymbolsPerSecond = 40;
  float textFadingSpeed = 0.5f;  // the fade-out's duration in seconds
  Color textColor = Color::black();

  // Set by Show.
  std::vector<StoryVariant> variants;  // behind the buttons, in button order
  int numOfBtns = 0;
  int numOfBlocked = 0;

  void Show() override;
  void Hide() override;
  void ChooseVariant(int i);
  void HideAllActiveButtons();
  void DisableAllButtons();

  // Whether a variant may be chosen: any one condition that holds is enough, except that a condition
  // on "other_legal" decides alone.
  static bool CheckVariant(const List<EventCondition>& conditions);
  // Whether an unavailable variant is shown locked: one of its conditions names an item category.
  static bool CheckForBlocked(const List<EventCondition>& conditions);

  void RemapReferences(const ObjectRemap& remap) override;

 private:
  Routine TypeText();
  Routine Spawn();

  bool chosen_ = false;
  bool nothingOffered_ = false;  // every variant was hidden: the first button only goes on
};
