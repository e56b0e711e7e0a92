// Builds the two-button dialog in the running scene and works it like a player, for tests that also use
// the story records (whose `Text` shares its name with the text widget, so the widgets stay in DialogProbe.cpp).
#pragma once

#include <string>

namespace DialogProbe {

void Build();
bool Visible();
std::string Title();
std::string Body();
// 0 is button A, 1 button B.
std::string Label(int button);
void Press(int button);
std::size_t HandlerCount(int button);

}  // namespace DialogProbe
