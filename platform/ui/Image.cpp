/*
 * Offers the sprite's dimensions to layout, -1 leaving the choice open.
 */
#include "platform/ui/Image.h"

float Image::preferredWidth() const { return sprite ? sprite->width : -1; }

float Image::preferredHeight() const { return sprite ? sprite->height : -1; }
