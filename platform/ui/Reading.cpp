/*
 * Picks the words for a text: an enabled reading's fixed words come before its format, and without
 * either the text reads as itself.
 */
#include "platform/ui/Reading.h"

#include "platform/ui/Text.h"

std::string Reading::Fill(std::string_view format, std::string_view value) {
  if (format.empty()) return std::string(value);
  std::string out;
  bool placed = false;
  for (size_t at = 0; at < format.size();) {
    // Only the format is scanned, so a "{0}" inside the value is copied as it stands and not
    // filled again.
    if (format.compare(at, 3, "{0}") == 0) {
      out += value;
      placed = true;
      at += 3;
    } else {
      out += format[at++];
    }
  }
  if (!placed) {
    out += ' ';
    out += value;
  }
  return out;
}

std::string Reading::Of(const Text& text) {
  const auto* reading = text.GetComponent<Reading>();
  if (!reading || !reading->enabled()) return text.text;
  if (!reading->words.empty()) return reading->words;
  if (reading->format.empty()) return text.text;
  return Fill(reading->format, text.text);
}

Reading* Reading::Ensure(GameObject* object) {
  if (auto* reading = object->GetComponent<Reading>()) return reading;
  return object->AddComponent<Reading>();
}
