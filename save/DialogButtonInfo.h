// One button of the two-button dialog, and the dialog as callers that also use the story records reach
// it: the records' `Text` and the text widget share a name, so this header keeps the widgets out of sight.
#pragma once

#include <functional>
#include <string>

struct DialogButtonInfo {
  std::string name;               // the label
  std::function<void()> onPress;  // may be empty
};

namespace DialogCalls {
// True while a dialog instance is registered.
bool Available();
// DialogManager::ShowDialog.
void ShowDialog(const std::string& title, const std::string& body, const DialogButtonInfo& a,
                const DialogButtonInfo& b);
}  // namespace DialogCalls
