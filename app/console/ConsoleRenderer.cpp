#include "app/console/ConsoleRenderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "presentation/TypingSkip.h"

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A label on one line: line breaks and runs of spaces become single spaces.
std::string OneLine(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (c == '\n' || c == '\r' || c == '\t' || c == ' ') {
      space = !out.empty();
      continue;
    }
    if (space) out.push_back(' ');
    space = false;
    out.push_back(c);
  }
  return out;
}

// Whether the text belongs to a control (its label, a field's text or placeholder): shown with it.
bool OnControl(const Text& text) {
  for (const GameObject* at = text.gameObject(); at; at = at->parent()) {
    if (at->GetComponent<Selectable>()) return true;
  }
  return false;
}

std::string Describe(const EventSystem::Control& c) {
  const std::string label = OneLine(c.label.empty() ? c.control->gameObject()->name : c.label);
  if (const auto* toggle = dynamic_cast<const Toggle*>(c.control)) {
    return fmt::format("{} {}", toggle->isOn() ? "[x]" : "[ ]", label);
  }
  if (const auto* slider = dynamic_cast<const Slider*>(c.control)) {
    return fmt::format("{}: {}%", label, static_cast<int>(std::lround(slider->normalizedValue() * 100)));
  }
  if (const auto* field = dynamic_cast<const InputField*>(c.control)) {
    const std::string shown = field->text().empty() ? "" : OneLine(field->text());
    if (field->isFocused()) return fmt::format("✎ {}_  (typing)", shown);
    if (shown.empty()) {
      const auto* hint = dynamic_cast<const Text*>(field->placeholder.get());
      return fmt::format("✎ ({})", hint && !hint->text.empty() ? OneLine(hint->text) : field->gameObject()->name);
    }
    return fmt::format("✎ {}", shown);
  }
  // A control that shows its value beside its name (the text speed): "name: value".
  std::string value;
  bool first = true;
  for (const Text* text : c.control->gameObject()->GetComponentsInChildren<Text>()) {
    if (!text->isActiveAndEnabled() || text->text.empty()) continue;
    if (!first) value += (value.empty() ? "" : " ") + OneLine(text->text);
    first = false;
  }
  return value.empty() ? label : fmt::format("{}: {}", label, value);
}

}  // namespace

std::string ConsoleRenderer::HelpText() {
  return "What you can type (then Enter):\n"
         "  a number    presses that control (it keeps its number while it is shown)\n"
         "  N VALUE     sets slider N to VALUE percent (\"3 40\"),\n"
         "              or types VALUE into field N (\"4 Mama\")\n"
         "  (nothing)   shows a text that is being typed out whole\n"
         "  h           the story so far\n"
         "  ?           this help\n"
         "  q           quits; the game is saved after every answer\n"
         "While a field is being typed in, a line is its text.";
}

namespace {

size_t Columns(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Whether the passage lies on the row that `first` opens (its centre within the first's height).
bool SameRow(const Rect& first, const Rect& next) {
  const float centre = next.center().y;
  return centre >= first.yMin() && centre <= first.yMax();
}

}  // namespace

std::string ConsoleRenderer::Wrap(std::string_view text, size_t width, size_t indent) {
  std::string out;
  const std::string margin(indent, ' ');
  size_t column = 0;
  bool lineStart = true;
  for (size_t at = 0; at <= text.size();) {
    const size_t next = std::min(text.find_first_of(" \n", at), text.size());
    const std::string_view word = text.substr(at, next - at);
    if (!word.empty()) {
      const size_t length = Columns(word);
      if (!lineStart && column + 1 + length > width) {
        out += '\n';
        out += margin;
        column = indent;
        lineStart = true;
      }
      if (!lineStart) {
        out += ' ';
        ++column;
      }
      out += word;
      column += length;
      lineStart = false;
    }
    if (next < text.size() && text[next] == '\n') {
      out += '\n';
      out += margin;
      column = indent;
      lineStart = true;
    }
    at = next + 1;
  }
  return out;
}

ConsoleRenderer::Numbered* ConsoleRenderer::Entry(size_t number) {
  if (number == 0 || number > numbered_.size() || numbered_[number - 1].Empty()) return nullptr;
  return &numbered_[number - 1];
}

std::string ConsoleRenderer::Compose(bool commit) {
  std::string out;
  // The pieces of one row make one line: "Money 44 · Karma 10", "Strength: ★★☆☆☆".
  std::string line;
  Rect row;
  const auto endLine = [&] {
    if (line.empty()) return;
    out += Wrap(line, width_);
    out += '\n';
    line.clear();
  };
  for (const EventSystem::Passage& passage : EventSystem::VisiblePassages()) {
    if (passage.text && OnControl(*passage.text)) continue;
    if (!line.empty() && SameRow(row, passage.area) && passage.words.find('\n') == std::string::npos &&
        line.find('\n') == std::string::npos) {
      line += line.back() == ':' ? " " : " · ";
      line += passage.words;
      continue;
    }
    endLine();
    line = passage.words;
    row = passage.area;
  }
  endLine();

  // What is on the screen now, in reading order: the controls, then the lists that scroll.
  struct Shown {
    Numbered entry;
    std::string text;
  };
  std::vector<Shown> shown;
  for (const EventSystem::Control& c : EventSystem::VisibleControls(true)) {
    std::string text = Describe(c);
    if (!c.interactable) text += " (unavailable)";
    shown.push_back({{c.control, nullptr}, std::move(text)});
  }
  for (const Canvas::Drawn& drawn : Canvas::DrawList()) {
    auto* scroll = drawn.object->GetComponent<ScrollRect>();
    if (!scroll || !scroll->enabled() || !scroll->content || !drawn.rectTransform) continue;
    const Rect view = (scroll->viewport ? scroll->viewport->WorldRect() : drawn.worldRect);
    const Rect content = scroll->content->WorldRect();
    const bool tall = scroll->vertical && content.height > view.height + 0.5f;
    const bool wide = scroll->horizontal && content.width > view.width + 0.5f;
    Rect visible = drawn.clip ? drawn.worldRect.Intersection(*drawn.clip) : drawn.worldRect;
    visible = visible.Intersection(Screen::canvasRect());
    if ((!tall && !wide) || visible.width <= 0 || visible.height <= 0) continue;
    // How far through the list the view is: 0% at its start (top, or left).
    const Vector2 at = scroll->normalizedPosition();
    const int percent = static_cast<int>(std::lround((tall ? 1 - at.y : at.x) * 100));
    shown.push_back({{nullptr, scroll}, fmt::format("{} list, {}% through", tall ? "↕" : "↔", percent)});
  }

  offersControls_ = !shown.empty();
  // Numbers stay with their controls while any of them stays on the screen; a wholly new screen
  // numbers from 1 again. A newcomer takes the lowest number free.
  std::vector<Numbered> numbers = numbered_;
  const auto holderOf = [&](const Numbered& e) -> const Object* {
    return e.control ? static_cast<const Object*>(e.control.get()) : static_cast<const Object*>(e.scroll.get());
  };
  const auto onScreen = [&](const Numbered& kept) {
    return std::any_of(shown.begin(), shown.end(), [&](const Shown& s) { return kept.Holds(holderOf(s.entry)); });
  };
  if (std::none_of(numbers.begin(), numbers.end(), onScreen)) numbers.clear();
  for (Numbered& kept : numbers) {
    if (!onScreen(kept)) kept = {};
  }
  for (const Shown& s : shown) {
    const Object* holder = holderOf(s.entry);
    auto it = std::find_if(numbers.begin(), numbers.end(), [&](const Numbered& e) { return e.Holds(holder); });
    if (it == numbers.end()) {
      it = std::find_if(numbers.begin(), numbers.end(), [](const Numbered& e) { return e.Empty(); });
      if (it == numbers.end()) it = numbers.insert(numbers.end(), Numbered{});
      *it = s.entry;
    }
    const size_t number = static_cast<size_t>(it - numbers.begin()) + 1;
    const std::string head = fmt::format("  [{}] ", number);
    out += head;
    std::string text = s.text;
    if (s.entry.scroll) text += fmt::format(" (\"{0}\" scrolls on, \"{0} -\" back)", number);
    // A long label goes on under itself, clear of the number.
    std::string wrapped = Wrap(text, width_ - std::min(head.size(), width_ / 2));
    for (size_t at = wrapped.find('\n'); at != std::string::npos; at = wrapped.find('\n', at + 1)) {
      wrapped.insert(at + 1, head.size(), ' ');
    }
    out += wrapped;
    out += '\n';
  }
  while (!numbers.empty() && numbers.back().Empty()) numbers.pop_back();
  if (commit) numbered_ = std::move(numbers);
  return out;
}

ConsoleRenderer::Result ConsoleRenderer::Scroll(ScrollRect& scroll, std::string_view argument) {
  const bool back = argument == "-" || argument == "up" || argument == "back";
  if (!back && !argument.empty() && argument != "+" && argument != "down" && argument != "on") {
    return {Outcome::Refused, "A list scrolls on with its number, or back with the number and \"-\"."};
  }
  const Rect view = scroll.viewport ? scroll.viewport->WorldRect() : scroll.GetComponent<RectTransform>()->WorldRect();
  // Most of a view at a time, so that a line of the last view stays in sight.
  const float sign = back ? -1.0f : 1.0f;
  if (scroll.vertical) {
    scroll.ScrollBy({0, sign * view.height * 0.8f});
  } else {
    scroll.ScrollBy({-sign * view.width * 0.8f, 0});
  }
  return {Outcome::Pressed, {}};
}

ConsoleRenderer::Result ConsoleRenderer::HandleLine(std::string_view rawLine) {
  if (InputField* field = EventSystem::focused()) {
    // Whatever is typed while a field is focused is its text; an empty line keeps the text.
    const std::string_view text = Trim(rawLine);
    if (text.empty()) {
      field->DeactivateInputField();
      return {Outcome::Typed, {}};
    }
    if (field->lineType == InputField::LineType::MultiLine) {
      // Each line adds a line to the text, until an empty one ends the edit.
      field->SetCaretPosition(static_cast<int>(field->text().size()));
      if (!field->text().empty()) field->InsertText("\n");
      field->InsertText(text);
      return {Outcome::Typed, {}};
    }
    return Fill(*field, text);
  }

  const std::string_view line = Trim(rawLine);
  if (line.empty()) {
    TypingSkip::RequestByPlayer();
    return {Outcome::Skip, {}};
  }
  if (line == "q" || line == "quit" || line == "exit") return {Outcome::Quit, {}};
  if (line == "?" || line == "help") return {Outcome::Help, HelpText()};
  if (line == "h" || line == "history") return {Outcome::History, {}};

  size_t number = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
  if (error == std::errc() && (end == line.data() + line.size() || *end == ' ')) {
    return Press(number, Trim(line.substr(static_cast<size_t>(end - line.data()))));
  }
  // Text with no field focused goes to the first field on the screen, if there is one.
  for (const Numbered& entry : numbered_) {
    if (auto* field = dynamic_cast<InputField*>(entry.control.get()); field && field->IsInteractable()) {
      field->ActivateInputField();
      return Fill(*field, line);
    }
  }
  return {Outcome::Refused, "Type a number from the list (or ? for help)."};
}

ConsoleRenderer::Result ConsoleRenderer::Press(size_t number, std::string_view argument) {
  Numbered* entry = Entry(number);
  if (!entry) {
    size_t highest = numbered_.size();
    return {Outcome::Refused, highest == 0 ? "There is nothing to press now."
                                           : fmt::format("Type a number from the list (1 to {}).", highest)};
  }
  if (entry->scroll) {
    ScrollRect* scroll = entry->scroll.get();
    if (!scroll || !scroll->isActiveAndEnabled()) return {Outcome::Refused, "That list is not there any more."};
    return Scroll(*scroll, argument);
  }
  Selectable* control = entry->control.get();
  // The screen may have changed since it was shown: press only what can still be reached.
  const std::vector<EventSystem::Control> now = EventSystem::VisibleControls(true);
  const auto it =
      std::find_if(now.begin(), now.end(), [&](const EventSystem::Control& c) { return c.control == control; });
  if (!control || it == now.end()) return {Outcome::Refused, "That control is not there any more."};
  if (!it->interactable) {
    return {Outcome::Refused, fmt::format("\"{}\" is unavailable now.", OneLine(Describe(*it)))};
  }

  if (auto* slider = dynamic_cast<Slider*>(control)) {
    float percent = 0;
    const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), percent);
    if (argument.empty() || error != std::errc() || end != argument.data() + argument.size() || percent < 0 ||
        percent > 100) {
      return {Outcome::Refused, fmt::format("Give the slider a value from 0 to 100: \"{} 50\".", number)};
    }
    slider->SetNormalizedValue(percent / 100);
    return {Outcome::Pressed, {}};
  }
  // A tap on the middle of what shows, as a finger would.
  EventSystem::Tap(it->rect.center());
  if (auto* field = dynamic_cast<InputField*>(control)) {
    if (!argument.empty()) {
      if (!field->isFocused()) field->ActivateInputField();
      return Fill(*field, argument);
    }
    return {Outcome::Pressed, field->isFocused() ? "Type the text and Enter." : ""};
  }
  return {Outcome::Pressed, {}};
}

ConsoleRenderer::Result ConsoleRenderer::Fill(InputField& field, std::string_view text) {
  if (!field.isFocused()) return {Outcome::Refused, "The field cannot be typed in now."};
  field.SetText("");
  field.InsertText(text);
  // Enter ends a one-line edit, as on a keyboard; a multi-line field keeps the focus for more lines.
  if (field.lineType == InputField::LineType::SingleLine) field.SendKey(InputField::Key::Enter);
  return {Outcome::Typed, {}};
}
