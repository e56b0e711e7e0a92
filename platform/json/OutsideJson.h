// nlohmann documents from outside the process, read within OutsideJson::Limits (JsonLimits.h).
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/json/JsonLimits.h"

namespace OutsideJson {

// The parsed document, or a discarded value (is_discarded()) when the text is beyond the limits or
// not JSON. Never throws.
nlohmann::json Parse(std::string_view text, const Limits& limits = {});
nlohmann::ordered_json ParseOrdered(std::string_view text, const Limits& limits = {});

}  // namespace OutsideJson
