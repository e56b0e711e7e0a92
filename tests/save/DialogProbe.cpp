/*
 * Assembles a title, a body and two labelled buttons under one root object, then reads and clicks
 * them through DialogManager::Ins(). Build has to come before the other functions, because each of
 * them dereferences that instance.
 */
#include "tests/save/DialogProbe.h"

#include "platform/engine/GameObject.h"
#include "save/DialogManager.h"

namespace {

// An index other than 0 gives button B.
Button* ButtonOf(int button) {
  DialogManager* dialog = DialogManager::Ins();
  return button == 0 ? dialog->_buttonA.get() : dialog->_buttonB.get();
}

}  // namespace

void DialogProbe::Build() {
  GameObject* root = GameObject::Create("Dialog");
  auto* dialog = root->AddComponent<DialogManager>();
  dialog->_title = Ref<Text>(GameObject::Create("Title", root)->AddComponent<Text>());
  dialog->_body = Ref<Text>(GameObject::Create("Body", root)->AddComponent<Text>());
  // The name's first letter picks the field to fill: "A" goes to _buttonA and "B" to _buttonB.
  for (const char* name : {"A", "B"}) {
    GameObject* object = GameObject::Create(name, root);
    auto* button = object->AddComponent<Button>();
    // The label sits on the button's own object.
    object->AddComponent<Text>()->text = "label";
    (name[0] == 'A' ? dialog->_buttonA : dialog->_buttonB) = Ref<Button>(button);
  }
}

bool DialogProbe::Visible() { return DialogManager::Ins()->gameObject()->activeSelf(); }
std::string DialogProbe::Title() { return DialogManager::Ins()->_title->text; }
std::string DialogProbe::Body() { return DialogManager::Ins()->_body->text; }
std::string DialogProbe::Label(int button) { return ButtonOf(button)->gameObject()->GetComponent<Text>()->text; }
// Raises the click event directly, so no pointer input is simulated.
void DialogProbe::Press(int button) { ButtonOf(button)->onClick.Raise(); }
std::size_t DialogProbe::HandlerCount(int button) { return ButtonOf(button)->onClick.ListenerCount(); }
