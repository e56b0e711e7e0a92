/*
 * Sorts the controls on screen for the autoplay bot by their objects' names alone. Preferred takes
 * the matches of the first group that has any, Allowed takes whatever is not on the avoided list,
 * and the caller draws one of the picks. The picks point into the list passed in, so that list
 * must outlive them.
 */
#include "app/autoplay/ControlChoice.h"

#include <algorithm>
#include <array>

#include "platform/ui/Selectable.h"
#include "scenes/ControlNames.h"

namespace ControlChoice {

namespace {

using Names = std::vector<std::string_view>;

Names Answers() {
  Names names(ControlName::VARIANTS.begin(), ControlName::VARIANTS.end());
  names.push_back(ControlName::LUCK_PAY);
  names.push_back(ControlName::LUCK_DECLINE);
  return names;
}

// Earlier groups win; inside a group the player picks at random.
const std::array<Names, 6>& Groups() {
  using namespace ControlName;
  // Built on the first call and kept. A name in no group is never preferred and can be reached
  // only through Allowed.
  static const std::array<Names, 6> groups = {{
      {NEW_LIFE, ENDLESS_NEW_LIFE},
      {START_GAME, PLAY_GAME},
      {CONSEQUENCES_CONTINUE, RESULTS_CONTINUE, NEW_YEAR_CONTINUE, PRIZE, CLOSE_FILE, CLOSE_QUESTS, CLOSE_IAP,
       CLOSE_DESCRIPTION, CLOSE_SETTINGS, GAME_SERVICE_CLOSE, CLOSE_ITEM, CLOSE_SHOP, CLOSE_INVENTORY, CLOSE_RATE_PAGE,
       CLOSE_ENDLESS_PAGE, LETTER_REWARD, CLOSE_LETTER},
      Answers(),
      {FORWARD},
      {DIALOG_BUTTON_A, DIALOG_BUTTON_B},
  }};
  return groups;
}

const Names& AvoidedNames() {
  using namespace ControlName;
  // The store page and the reset leave the game, a video closed early pays nothing; the bot plays on
  // instead.
  static const Names names = [] {
    Names avoided = {SETTINGS,         LANGUAGE_PREV, LANGUAGE_NEXT,  ACHIEVEMENTS_OPEN,
                     LEADERBOARD_OPEN, RATE_APP,      RESET_PROGRESS, CLOSE_VIDEO};
    avoided.insert(avoided.end(), RATE_STARS.begin(), RATE_STARS.end());
    return avoided;
  }();
  return names;
}

bool In(const Names& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A view into the object's own name, good only while that object lives and keeps it.
std::string_view NameOf(const EventSystem::Control& control) { return control.control->gameObject()->name; }

}  // namespace

bool Avoided(std::string_view name) { return In(AvoidedNames(), name); }

Picks Preferred(const Controls& controls) {
  Picks picks;
  for (const Names& group : Groups()) {
    for (const auto& control : controls) {
      if (In(group, NameOf(control))) picks.push_back(&control);
    }
    // With a shop's close button and FORWARD both visible, only the close button is returned. No
    // match at all gives an empty list, which the bot takes as nothing to answer yet.
    if (!picks.empty()) break;
  }
  return picks;
}

Picks Allowed(const Controls& controls) {
  Picks picks;
  for (const auto& control : controls) {
    if (!Avoided(NameOf(control))) picks.push_back(&control);
  }
  return picks;
}

}  // namespace ControlChoice
