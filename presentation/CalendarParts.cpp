#include "presentation/CalendarParts.h"

// A copied page points at its own two texts.
void CalendarParts::RemapReferences(const ObjectRemap& remap) {
  remap.Map(oldYear);
  remap.Map(newYear);
}
