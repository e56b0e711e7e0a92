// The calendar page of the results window: the old year and the new one, written by the window.
#pragma once

#include "platform/ui/Text.h"

class CalendarParts : public Component {
 public:
  COMPONENT_CLONE(CalendarParts)
  void RemapReferences(const ObjectRemap& remap) override {
    remap.Map(oldYear);
    remap.Map(newYear);
  }

  Ref<Text> oldYear;
  Ref<Text> newYear;
};
