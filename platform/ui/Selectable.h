// Base of the controls (button, toggle, slider, input field): whether it can be used, and the
// visual state a renderer draws. A control is usable only when it is interactable itself, every
// CanvasGroup above allows interaction, and it is active and enabled.
#pragma once

#include "platform/engine/GameObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"

class RectTransform;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  enum class SelectionState { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  // The graphic a renderer tints by the state (usually the control's own image).
  Ref<Graphic> targetGraphic;

  bool IsInteractable() const;
  SelectionState currentSelectionState() const;
  RectTransform* rectTransform() const;

  void OnPointerDown(PointerEventData& event) override;
  void OnPointerUp(PointerEventData& event) override;
  void OnPointerEnter(PointerEventData& event) override;
  void OnPointerExit(PointerEventData& event) override;

  void RemapReferences(const ObjectRemap& remap) override;

 protected:
  void Awake() override;
  void OnDisable() override;

  bool pressed_ = false;
  bool hovered_ = false;
};
