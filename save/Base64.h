// Standard Base64 (A-Z a-z 0-9 + /, "=" padding, no line breaks) for the save text, on OpenSSL's coder.
// Decoding is strict: anything that is not exactly such a text is refused, never read around.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Base64 {

std::string Encode(std::span<const std::uint8_t> bytes);
// Null for text that is not canonical Base64 (a stray character, blanks or line breaks, a length
// that is not a multiple of four, misplaced padding); `failure` then says what is wrong.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text, std::string* failure = nullptr);

}  // namespace Base64
