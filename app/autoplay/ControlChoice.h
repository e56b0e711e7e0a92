// How the headless player tells the controls on screen apart: by the whole names the scenes give them
// (scenes/ControlNames.h), never by a part of a name. Known controls come in groups of preference: an
// ended game's way on, the road from the menu into the game, going on and closing, answering, forward,
// the choice between two saved games. Controls that change the settings or open the game service's
// pages are never pressed; a control that leaves the game, pays or shows an ad joins them when its
// window is built.
#pragma once

#include <string_view>
#include <vector>

#include "platform/ui/EventSystem.h"

namespace ControlChoice {

using Controls = std::vector<EventSystem::Control>;
using Picks = std::vector<const EventSystem::Control*>;

// The controls of the first group that has one among `controls`, in their order; none when no known
// control is there.
Picks Preferred(const Controls& controls);

// Every control among `controls` the player may press while looking around.
Picks Allowed(const Controls& controls);

bool Avoided(std::string_view name);

}  // namespace ControlChoice
