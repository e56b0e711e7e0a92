// How a widget reads where it is not seen (the console, the voice): a figure with the words that say
// what it counts ("Money {0}" around a counter's "44"), the words of a picture that has no text (a
// star bar's "★★☆☆☆"), or the words a symbol stands for (a "<" reads "Previous category"). The drawing
// is unchanged; a widget without a reading reads as its text.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine/GameObject.h"

class Text;

class Reading : public Component {
 public:
  COMPONENT_CLONE(Reading)

  // "{0}" stands for the text on the same object; empty reads the text as it stands.
  std::string format;
  // What the object reads as in place of its text, or of its picture when it has no text (no text and
  // no words: it reads as nothing).
  std::string words;

  // The object's reading, added when it has none.
  static Reading* Ensure(GameObject* object);
  // The words for `text`: its reading's words, its format filled with it, or the text itself.
  static std::string Of(const Text& text);
  // `format` with each "{0}" replaced by `value`; a format without one is followed by the value.
  static std::string Fill(std::string_view format, std::string_view value);
};
