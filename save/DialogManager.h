// The two-button dialog of the loading scene (the choice between two saved games): a title, a body and
// two buttons, each running its action and then closing the dialog.
#pragma once

#include <functional>
#include <string>

#include "ostrel/Singleton.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "save/DialogButtonInfo.h"

class DialogManager : public Ostrel::Singleton<DialogManager> {
 public:
  COMPONENT_CLONE(DialogManager)

  using ButtonInfo = DialogButtonInfo;

  // Set by the scene. Each button's object (or a child of it) carries the text widget of its label.
  Ref<Text> _title;
  Ref<Text> _body;
  Ref<Button> _buttonA;
  Ref<Button> _buttonB;

  static void ShowDialog(const std::string& title, const std::string& body, const ButtonInfo& a, const ButtonInfo& b);
  // Adds to each button the handler that closes the dialog after its action, then shows it.
  static void Show();
  static void Hide();

  void Init() override;
  void RemapReferences(const ObjectRemap& remap) override;

 private:
  static void Setup(Button* button, const ButtonInfo& info);
};
