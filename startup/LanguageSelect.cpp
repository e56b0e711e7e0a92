/*
 * Moves the game's language through the offered list. OnEnable finds the place of the language in
 * use; Step goes on from there and hands the new code to LocalizationManager, whose callback lifts
 * the input block.
 */
#include "startup/LanguageSelect.h"

#include <algorithm>

#include "startup/LocalizationManager.h"

void LanguageSelect::OnEnable() {
  const std::string current = LocalizationManager::Language();
  const auto found = std::find(languages.begin(), languages.end(), current);
  index = found == languages.end() ? 0 : static_cast<std::int32_t>(found - languages.begin());
  ShowCurrent();
}

void LanguageSelect::Next() { Step(1); }

void LanguageSelect::Prev() { Step(-1); }

void LanguageSelect::Step(int direction) {
  if (languages.empty()) return;
  if (inputBlock) inputBlock->SetActive(true);
  // Signed, so that a step back from 0 in a list of two gives (-1 % 2 + 2) % 2 = 1.
  const auto count = static_cast<std::int32_t>(languages.size());
  // Kept inside the list whatever `index` held before.
  index = ((index + direction) % count + count) % count;
  Ref<GameObject> block = inputBlock;
  LocalizationManager::SetLanguage(languages[static_cast<size_t>(index)], [block] {
    if (block) block->SetActive(false);
  });
  ShowCurrent();
}

void LanguageSelect::ShowCurrent() {
  if (!lang) return;
  const std::string current = LocalizationManager::Language();
  const auto name = langs.find(current);
  lang->text = name == langs.end() ? current : name->second;
}
