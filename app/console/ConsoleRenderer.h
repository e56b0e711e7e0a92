// The widget tree as a terminal shows it: the texts the player can see in reading order, each figure
// with the words that say what it counts, the pieces of one row on one line, wrapped to the terminal's
// width; then the controls the player can see, numbered. A control keeps its number for as long as it
// stays on the screen (a disabled one keeps it and says it is unavailable), so the same number always
// does the same thing. A typed line is turned into what a player would do: a number presses that
// control (taps it through the event system), text fills the focused input field, an empty line asks
// for typed-out texts to be shown whole. Lists longer than their view are numbered too, so that what
// they hide can be scrolled into sight.
#pragma once

#include <algorithm>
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
    History,  // the player asked for the story so far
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
  // Whether the screen last composed has a control or a list to use.
  bool OffersControls() const { return offersControls_; }
  // One line typed by the player (without its line end).
  Result HandleLine(std::string_view line);
  // What the player can type, for the help and the prompt.
  static std::string HelpText();
  // `text` broken at spaces into lines of at most `width` characters; lines after the first start
  // with `indent` spaces.
  static std::string Wrap(std::string_view text, size_t width, size_t indent = 0);

  // The terminal's width in characters; texts wrap to it.
  void SetWidth(size_t columns) { width_ = std::max<size_t>(columns, kMinWidth); }
  size_t width() const { return width_; }

  static constexpr size_t kDefaultWidth = 80;
  static constexpr size_t kMinWidth = 40;

 private:
  // The thing a number stands for; an empty entry is a number no control holds now.
  struct Numbered {
    Ref<Selectable> control;
    Ref<ScrollRect> scroll;  // or a list that can be scrolled on and back
    bool Holds(const Object* object) const {
      return object && (control.get() == object || static_cast<const Object*>(scroll.get()) == object);
    }
    bool Empty() const { return !control && !scroll; }
  };
  Result Scroll(ScrollRect& scroll, std::string_view argument);
  std::string Compose(bool commit);
  Result Press(size_t number, std::string_view argument);
  Result Fill(class InputField& field, std::string_view text);
  Numbered* Entry(size_t number);

  std::vector<Numbered> numbered_;  // by number less one
  size_t width_ = kDefaultWidth;
  bool offersControls_ = false;
};
