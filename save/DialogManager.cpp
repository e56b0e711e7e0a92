/*
 * Fills the registered dialog and opens it. ShowDialog sets the texts, has Setup give each button
 * its label and action, then calls Show, which appends the closing handler and activates the
 * object.
 */
#include "save/DialogManager.h"

#include "platform/engine/GameObject.h"

void DialogManager::Setup(Button* button, const ButtonInfo& info) {
  if (!button) return;
  // Drops the previous showing's action and Hide handler; Show appends a new Hide every time, so
  // they would pile up.
  button->onClick.Clear();
  if (info.onPress) button->onClick.Add(info.onPress);
  if (Text* label = button->gameObject()->GetComponentInChildren<Text>(true)) label->text = info.name;
}

void DialogManager::ShowDialog(const std::string& title, const std::string& body, const ButtonInfo& a,
                               const ButtonInfo& b) {
  DialogManager* dialog = Ins();
  if (!dialog) {
    Log::Error("No dialog to show \"" + title + "\"");
    return;
  }
  if (dialog->_title) dialog->_title->text = title;
  if (dialog->_body) dialog->_body->text = body;
  Setup(dialog->_buttonA.get(), a);
  Setup(dialog->_buttonB.get(), b);
  // Must follow both Setup calls: their Clear would wipe the Hide handlers that Show appends. A
  // button without an action still closes the dialog.
  Show();
}

void DialogManager::Show() {
  DialogManager* dialog = Ins();
  if (!dialog) return;
  for (Button* button : {dialog->_buttonA.get(), dialog->_buttonB.get()}) {
    if (button) button->onClick.Add([] { Hide(); });
  }
  dialog->gameObject()->SetActive(true);
}

void DialogManager::Hide() {
  if (DialogManager* dialog = Ins()) dialog->gameObject()->SetActive(false);
}

void DialogManager::Init() { gameObject()->SetActive(false); }

void DialogManager::RemapReferences(const ObjectRemap& remap) {
  remap.Map(_title);
  remap.Map(_body);
  remap.Map(_buttonA);
  remap.Map(_buttonB);
}

bool DialogCalls::Available() { return DialogManager::Ins() != nullptr; }

void DialogCalls::ShowDialog(const std::string& title, const std::string& body, const DialogButtonInfo& a,
                             const DialogButtonInfo& b) {
  DialogManager::ShowDialog(title, body, a, b);
}
