/*
 * Holds the edited text as UTF-8 and splits it into characters for each edit, so that caret and
 * limit count characters. Typing, deleting, setting and restoring all end in Apply, which filters
 * and cuts the text, keeps the caret in range, refreshes the visuals and then notifies. Focus is
 * recorded both in focused_ and in the EventSystem, and the methods here change the two together.
 * InsertText and SendKey do nothing until ActivateInputField has succeeded.
 */
#include "platform/ui/InputField.h"

#include <algorithm>
#include <vector>

#include "platform/ui/EventSystem.h"

namespace {

// Splits UTF-8 into its characters, dropping bytes that do not form a valid sequence.
std::vector<std::string> Characters(std::string_view s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    const auto lead = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A stray
    // continuation byte gets 0 and is dropped.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    bool valid = length > 0 && i + length <= s.size();
    for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (valid && length == 2) valid = lead >= 0xC2;  // no overlong forms
    if (!valid) {
      // Skips one byte, not the expected length, so 0xC3 followed by 'A' loses the broken lead but
      // keeps the 'A'.
      ++i;
      continue;
    }
    out.emplace_back(s.substr(i, length));
    i += length;
  }
  return out;
}

std::string Join(const std::vector<std::string>& chars, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < chars.size(); ++i) out += chars[i];
  return out;
}

}  // namespace

int InputField::Length() const { return static_cast<int>(Characters(text_).size()); }

void InputField::SetText(std::string_view text) { Apply(std::string(text), true); }

void InputField::SetTextWithoutNotify(std::string_view text) { Apply(std::string(text), false); }

void InputField::Apply(std::string text, bool notify) {
  std::vector<std::string> chars = Characters(text);
  if (characterLimit > 0 && chars.size() > static_cast<size_t>(characterLimit)) chars.resize(characterLimit);
  std::string clean = Join(chars, 0, chars.size());
  // Compared after filtering and cutting, so input that reduces to the current text raises no
  // event.
  const bool changed = clean != text_;
  text_ = std::move(clean);
  caret_ = std::clamp(caret_, 0, static_cast<int>(chars.size()));
  SyncVisuals();
  // Raised last, when text, caret and visuals already agree for a listener that reads the field.
  if (changed && notify) onValueChanged.Raise(text_);
}

void InputField::SyncVisuals() {
  if (Text* shown = textComponent.get()) shown->text = text_;
  if (Graphic* hint = placeholder.get()) hint->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  textAtFocus_ = text_;
  caret_ = Length();
  EventSystem::SetFocus(this);
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the calls below: a nested DeactivateInputField then returns at the guard, and
  // onEndEdit is raised once.
  focused_ = false;
  // If another field already holds the focus, it is left there.
  if (EventSystem::focused() == this) EventSystem::SetFocus(nullptr);
  onEndEdit.Raise(text_);
}

void InputField::InsertText(std::string_view utf8) {
  if (!focused_ || !IsInteractable()) return;
  std::vector<std::string> chars = Characters(text_);
  std::vector<std::string> typed;
  for (std::string& c : Characters(utf8)) {
    const auto first = static_cast<unsigned char>(c[0]);
    const bool newline = c == "\n";
    if (newline && lineType == LineType::SingleLine) continue;
    if (!newline && (first < 0x20 || first == 0x7F)) continue;
    typed.push_back(std::move(c));
  }
  if (characterLimit > 0) {
    // The comparison keeps the unsigned subtraction from wrapping when the text is already over
    // the limit. With limit 5 and 3 characters present, room is 2 and the rest of the typed text
    // is cut.
    const size_t room = chars.size() < static_cast<size_t>(characterLimit) ? characterLimit - chars.size() : 0;
    if (typed.size() > room) typed.resize(room);
  }
  if (typed.empty()) return;
  const auto at = static_cast<size_t>(std::clamp(caret_, 0, static_cast<int>(chars.size())));
  chars.insert(chars.begin() + static_cast<std::ptrdiff_t>(at), typed.begin(), typed.end());
  // Set before Apply, which clamps the caret against the new text and notifies with it in place.
  caret_ = static_cast<int>(at + typed.size());
  Apply(Join(chars, 0, chars.size()), true);
}

// Caret keys work in any focused field, while deleting also needs the field to be interactable.
void InputField::SendKey(Key key) {
  if (!focused_) return;
  std::vector<std::string> chars = Characters(text_);
  const int length = static_cast<int>(chars.size());
  caret_ = std::clamp(caret_, 0, length);
  switch (key) {
    case Key::Backspace:
      if (caret_ > 0 && IsInteractable()) {
        // Removes the character before the caret: at caret 2, "abc" becomes "ac" with caret 1.
        chars.erase(chars.begin() + caret_ - 1);
        --caret_;
        Apply(Join(chars, 0, chars.size()), true);
      }
      break;
    case Key::Delete:
      if (caret_ < length && IsInteractable()) {
        chars.erase(chars.begin() + caret_);
        Apply(Join(chars, 0, chars.size()), true);
      }
      break;
    case Key::Left:
      caret_ = std::max(0, caret_ - 1);
      break;
    case Key::Right:
      caret_ = std::min(length, caret_ + 1);
      break;
    case Key::Home:
      caret_ = 0;
      break;
    case Key::End:
      caret_ = length;
      break;
    case Key::Enter:
      if (lineType == LineType::MultiLine) {
        InsertText("\n");
      } else {
        DeactivateInputField();
      }
      break;
    case Key::Escape:
      // Restored before the focus ends, so onEndEdit carries the old text.
      Apply(textAtFocus_, true);
      DeactivateInputField();
      break;
  }
}

void InputField::SetCaretPosition(int position) { caret_ = std::clamp(position, 0, Length()); }

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::RemapReferences(const ObjectRemap& remap) {
  Selectable::RemapReferences(remap);
  remap.Map(textComponent);
  remap.Map(placeholder);
}

void InputField::Awake() {
  Selectable::Awake();
  SyncVisuals();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // Switched off while typing: the focus goes quietly.
  if (focused_) {
    // No onEndEdit here, unlike DeactivateInputField.
    focused_ = false;
    if (EventSystem::focused() == this) EventSystem::SetFocus(nullptr);
  }
}
