// How the story's texts that carry a number read: a condition's value, a change's value, an item id.
// One reading for the game and the reference server, so that both agree on what is a number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "story/records/Fields.h"

namespace Rules {

// A plain decimal integer: an optional '-' and digits, nothing before or after, within int32.
// No '+', no spaces; "-0" is 0. Null, empty or anything else is no number.
std::optional<std::int32_t> ReadInt(std::string_view text);
std::optional<std::int32_t> ReadInt(const OptionalText& text);

}  // namespace Rules
