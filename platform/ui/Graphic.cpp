/*
 * Looks up the graphic's RectTransform and group alpha afresh on each call, with Awake ensuring
 * that the rectangle exists.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

float Graphic::EffectiveAlpha() const { return color.a * CanvasGroup::GroupAlpha(gameObject()); }

void Graphic::Awake() { RectTransform::Ensure(gameObject()); }
