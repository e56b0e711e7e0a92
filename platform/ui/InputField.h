// A one-line (or multi-line) text entry. A click focuses it; the event system sends typed text and
// editing keys to the focused field. Changing the text notifies `onValueChanged`; ending the edit
// (Enter on a single line, Escape, which also restores the text, a press elsewhere, another field
// taking the focus) notifies `onEndEdit`. The character limit counts characters, not bytes.
#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

class InputField : public Selectable, public IPointerClickHandler {
 public:
  enum class Key { Backspace, Delete, Left, Right, Home, End, Enter, Escape };
  enum class LineType { SingleLine, MultiLine };

  COMPONENT_CLONE(InputField)

  int characterLimit = 0;  // 0: no limit
  LineType lineType = LineType::SingleLine;
  Ref<Text> textComponent;   // shows the text; kept in step by the field
  Ref<Graphic> placeholder;  // shown while the text is empty
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Cut to the character limit; notifies when it changes.
  void SetText(std::string_view text);
  void SetTextWithoutNotify(std::string_view text);

  // Focus. Activating a field that cannot be used does nothing; the event system keeps at most one
  // field focused.
  void ActivateInputField();
  void Select() { ActivateInputField(); }
  void DeactivateInputField();
  bool isFocused() const { return focused_; }

  // Editing, at the caret; only while focused. Control characters are dropped, except a new line
  // in a multi-line field.
  void InsertText(std::string_view utf8);
  void SendKey(Key key);
  // Characters before the caret.
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int position);

  void OnPointerClick(PointerEventData& event) override;
  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  friend class EventSystem;  // drops the focus quietly on Reset

  void Apply(std::string text, bool notify);
  void SyncVisuals();
  int Length() const;

  std::string text_;
  std::string textAtFocus_;  // Escape puts it back
  bool focused_ = false;
  int caret_ = 0;
};
