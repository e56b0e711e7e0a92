/*
 * Reads the screen aloud while the speech preference is on. Update, given the current time in
 * seconds, gathers the visible passages and control labels and waits until they have stayed
 * unchanged for kSettleSeconds. SayScreen then speaks only the lines missing from said_, the lines
 * of the screen as last handled. Apart from that wait, the control under the pointer or in focus
 * is named as soon as it changes.
 */
#include "app/Narrator.h"

#include <algorithm>

#include "platform/services/Services.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/voice/ISpeech.h"
#include "startup/LocalizationManager.h"

namespace {

// How often the preference is looked at again.
constexpr double kPrefCheckSeconds = 0.5;

bool OnControl(const Text& text) {
  for (const GameObject* at = text.gameObject(); at; at = at->parent()) {
    if (at->GetComponent<Selectable>()) return true;
  }
  return false;
}

std::string OneLine(const std::string& text) {
  std::string out;
  for (char c : text) out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  return out;
}

// The control that a tap at the canvas point would reach.
const Selectable* ControlAt(Vector2 point) {
  // The hit object may be a picture or label inside a control, so the search climbs to the nearest
  // parent with an enabled one.
  for (GameObject* at = EventSystem::Raycast(point); at; at = at->parent()) {
    if (const auto* control = at->GetComponent<Selectable>(); control && control->isActiveAndEnabled()) return control;
  }
  return nullptr;
}

}  // namespace

std::string Narrator::Spoken(const std::string& words) {
  static const std::string kFull = "★", kHalf = "½", kEmpty = "☆";
  std::string out;
  for (size_t at = 0; at < words.size();) {
    // A run of stars becomes "2.5 of 5".
    double filled = 0;
    int places = 0;
    size_t end = at;
    while (end < words.size()) {
      // The stars take several bytes each in UTF-8, so they are compared as strings and skipped by
      // their full size.
      if (words.compare(end, kFull.size(), kFull) == 0) {
        filled += 1;
        end += kFull.size();
      } else if (words.compare(end, kHalf.size(), kHalf) == 0) {
        filled += 0.5;
        end += kHalf.size();
      } else if (words.compare(end, kEmpty.size(), kEmpty) == 0) {
        end += kEmpty.size();
      } else {
        break;
      }
      ++places;
    }
    if (places > 0) {
      // Only halves can occur, so a fraction is always ".5": two full stars, a half and two empty
      // ones give "2.5" and 5 places.
      const std::string amount = filled == static_cast<int>(filled) ? std::to_string(static_cast<int>(filled))
                                                                    : std::to_string(static_cast<int>(filled)) + ".5";
      out += LocalizationManager::Localize("read_stars", {amount, static_cast<std::int64_t>(places)});
      at = end;
      continue;
    }
    out += words[at++];
  }
  return out;
}

void Narrator::TurnOn() { Services::Prefs().SetInt(ISpeech::PREF_KEY, 1); }

bool Narrator::On(double now) {
  // A negative checkedAt_ forces a read at once; otherwise a switch of the preference may take
  // half a second to be noticed.
  if (checkedAt_ < 0 || now - checkedAt_ >= kPrefCheckSeconds) {
    checkedAt_ = now;
    const bool was = on_;
    on_ = Services::Prefs().GetInt(ISpeech::PREF_KEY, 0) == 1;
    if (was && !on_) speech_.Stop();
    if (!was && on_) said_.clear();  // switched on: the screen is said from its start
  }
  return on_;
}

void Narrator::Update(double now) {
  if (!On(now)) return;
  std::vector<std::string> lines;
  for (const EventSystem::Passage& passage : EventSystem::VisiblePassages()) {
    // Labels on controls are left to the list of controls below, or they would be said twice.
    if (passage.text && OnControl(*passage.text)) continue;
    lines.push_back(Spoken(OneLine(passage.words)));
  }
  std::vector<std::string> controls;
  for (const EventSystem::Control& control : EventSystem::VisibleControls()) {
    if (!control.label.empty()) controls.push_back(OneLine(control.label));
  }
  // Any difference restarts the wait, so text that is still changing is not read half done.
  if (lines != seen_ || controls != controls_) {
    seen_ = std::move(lines);
    controls_ = std::move(controls);
    changedAt_ = now;
  } else if (now - changedAt_ >= kSettleSeconds) {
    // Reached on every update while the screen stays still; said_ keeps it from repeating itself.
    SayScreen(seen_, controls_);
  }

  // The control under the pointer, or the field being typed in, when it changes.
  const void* pointed = EventSystem::focused();
  // A focused field wins over whatever lies under the pointer.
  if (!pointed) pointed = ControlAt(Screen::ScreenToCanvas(EventSystem::pointerScreenPosition()));
  if (pointed != pointed_) {
    pointed_ = pointed;
    for (const EventSystem::Control& control : EventSystem::VisibleControls()) {
      if (control.control == pointed && !control.label.empty()) {
        speech_.Say(OneLine(control.label), LocalizationManager::Language());
        break;
      }
    }
  }
}

void Narrator::SayScreen(const std::vector<std::string>& lines, const std::vector<std::string>& controls) {
  std::string said;
  for (const std::string& line : lines) {
    if (std::find(said_.begin(), said_.end(), line) != said_.end()) continue;
    if (!said.empty()) said += ". ";
    said += line;
  }
  // Nothing new means silence, even if the controls changed. said_ still takes the current lines,
  // so a line that left the screen is spoken again when it returns.
  if (said.empty()) {
    said_ = lines;
    return;
  }
  // Then what can be pressed.
  for (const std::string& control : controls) said += ". " + control;
  said_ = lines;
  speech_.Say(said, LocalizationManager::Language());
}
