#include "turn/TypeText.h"

#include <algorithm>

#include "ostrel/ChildContentFitter.h"
#include "platform/engine/Engine.h"
#include "presentation/TextSpeed.h"
#include "presentation/TypingSkip.h"

std::size_t Utf8CharLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead < 0xF8) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead < 0xF0 ? 3 : 1;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  length = std::min(length, text.size() - at);
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

namespace {

// Appends up to `count` characters of `content` from `at`; returns the new position.
std::size_t Append(std::string& into, const std::string& content, std::size_t at, int count) {
  for (int i = 0; i < count && at < content.size(); ++i) {
    const std::size_t length = Utf8CharLength(content, at);
    into.append(content, at, length);
    at += length;
  }
  return at;
}

}  // namespace

Routine TypeText(Ref<::Text> widget, std::string content, float symbolsPerSecond, Color color) {
  if (!widget) co_return;
  widget->text.clear();
  widget->color = color;
  if (content.empty()) co_return;
  // The player's text speed, when set, stands for the window's own.
  symbolsPerSecond = TextSpeed::Of(symbolsPerSecond);
  // A speed of 0 or less would never finish: show the text at once.
  if (!(symbolsPerSecond > 0)) {
    widget->text = content;
    co_return;
  }
  const float period = 1.0f / symbolsPerSecond;
  const float frame = Time::deltaTime();
  int perStep = 1;
  float wait = period;
  if (frame >= period) {
    int n = 1;
    while (static_cast<float>(n) * period < frame) ++n;
    perStep = std::max(1, n - 1);
    wait = static_cast<float>(n) * period;
  }
  // The player may ask to see the text whole (Enter in the console or the window).
  const long long skipsSeen = TypingSkip::requests();
  std::size_t at = 0;
  while (at < content.size()) {
    if (!widget) co_return;
    if (TypingSkip::RequestedSince(skipsSeen)) {
      widget->text = content;
      co_return;
    }
    at = Append(widget->text, content, at, perStep);
    co_await WaitForSeconds(wait);
  }
}

Routine TypeInPanel(Ref<::Text> widget, float pause, float symbolsPerSecond, Color color) {
  if (!widget) co_return;
  const std::string content = widget->text;
  if (GameObject* panel = widget->gameObject()->parent()) {
    if (auto* fitter = panel->GetComponent<Ostrel::ChildContentFitter>()) fitter->Fit();
  }
  co_await WaitForSeconds(pause);
  co_await TypeText(widget, content, symbolsPerSecond, color);
}

Routine FadeOutText(Ref<::Text> widget, float duration) {
  while (widget && widget->color.a > 0) {
    const float step = duration > 0 ? Time::deltaTime() / duration : 1.0f;
    widget->color.a = std::max(0.0f, widget->color.a - step);
    if (widget->color.a <= 0) break;
    co_await NextFrame();
  }
}
