// Turns the character's numbers into words of the player's language: a rank into a status title, a
// count of months into years and months, a cellmate relation code into a word, and the months served
// into the fill of the endless mode's year bar.
#pragma once

#include <cstdint>
#include <string>

class VariableTranslator {
 public:
  static std::string Rank2String(std::int32_t rank);
  // Whole years end in a blank ("2 years "); months below a year or none at all use the months text.
  static std::string Term2String(std::int32_t term);
  // 0 negative, 1 neutral, 2 positive; any other code is the empty text.
  static std::string CMRelations2String(std::int32_t cmRel);
  // 0..1; a whole year counts as full, a fresh start as empty.
  static float TermToEndless(std::int32_t term);
};
