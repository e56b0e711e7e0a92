// The typing of a window's text, character after character at a set speed, and its fade-out; shared
// by the variant window and the consequences window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"
#include "platform/ui/Text.h"

// Empties `widget`, gives it `color` and types `content` into it at `symbolsPerSecond` (or at the
// player's text speed when one is set; 0 shows it whole). When a frame
// lasts less than one character's period, one character comes per period; with slower frames, n - 1
// characters (at least one) come every n periods, n being the first whole number of periods not
// shorter than the frame as it was when typing began. Characters are whole UTF-8 code points.
Routine TypeText(Ref<::Text> widget, std::string content, float symbolsPerSecond, Color color);

// The windows' way of typing: takes the text the widget holds now, fits the panel around it (the
// parent's ChildContentFitter), waits `pause` for the panel to come in, then types the text.
Routine TypeInPanel(Ref<::Text> widget, float pause, float symbolsPerSecond, Color color);

// Moves the widget's alpha towards 0 by frame time / `duration` each frame until it is 0.
Routine FadeOutText(Ref<::Text> widget, float duration);

// The number of bytes of the UTF-8 code point that starts at `at` (1 for a stray byte).
std::size_t Utf8CharLength(std::string_view text, std::size_t at);
