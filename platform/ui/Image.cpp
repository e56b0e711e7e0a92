#include "platform/ui/Image.h"

#include <algorithm>

void Image::SetFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }

float Image::preferredWidth() const { return sprite ? sprite->width : -1; }

float Image::preferredHeight() const { return sprite ? sprite->height : -1; }
