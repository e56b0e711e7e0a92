// The widget tree as a terminal shows it: the texts the player can see in reading order, then the
// controls the player can reach, numbered. A typed line is turned into what a player would do: a
// number presses that control (taps it through the event system), text fills the focused input field,
// an empty line asks for typed-out texts to be shown whole. Lists longer than their view are numbered
// too, so that what they hide can be scrolled into sight.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"

class ConsoleRenderer {
 public:
  enum class Outcome {
    Pressed,  // a control was used
    Typed,    // text went into an input field
    Skip,     // an empty line: show typed-out texts whole
    Quit,
    Help,
    Refused,  // a number or a value that does not fit; `message` says why
  };
  struct Result {
    Outcome outcome;
    std::string message;  // for the player; empty when the new screen says it all
  };

  // The screen as text. The numbers in it are the ones the next lines refer to.
  std::string Render() { return Compose(true); }
  // The same text, leaving the numbers of the last rendered screen in force (to watch for changes).
  std::string Peek() { return Compose(false); }
  // One line typed by the player (without its line end).
  Result HandleLine(std::string_view line);
  // What the player can type, for the help and the prompt.
  static std::string HelpText();

 private:
  struct Numbered {
    Ref<Selectable> control;
    Ref<ScrollRect> scroll;  // or a list that can be scrolled on and back
    std::string label;
  };
  Result Scroll(ScrollRect& scroll, std::string_view argument);
  std::string Compose(bool commit);
  Result Press(size_t number, std::string_view argument);
  Result Fill(class InputField& field, std::string_view text);

  std::vector<Numbered> numbered_;
};
