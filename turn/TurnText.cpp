/*
 * Trims and recases text held as UTF-8 bytes. The case helpers cut off the first whole sequence,
 * convert only that and append the rest unchanged.
 */
#include "turn/TurnText.h"

#include <algorithm>

#include "platform/services/Services.h"
#include "startup/LocalizationManager.h"
#include "startup/LocalizationText.h"
#include "story/records/State.h"

namespace {

// Matches ASCII blanks only. Bytes of a longer UTF-8 sequence are 0x80 or above, so trimming can't
// cut into a character.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The length in bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
size_t SequenceLength(unsigned char lead) {
  // A lead of 0xC3 gives 2 and 0xE2 gives 3; continuation bytes and leads from 0xF8 up give 1.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string TurnText::FullName(const State& state) {
  return Trim(LocalizationManager::Localize(state.firstNameCode.value_or(""))) + " " +
         Trim(LocalizationManager::Localize(state.lastNameCode.value_or("")));
}

std::string TurnText::Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  return TrimEnd(text);
}

std::string TurnText::TrimEnd(std::string_view text) {
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string TurnText::LowerFirst(std::string_view text) {
  if (text.empty()) return {};
  // A sequence cut short by the end of the text is held to the bytes there are.
  const size_t length = std::min(SequenceLength(static_cast<unsigned char>(text.front())), text.size());
  return LocalizationText::LowerCase(text.substr(0, length), Services::App().CultureName()) +
         std::string(text.substr(length));
}

std::string TurnText::UpperFirst(std::string_view text) {
  if (text.empty()) return {};
  const size_t length = std::min(SequenceLength(static_cast<unsigned char>(text.front())), text.size());
  return LocalizationText::UpperCase(text.substr(0, length), Services::App().CultureName()) +
         std::string(text.substr(length));
}
