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
// The settings window.
inline constexpr const char* SOUND_SWITCH = "SoundSwitch";
inline constexpr const char* MUSIC_SWITCH = "MusicSwitch";
inline constexpr const char* SKIP_TYPING_SWITCH = "SkipTypingSwitch";
inline constexpr const char* TEXT_SPEED = "TextSpeed";
inline constexpr const char* VOICE_SWITCH = "VoiceSwitch";
inline constexpr const char* RATE_APP = "RateApp";
inline constexpr const char* RESET_PROGRESS = "ResetProgress";
// The menu's one-time pages: the rating page's stars, first star first, and the pages' close controls.
inline constexpr std::array<const char*, 5> RATE_STARS = {"Star1", "Star2", "Star3", "Star4", "Star5"};
inline constexpr const char* CLOSE_RATE_PAGE = "CloseRatePage";
inline constexpr const char* CLOSE_ENDLESS_PAGE = "CloseEndlessPage";

// The game scene.
inline constexpr const char* FORWARD = "Forward";
inline constexpr const char* QUESTS_OPEN = "QuestsOpen";
inline constexpr const char* CLOSE_QUESTS = "CloseQuests";
inline constexpr const char* ACHIEVEMENTS_OPEN = "AchievementsOpen";
inline constexpr const char* LEADERBOARD_OPEN = "LeaderboardOpen";
inline constexpr const char* CHARACTER_FILE = "CharacterFile";
inline constexpr const char* CLOSE_FILE = "CloseFile";
inline constexpr const char* HISTORY_OPEN = "HistoryOpen";
inline constexpr const char* CLOSE_HISTORY = "CloseHistory";
inline constexpr const char* IAP_TAB_LEFT = "IAPTabLeft";
inline constexpr const char* IAP_TAB_RIGHT = "IAPTabRight";
inline constexpr const char* CLOSE_IAP = "CloseIAP";
// The purchase panel's packs (money 0 to 3, karma 4 to 7), its prizes for a video and the restore.
inline constexpr std::array<const char*, 8> IAP_PACKS = {"IAPPack1", "IAPPack2", "IAPPack3", "IAPPack4",
                                                         "IAPPack5", "IAPPack6", "IAPPack7", "IAPPack8"};
inline constexpr const char* PRIZE_MONEY = "AdPrizeMoney";
inline constexpr const char* PRIZE_KARMA = "AdPrizeKarma";
inline constexpr const char* IAP_RESTORE = "IAPRestore";
// The video the advertising stand-in plays on a screen.
inline constexpr const char* CLOSE_VIDEO = "CloseVideo";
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

// The shop, the inventory and the letter, opened from the status panel (the shop also from the results
// shop card and the purchase panel).
inline constexpr const char* SHOP_OPEN = "ShopOpen";
inline constexpr const char* INVENTORY_OPEN = "InventoryOpen";
inline constexpr const char* LETTER_OPEN = "LetterOpen";
inline constexpr const char* RESULTS_SHOP = "ResultsShop";
inline constexpr const char* IAP_SHOP = "IAPShop";
inline constexpr const char* CLOSE_SHOP = "CloseShop";
inline constexpr const char* CLOSE_INVENTORY = "CloseInventory";
// The slots, first slot first.
inline constexpr std::array<const char*, 9> SHOP_SLOTS = {"ShopSlot1", "ShopSlot2", "ShopSlot3",
                                                          "ShopSlot4", "ShopSlot5", "ShopSlot6",
                                                          "ShopSlot7", "ShopSlot8", "ShopSlot9"};
// As many as the shipped story lets a character hold (its inventory cap).
inline constexpr std::array<const char*, 40> INVENTORY_SLOTS = {
    "InventorySlot1",  "InventorySlot2",  "InventorySlot3",  "InventorySlot4",  "InventorySlot5",  "InventorySlot6",
    "InventorySlot7",  "InventorySlot8",  "InventorySlot9",  "InventorySlot10", "InventorySlot11", "InventorySlot12",
    "InventorySlot13", "InventorySlot14", "InventorySlot15", "InventorySlot16", "InventorySlot17", "InventorySlot18",
    "InventorySlot19", "InventorySlot20", "InventorySlot21", "InventorySlot22", "InventorySlot23", "InventorySlot24",
    "InventorySlot25", "InventorySlot26", "InventorySlot27", "InventorySlot28", "InventorySlot29", "InventorySlot30",
    "InventorySlot31", "InventorySlot32", "InventorySlot33", "InventorySlot34", "InventorySlot35", "InventorySlot36",
    "InventorySlot37", "InventorySlot38", "InventorySlot39", "InventorySlot40"};
inline constexpr const char* BUY = "Buy";
inline constexpr const char* REMOVE_ITEM = "RemoveItem";
inline constexpr const char* CLOSE_ITEM = "CloseItem";    // the single-item view, in the shop and the inventory
inline constexpr const char* LETTER_NAME = "LetterName";  // the addressee's name field
inline constexpr const char* LETTER_SHARE = "LetterShare";
inline constexpr const char* CLOSE_LETTER = "CloseLetter";
inline constexpr const char* LETTER_REWARD = "LetterReward";  // the share quest's reward card

// Both the menu (the tab's description) and the game scene (an explanation or alert).
inline constexpr const char* CLOSE_DESCRIPTION = "CloseDescription";

}  // namespace ControlName
