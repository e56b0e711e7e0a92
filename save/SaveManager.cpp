#include "save/SaveManager.h"

#include <chrono>
#include <climits>
#include <exception>
#include <random>
#include <utility>

#include "analytics/EventsTrackingManager.h"
#include "platform/log/Log.h"
#include "platform/services/Services.h"
#include "platform/services/Ticks.h"
#include "save/Base64.h"
#include "save/CloudSaveSender.h"
#include "save/DatabaseHandler.h"
#include "save/DialogButtonInfo.h"
#include "save/FileDatabase.h"
#include "save/FireDatabase.h"
#include "save/LZW.h"
#include "save/SaveText.h"
#include "story/client/Requests.h"
#include "story/records/Json.h"
#include "story/state/DataManager.h"

namespace {

// Drawn from the run's generator, so a seed replays the save's id too.
std::int32_t RandomId(std::int32_t low, std::int32_t highExclusive) {
  return std::uniform_int_distribution<std::int32_t>(low, highExclusive - 1)(Run::Current().Random());
}

void SendEvent(const std::string& name) {
  if (const auto& send = SaveManager::links().sendEvent) send(name);
}

std::string Localize(const std::string& key) {
  if (const auto& localize = SaveManager::links().localize) return localize(key);
  return key;
}

// A label of the conflict dialog: the pack's text with the save's date for "{0}", or the English one
// while no pack translates it.
std::string SaveLabel(const std::string& key, const char* english, const std::string& date) {
  std::string text = Localize(key);
  if (text == key || text.find("{0}") == std::string::npos) text = english;
  return text.replace(text.find("{0}"), 3, date);
}

}  // namespace

// The backup's text is made from the run's save as it stands when the preferences land it, not at each
// save: the answers of a moment write it once. The answers' handlers change the save and save it in one
// go, and a letter piece belongs to an answer saved already; any other change (the end shown, the start
// values, a prize, a record, another save taken), and the end of the run, has the waiting text made first
// (KeepBackupAsSaved), so a kill finds the backup as it was last saved.
class SaveManager::PendingBackup {
 public:
  explicit PendingBackup(const std::optional<SaveData>& save) : save_(&save) {}

  std::optional<std::string> Text() const { return save_ ? Make(*save_) : made_; }
  // The save is about to change or go: the text is made from it now.
  void Keep() {
    if (!save_) return;
    made_ = Make(*save_);
    save_ = nullptr;
  }

 private:
  // Nothing when there is no save or it cannot be written, which leaves the backup written last.
  static std::optional<std::string> Make(const std::optional<SaveData>& save) {
    if (!save) return std::nullopt;
    try {
      return WriteJson(*save);
    } catch (const std::exception& e) {
      Log::Error(std::string("Cannot write the backup save: ") + e.what());
      return std::nullopt;
    }
  }

  const std::optional<SaveData>* save_;
  std::optional<std::string> made_;
};

SaveManager::RunPart::~RunPart() { KeepBackupAsSaved(backup); }

// The preferences hold the other share of a backup that waits to be made; a landed one is let go.
void SaveManager::KeepBackupAsSaved(std::shared_ptr<PendingBackup>& backup) {
  if (backup && backup.use_count() > 1) backup->Keep();
  backup.reset();
}

void SaveManager::KeepBackupAsSaved() { KeepBackupAsSaved(Part().backup); }

SaveManager::Links SaveManager::DefaultLinks() {
  Links links;
  links.createPlayer = [](std::function<void()> done) { Requests::CreatePlayer(std::move(done)); };
  links.sendEvent = [](const std::string& name) { EventsTrackingManager::SendEvent(name); };
  return links;
}

SaveManager::Links& SaveManager::links() { return Part().links; }

void SaveManager::Save(bool force) {
  if (!data()) return;
  const auto database = DatabaseHandler::Database();
  const bool cloud = dynamic_cast<FireDatabase*>(database.get()) != nullptr;
  // The sign of the id tells which backend the save was begun with.
  if (data()->id == 0) data()->id = cloud ? RandomId(1, INT_MAX) : RandomId(INT_MIN, -1);
  data()->timestamp = DateTimeTicks::UtcNow();
  SaveBackup();

  const bool local = dynamic_cast<FileDatabase*>(database.get()) != nullptr;
  if (!force && Services::App().Platform() != RuntimePlatform::WebGL && !local) return;
  if (!database) return;
  // With nobody signed in (the web build skips the sign-in) the cloud has no node of this player's: the
  // backup alone keeps the game.
  if (cloud && !FireDatabase::IsNode(DatabaseHandler::SaveNode())) return;
  std::string failure;
  auto text = SaveText::Encode(*data(), &failure);
  if (!text) {
    Log::Error("Cannot build the save text: " + failure);
    return;
  }
  if (local) {
    database->PostDataRaw(DatabaseHandler::SaveNode(), *text);
    return;
  }
  // The backup lands before the cloud can hold a newer save: a start after a kill takes the newer of the
  // two, and the device's own must never be the older one.
  Services::Prefs().Flush();
  // The sender keeps a failed write and tries again until it lands, in this run or the next.
  CloudSaveSender::Send(database, DatabaseHandler::SaveNode(), std::move(*text));
}

void SaveManager::SaveState(const State& state, bool force) {
  if (!data()) return;
  data()->state = state;
  Save(force);
}

void SaveManager::SaveBackup() {
  if (!data()) return;
  std::shared_ptr<PendingBackup>& backup = Part().backup;
  if (!backup) backup = std::make_shared<PendingBackup>(Part().data);
  // One preference write is one transaction: a crash leaves the previous backup whole.
  Services::Prefs().SetStringWhenDue(backupKey, [backup] { return backup->Text(); });
}

Task<std::optional<SaveData>> SaveManager::GetRemoteSave() {
  using Answer = Task<std::optional<SaveData>>;
  const std::string node = DatabaseHandler::SaveNode();
  Log::Warning("Save from: " + node);
  const auto database = DatabaseHandler::Database();
  if (!database) return Answer::FromResult(std::nullopt);
  if (dynamic_cast<FireDatabase*>(database.get()) && !FireDatabase::IsNode(node)) {
    Log::Info("Nobody is signed in to the cloud: the game is kept on this device");
    return Answer::FromResult(std::nullopt);
  }
  Answer result;
  database->GetRawData(node).ContinueWith([result](const Task<std::optional<std::string>>& read) {
    if (read.IsFaulted()) {
      Log::Warning("Cannot read the save node: " + read.Error());
      return result.SetResult(std::nullopt);
    }
    if (!read.Result() || read.Result()->empty()) return result.SetResult(std::nullopt);
    const std::string& text = *read.Result();
    Log::Info("Output from database: " + text);
    std::string failure;
    const auto stream = Base64::Decode(text, &failure);
    if (!stream) {
      Log::Error(failure);
      return result.SetResult(std::nullopt);
    }
    Log::Info("Downloaded " + std::to_string(stream->size()) + " bytes");
    const auto utf16 = LZW::Decompress(*stream, &failure);
    if (!utf16) {
      Log::Error("The save does not decompress: " + failure);
      return result.SetResult(std::nullopt);
    }
    const auto json = SaveText::Utf16LeToUtf8(*utf16, &failure);
    if (!json) {
      Log::Error(failure);
      return result.SetResult(std::nullopt);
    }
    auto parsed = ReadJson<SaveData>(*json);
    if (!parsed) {
      Log::Error(parsed.Error());
      return result.SetResult(std::nullopt);
    }
    result.SetResult(std::move(parsed).Value());
  });
  return result;
}

std::optional<SaveData> SaveManager::GetBackupSave() {
  if (!Services::Prefs().HasKey(backupKey)) return std::nullopt;
  auto parsed = ReadJson<SaveData>(Services::Prefs().GetString(backupKey));
  if (!parsed) {
    Log::Error("The backup save does not parse: " + parsed.Error());
    return std::nullopt;
  }
  return std::move(parsed).Value();
}

void SaveManager::LoadAllData(std::function<void(int)> callback) {
  std::optional<SaveData> backup = GetBackupSave();
  GetRemoteSave().ContinueWith([backup = std::move(backup),
                                callback = std::move(callback)](const Task<std::optional<SaveData>>& read) {
    const std::optional<SaveData>& remote = read.Result();
    if (backup && remote && backup->id != remote->id) {
      if (!DialogCalls::Available()) {
        // Nobody can answer the question in a scene without the dialog; the server's save is kept.
        Log::Error("Two different saves and no dialog to choose between them: the server save is loaded");
        return Take(*remote, callback);
      }
      const std::string culture = Services::App().CultureName();
      DialogButtonInfo local{
          SaveLabel("multiple_saves_local", "Local (from {0})", ShortDate(backup->timestamp, culture)),
          [backup = *backup, remoteId = remote->id, callback] {
            SaveData kept = backup;
            // The local game takes the server save's identity: no conflict next time.
            kept.id = remoteId;
            Take(std::move(kept), callback);
          }};
      DialogButtonInfo server{SaveLabel("multiple_saves_server", "Server ({0})", ShortDate(remote->timestamp, culture)),
                              [remote = *remote, callback] { Take(remote, callback); }};
      DialogCalls::ShowDialog(Localize("multiple_saves_header"), Localize("multiple_saves_body"), local, server);
      return;
    }
    if (backup && remote) {
      const bool backupNewer = remote->timestamp != 0 && remote->timestamp < backup->timestamp;
      return Take(backupNewer ? *backup : *remote, callback);
    }
    if (remote) return Take(*remote, callback);
    if (backup) return Take(*backup, callback);
    CreateNew(callback);
  });
}

void SaveManager::Take(SaveData save, std::function<void(int)> callback) {
  KeepBackupAsSaved();
  data() = std::move(save);
  // The last run's cloud write did not land: the save just picked (the newest one known) goes instead.
  const auto database = DatabaseHandler::Database();
  if (data()->state && CloudSaveSender::PendingFromEarlierRun() && database &&
      dynamic_cast<FileDatabase*>(database.get()) == nullptr) {
    Save(true);
  }
  LoadState(std::move(callback));
}

void SaveManager::CreateNew(std::function<void(int)> callback) {
  KeepBackupAsSaved();
  data() = SaveData{};
  auto opened = [callback = std::move(callback)] {
    if (callback) callback(1);
  };
  if (const auto& create = links().createPlayer) {
    create(std::move(opened));
  } else {
    opened();
  }
}

void SaveManager::LoadState(std::function<void(int)> callback) {
  if (!data() || !data()->state) return CreateNew(std::move(callback));
  DataManager::currentEvent() = data()->currEvent.value_or(Event{});
  DataManager::state() = *data()->state;
  if (const auto& restore = links().restoreYears) restore(data()->years);
  int scene = 1;
  if (data()->state->status == "alive") {
    if (const auto& restore = links().restoreLetters) restore(data()->letterData);
    scene = 2;
  } else if (data()->endPending) {
    // Closed between the answer that ended the game and its end page: the game scene opens on the page.
    scene = 2;
  }
  if (callback) callback(scene);
}

void SaveManager::ReportEvent(const Event& event) {
  if (data()) data()->currEvent = event;
}

void SaveManager::ReportLetter(const List<LetterData>& letterData) {
  // The piece of an answer already saved: a backup landing with it holds a save that was whole.
  if (data()) data()->letterData = letterData;
}

void SaveManager::ReportStartValues(std::int32_t karma, std::int32_t money) {
  if (!data()) return;
  KeepBackupAsSaved();
  data()->startKarma = karma;
  data()->startMoney = money;
}

void SaveManager::ReportDelta(std::int32_t karma, std::int32_t money) {
  if (!data()) return;
  KeepBackupAsSaved();
  data()->startKarma += karma;
  data()->startMoney += money;
}

void SaveManager::ReportYears(std::int32_t years) {
  if (!data()) return;
  const std::int32_t old = data()->years;
  if (years >= 15 && old <= 14) {
    SendEvent("Game_Middle");
  } else if (years >= 30 && old <= 29) {
    SendEvent("Game_Hard");
  }
  data()->years = years;
  Save(false);
}

void SaveManager::ReportRecord(std::int32_t record) {
  if (data() && record > data()->endlessRecord) {
    KeepBackupAsSaved();
    data()->endlessRecord = record;
  }
  if (const auto& report = links().reportScore) report(static_cast<std::int64_t>(record) * 100);
}

void SaveManager::ReportFinish() {
  if (!data()) return;
  data()->finishedGame = true;
  Save(false);
}

void SaveManager::ReportEnded() {
  if (data()) data()->endPending = true;
}

void SaveManager::ReportEndShown() {
  if (!data()) return;
  KeepBackupAsSaved();
  data()->endPending = false;
}

void SaveManager::ReportAnswer(HistoryEntry entry) {
  if (!data()) return;
  std::vector<HistoryEntry>& history = data()->history ? *data()->history : data()->history.emplace();
  // An answer sent again for the same event (after a restart) stands in for the first.
  if (!history.empty() && history.back().step == entry.step) history.pop_back();
  history.push_back(std::move(entry));
  if (history.size() > SaveData::HISTORY_LIMIT) {
    history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(SaveData::HISTORY_LIMIT));
  }
}

void SaveManager::ClearHistory() {
  if (data()) data()->history.reset();
}

const std::vector<HistoryEntry>& SaveManager::History() {
  static const std::vector<HistoryEntry> kNone;
  return data() && data()->history ? *data()->history : kNone;
}

std::string SaveManager::ShortDate(std::int64_t ticks, const std::string& culture) {
  using namespace std::chrono;
  constexpr std::int64_t kDaysBeforeUnixEpoch = DateTimeTicks::kUnixEpoch / DateTimeTicks::kTicksPerDay;
  if (ticks < DateTimeTicks::kMinValue) ticks = DateTimeTicks::kMinValue;
  if (ticks > DateTimeTicks::kMaxValue) ticks = DateTimeTicks::kMaxValue;
  const year_month_day date{sys_days{days{ticks / DateTimeTicks::kTicksPerDay - kDaysBeforeUnixEpoch}}};
  const int y = static_cast<int>(date.year());
  const unsigned m = static_cast<unsigned>(date.month());
  const unsigned d = static_cast<unsigned>(date.day());
  auto two = [](unsigned v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  auto four = [](int v) {
    std::string text = std::to_string(v);
    return std::string(text.size() < 4 ? 4 - text.size() : 0, '0') + text;
  };
  const std::string language = culture.substr(0, culture.find('-'));
  if (culture == "en-US" || culture == "en") return std::to_string(m) + "/" + std::to_string(d) + "/" + four(y);
  if (culture.empty()) return two(m) + "/" + two(d) + "/" + four(y);  // the invariant culture
  if (language == "en" || language == "fr" || language == "es" || language == "it" || language == "pt" ||
      language == "el") {
    return two(d) + "/" + two(m) + "/" + four(y);
  }
  if (language == "ru" || language == "uk" || language == "be" || language == "de" || language == "pl" ||
      language == "cs" || language == "tr" || language == "fi" || language == "nb" || language == "kk") {
    return two(d) + "." + two(m) + "." + four(y);
  }
  if (language == "nl") return two(d) + "-" + two(m) + "-" + four(y);
  return four(y) + "-" + two(m) + "-" + two(d);
}
