// The names the scenes give the controls a player presses. The headless player and the tests find a
// control by one of these whole names, never by a part of one, so a control renamed here is renamed
// for them too.
#pragma once

#include <array>

namespace ControlName {

// The loading scene and the canvases that stay for the whole run.
inline constexpr const char* VERSION = "Version";  // copies the version text
inline constexpr const char* DIALOG_BUTTON_A = "ButtonA";
inline constexpr const char* DIALOG_BUTTON_B = "ButtonB";
inline constexpr const char* GAME_SERVICE_CLOSE = "Close";

// The menu.
inline constexpr const char* TAB_LEFT = "TabLeft";
inline constexpr const char* TAB_RIGHT = "TabRight";
inline constexpr const char* TAB_INFO = "TabInfo";
inline constexpr const char* START_GAME = "StartGame";
inline constexpr const char* PLAY_GAME = "PlayGame";
inline constexpr const char* CHANGE_CHARACTER = "ChangeCharacter";
inline constexpr const char* SETTINGS = "Settings";
inline constexpr const char* CLOSE_SETTINGS = "CloseSettings";
inline constexpr const char* LANGUAGE_PREV = "LanguagePrev";
inline constexpr const char* LANGUAGE_NEXT = "LanguageNext";

// The game scene.
inline constexpr const char* FORWARD = "Forward";
inline constexpr const char* QUESTS_OPEN = "QuestsOpen";
inline constexpr const char* CLOSE_QUESTS = "CloseQuests";
inline constexpr const char* ACHIEVEMENTS_OPEN = "AchievementsOpen";
inline constexpr const char* LEADERBOARD_OPEN = "LeaderboardOpen";
inline constexpr const char* CHARACTER_FILE = "CharacterFile";
inline constexpr const char* CLOSE_FILE = "CloseFile";
inline constexpr const char* IAP_TAB_LEFT = "IAPTabLeft";
inline constexpr const char* IAP_TAB_RIGHT = "IAPTabRight";
inline constexpr const char* CLOSE_IAP = "CloseIAP";
// The variant buttons, top slot first.
inline constexpr std::array<const char*, 5> VARIANTS = {"Variant1", "Variant2", "Variant3", "Variant4", "Variant5"};
inline constexpr const char* LUCK_PAY = "LuckPay";
inline constexpr const char* LUCK_DECLINE = "LuckDecline";
inline constexpr const char* CONSEQUENCES_CONTINUE = "ConsequencesContinue";
inline constexpr const char* RESULTS_CONTINUE = "ResultsContinue";
inline constexpr const char* PRIZE = "Prize";
inline constexpr const char* NEW_YEAR_CONTINUE = "NewYearContinue";
inline constexpr const char* NEW_LIFE = "NewLife";
inline constexpr const char* ENDLESS_NEW_LIFE = "EndlessNewLife";

// Both the menu (the tab's description) and the game scene (an explanation or alert).
inline constexpr const char* CLOSE_DESCRIPTION = "CloseDescription";

}  // namespace ControlName
