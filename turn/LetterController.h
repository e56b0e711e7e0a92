// The letter home: the store of the two latest letter pieces (the outcomes of the last finished story
// lines, kept in the save), and the screen where the player names the addressee, the letter is put
// together from random phrases and those pieces and typed out, and sharing it pays the share quest once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Notification.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Run.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Text.h"  // before the records: both name a `Text`
#include "platform/ui/UiEvent.h"
#include "save/SaveData.h"

class Animator;
class InputField;
class OneItem;

class LetterController : public Component {
  // The run's latest pieces.
  struct Pieces {
    List<LetterData> lastEvents;
  };

 public:
  COMPONENT_CLONE(LetterController)

  static constexpr const char* SHARE_QUEST = "2b74ad59-191e-472d-b6b1-b9bccd533960";
  static constexpr const char* IDLE_STATE = "Idle";
  static constexpr const char* INIT_STATE = "Init";
  // The word of the phrases that stands for the addressee's name.
  static constexpr std::string_view NAME_WORD = "Name";
  static constexpr float FOCUS_DELAY = 0.6f;
  static constexpr float HIDE_ACHIEVEMENT_DELAY = 0.5f;

  // Element 0 the latest piece, element 1 the one before; either may be absent. Part of the save.
  static List<LetterData>& lastEvents() { return Run::Current().Get<Pieces>().lastEvents; }

  // Stores `piece` as the latest piece and hands the pair to the save; `nameCode` is not used.
  static void AddLetterPiece(const std::string& nameCode, const std::string& piece);

  // Every whole word `word` of `text` replaced by `by` (a word: not joined to a letter, a digit or "_").
  static std::string ReplaceWord(std::string_view text, std::string_view word, std::string_view by);

  Ref<::Text> text;        // the letter as shown; carries a ContentSizeFitter
  Ref<::Text> nameText;    // the signature
  Ref<::Text> renderText;  // the letter on the shared picture
  Ref<InputField> nameInput;
  Ref<Animator> anim;
  Ref<OneItem> achievement;  // the share quest's reward card
  std::shared_ptr<Sprite> moneyIcon, karmaIcon;
  Ref<GameObject> continueClick;
  float SymbolsPerSecond = 40;
  Color textColor{0.1f, 0.1f, 0.12f, 1};
  UiEvent<> onHide;  // what closing the screen does (a scene event: a copy of the screen starts without listeners)
  bool shared = false;

  void CreateLetter(const std::string& Name);
  Routine TypeText();
  void ResetToInit();
  void GoFront();
  void Shared() { shared = true; }
  void Hide();
  void HideAchievement();

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void OnEnable() override;

 private:
  Routine WaitAndFit();
  // The letter before the name goes in; empty when the phrases cannot be read.
  static std::string Compose();
};
