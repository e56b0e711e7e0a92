// The save text of the cloud node: the saved game's JSON as UTF-16LE bytes without a byte-order mark,
// compressed by the LZW codec and written as standard Base64. Shared with every other client, so each
// step's bytes are fixed. The decoding steps stay separate so the save manager can log between them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "save/SaveData.h"

namespace SaveText {

using Bytes = std::vector<std::uint8_t>;

// UTF-8 text (as the JSON writer makes it) to UTF-16LE; an ill-formed sequence becomes U+FFFD.
Bytes Utf8ToUtf16Le(std::string_view utf8);
// UTF-16LE to UTF-8; a lone surrogate becomes U+FFFD. Null for an odd number of bytes.
std::optional<std::string> Utf16LeToUtf8(std::span<const std::uint8_t> utf16, std::string* failure = nullptr);

// JSON text -> save text, and back. Null with the reason when a step refuses its input.
std::optional<std::string> EncodeJson(std::string_view json, std::string* failure = nullptr);
std::optional<std::string> DecodeToJson(std::string_view text, std::string* failure = nullptr);

std::optional<std::string> Encode(const SaveData& data, std::string* failure = nullptr);
std::optional<SaveData> Decode(std::string_view text, std::string* failure = nullptr);

}  // namespace SaveText
