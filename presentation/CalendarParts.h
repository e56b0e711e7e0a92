// The calendar page of the results window's new-year sub-window: the old year and the new one, which
// the window writes before it shows the page.
#pragma once

#include "platform/ui/Text.h"

class CalendarParts : public Component {
 public:
  COMPONENT_CLONE(CalendarParts)
  void RemapReferences(const ObjectRemap& remap) override;

  Ref<Text> oldYear;
  Ref<Text> newYear;
};
