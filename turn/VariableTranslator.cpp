/*
 * Maps numbers to localization keys by thresholds, by division into years and months, and by code;
 * the bar's fill comes from a table.
 */
#include "turn/VariableTranslator.h"

#include <array>

#include "startup/LocalizationManager.h"

std::string VariableTranslator::Rank2String(std::int32_t rank) {
  // Tested from the highest threshold down, so the first match wins: 250 gives "status_man".
  // Anything below 100, negatives included, falls through to the last title.
  if (rank >= 600) return LocalizationManager::Localize("status_godfather");
  if (rank >= 500) return LocalizationManager::Localize("status_shot_caller");
  if (rank >= 400) return LocalizationManager::Localize("status_big_shot");
  if (rank >= 300) return LocalizationManager::Localize("status_cool_guy");
  if (rank >= 200) return LocalizationManager::Localize("status_man");
  if (rank >= 100) return LocalizationManager::Localize("status_lame");
  return LocalizationManager::Localize("status_goof");
}

std::string VariableTranslator::Term2String(std::int32_t term) {
  // Below a year the months stand alone, even 0. A term of 30 gives 2 years, then a blank and 6
  // months.
  if (term < 12) return LocalizationManager::Localize("term_mm", {term});
  const std::int32_t years = term / 12;
  const std::int32_t months = term % 12;
  std::string text = LocalizationManager::Localize("term_yy", {years});
  // Whole years end with the years: a blank after them would open a gap before whatever follows.
  if (months == 0) return text;
  return text + " " + LocalizationManager::Localize("term_mm", {months});
}

std::string VariableTranslator::CMRelations2String(std::int32_t cmRel) {
  switch (cmRel) {
    case 0:
      return LocalizationManager::Localize("rel_negative");
    case 1:
      return LocalizationManager::Localize("rel_neutral");
    case 2:
      return LocalizationManager::Localize("rel_positive");
    default:
      return {};
  }
}

float VariableTranslator::TermToEndless(std::int32_t term) {
  // The bar's marks are drawn unevenly, so the fill follows them rather than r / 12.
  static constexpr std::array<float, 12> kFill = {0.0f,   0.094f, 0.178f, 0.256f, 0.337f, 0.423f,
                                                  0.506f, 0.591f, 0.672f, 0.753f, 0.837f, 0.92f};
  // Only the part of the current year counts: 27 leaves 3 and gives 0.256, while 24 leaves 0 and
  // shows a full bar. A negative term can leave a negative remainder, which must not reach the
  // table as an index.
  const std::int32_t r = term % 12;
  if (r < 0) return 0.0f;
  if (r == 0) return term == 0 ? 0.0f : 1.0f;
  return kFill[static_cast<size_t>(r)];
}
