// The one saved game of the device's player: the state, the event on screen, the letter pieces, the years
// served, the start values and the endless record. Written after every answer to the preferences backup
// and, when due, as the compressed save text to the user's save node; loaded and chosen at start-up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Run.h"
#include "save/SaveData.h"
#include "save/Task.h"
#include "story/records/Records.h"

class SaveManager {
 public:
  static constexpr const char* backupKey = "backupSave";

  // Null until loading has picked or created a save; then the same save for the rest of the run.
  static std::optional<SaveData>& data() { return Part().data; }

  // The pieces of the game that loading and reporting reach. The defaults reach the folders below
  // (the server client, the analytics); the folders above set theirs when the run is linked (LinkGame),
  // tests replace any. An unset one does nothing (localize gives the key back).
  struct Links {
    std::function<void(std::function<void()>)> createPlayer;      // Requests::CreatePlayer
    std::function<void(const std::string&)> sendEvent;            // EventsTrackingManager SendEvent(name)
    std::function<std::string(const std::string&)> localize;      // LocalizationManager::Localize(key)
    std::function<void(const List<LetterData>&)> restoreLetters;  // LetterController.lastEvents = ...
    std::function<void(std::int32_t)> restoreYears;               // AchievementsManager.years = ...
    std::function<void(std::int64_t)> reportScore;                // SocialManager::ReportScore
  };
  static Links& links();
  static Links DefaultLinks();

  // Loads the backup and the cloud save, picks one (asking the player when they are different games)
  // and calls `callback` with the scene to open: 2 the game, 1 the menu.
  static void LoadAllData(std::function<void(int)> callback);
  static void LoadState(std::function<void(int)> callback);

  static void Save(bool force);
  static void SaveState(const State& state, bool force);
  static void SaveBackup();
  // The save in the user's node, or null when there is none or it cannot be read (logged).
  static Task<std::optional<SaveData>> GetRemoteSave();
  // The backup, or null when there is none or it does not parse.
  static std::optional<SaveData> GetBackupSave();

  // The event shown, the answer, an end and a history cleared are saved with the state that comes with
  // them (SaveState right after); the other reports change the save until the next save, which a backup
  // landing before it does not see, but for the letter (the piece of an answer saved already).
  static void ReportEvent(const Event& event);
  static void ReportLetter(const List<LetterData>& letterData);
  static void ReportStartValues(std::int32_t karma, std::int32_t money);
  static void ReportDelta(std::int32_t karma, std::int32_t money);
  static void ReportYears(std::int32_t years);
  static void ReportRecord(std::int32_t record);
  static void ReportFinish();
  // The answer that ends the game owes its end page, until the page opens and reports the end; a start in
  // between opens on the page. Neither saves: the answer's state is saved next, and so are the page's reports.
  static void ReportEnded();
  static void ReportEndShown();
  // The answer to an event joins the story so far (the oldest entries go past `HISTORY_LIMIT`); a new
  // sentence starts it afresh.
  static void ReportAnswer(HistoryEntry entry);
  static void ClearHistory();
  static const std::vector<HistoryEntry>& History();

  static std::int32_t StartKarma() { return data() ? data()->startKarma : 0; }
  static std::int32_t StartMoney() { return data() ? data()->startMoney : 0; }
  static bool GameFinished() { return data() && data()->finishedGame; }
  static std::int32_t Record() { return data() ? data()->endlessRecord : 0; }
  static bool EndPending() { return data() && data()->endPending; }

  // The label date of a save: its UTC calendar date in the short date form of a culture ("ru-RU"
  // 23.12.2026, "en-US" 12/23/2026, ...).
  static std::string ShortDate(std::int64_t ticks, const std::string& culture);

 private:
  class PendingBackup;
  // The save of the run and the links it reaches.
  struct RunPart {
    std::optional<SaveData> data;
    Links links = DefaultLinks();
    // What the preferences make the backup from when it lands; made once the first backup is asked for.
    std::shared_ptr<PendingBackup> backup;
    ~RunPart();
  };
  static RunPart& Part() { return Run::Current().Get<RunPart>(); }

  // A backup waiting in the preferences to be made from the save is made now, from the save as it
  // stands: the change about to come is not saved with it.
  static void KeepBackupAsSaved();
  static void KeepBackupAsSaved(std::shared_ptr<PendingBackup>& backup);
  static void Take(SaveData save, std::function<void(int)> callback);
  static void CreateNew(std::function<void(int)> callback);
};
