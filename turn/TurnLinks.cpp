/*
 * Stores two callbacks through which localization and saving reach the parser and the letter
 * controller without including their headers.
 */
#include "turn/TurnLinks.h"

#include "save/SaveManager.h"
#include "startup/LocalizationManager.h"
#include "turn/LetterController.h"
#include "turn/Parser.h"

void LinkTurn() {
  LocalizationManager::replaceKeys() = [](std::string_view text) { return Parser::ParseAndReplace(text); };
  SaveManager::links().restoreLetters = [](const List<LetterData>& letters) {
    LetterController::lastEvents() = letters;
  };
}
