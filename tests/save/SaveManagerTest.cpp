// The save manager against its two backends: which save loading picks, what each save writes and where,
// and the reports that feed the save. The cloud is a map behind the fake HTTP client, the local store
// the memory preferences, so every byte that would reach a node or the backup is read back here.
#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "meta/AchievementsManager.h"
#include "platform/engine/Run.h"
#include "platform/services/SqlitePrefs.h"
#include "platform/services/Ticks.h"
#include "save/AutoSave.h"
#include "save/Base64.h"
#include "save/CloudSaveSender.h"
#include "save/Raw.h"
#include "save/SaveText.h"
#include "tests/save/DialogProbe.h"
#include "tests/save/SaveFixture.h"
#include "tests/support/ScratchDir.h"

namespace {

// Seeds the two places a load reads from. Tests then call Load and tell the saves apart by their
// money, usually 111 for the backup and 222 for the server.
class SaveManagerLoad : public SaveFixture {
 protected:
  // The backup is the save's plain JSON, without the compression and Base64 that the cloud text
  // goes through.
  void PutBackup(const SaveData& save) { services.prefs().SetString(SaveManager::backupKey, WriteJson(save)); }
  // The node is a Raw object in JSON whose data is the encoded save text. The path has to match
  // the user id "u1" set by the fixture.
  void PutRemote(const SaveData& save) { nodes["Saves/u1"] = WriteJson(Raw(SaveTextOf(save))); }
};

// With neither a backup nor a node, loading ends in a default save and scene 1.
TEST_F(SaveManagerLoad, FirstStartCreatesAPlayerAndOpensTheMenu) {
  UseCloud();
  Load();
  EXPECT_EQ(playersCreated, 1);
  EXPECT_EQ(scenes, std::vector<int>{1});
  ASSERT_TRUE(SaveManager::data().has_value());
  EXPECT_EQ(WriteJson(*SaveManager::data()), WriteJson(SaveData{}));
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "Save from: Saves/u1"));
}

TEST_F(SaveManagerLoad, SameGamePicksTheNewerSaveByTimestamp) {
  struct Row {
    const char* name;
    std::int64_t backupTime, remoteTime;
    bool expectBackup;
  };
  // The backup wins only when it is strictly newer and the server save carries a time. 2000
  // against 1000 gives the backup, while 1000 against 1000 and 2000 against 0 both give the server
  // save.
  const Row rows[] = {
      {"backup newer", 2000, 1000, true},
      {"equal times", 1000, 1000, false},
      {"server save without time", 2000, 0, false},
      {"server newer", 1000, 2000, false},
  };
  UseCloud();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Both saves carry id 77, which makes them the same game, so the timestamps decide and no
    // question is asked.
    PutBackup(SampleSave(77, row.backupTime, "alive", 111));
    PutRemote(SampleSave(77, row.remoteTime, "alive", 222));
    // Load appends to `scenes`, so without this the second row would see two entries.
    scenes.clear();
    Load();
    EXPECT_EQ(scenes, std::vector<int>{2});
    EXPECT_EQ(DataManager::state().money, row.expectBackup ? 111 : 222);
    EXPECT_EQ(SaveManager::data()->state->money, row.expectBackup ? 111 : 222);
    EXPECT_EQ(playersCreated, 0);
  }
}

TEST_F(SaveManagerLoad, OnlyOneSavePresentIsTaken) {
  UseCloud();
  PutBackup(SampleSave(5, 10, "alive", 111));
  Load();
  EXPECT_EQ(SaveManager::data()->state->money, 111);

  // The backup of game 5 has to go first: next to game 6 on the server it would make two different
  // games instead of a single save.
  services.prefs().DeleteAll();
  PutRemote(SampleSave(6, 10, "alive", 222));
  scenes.clear();
  Load();
  EXPECT_EQ(SaveManager::data()->state->money, 222);
  EXPECT_EQ(scenes, std::vector<int>{2});
}

TEST_F(SaveManagerLoad, TheDialogsLabelsComeFromThePacks) {
  DialogProbe::Build();
  UseCloud();
  services.app().culture = "ru-RU";
  // These answers contain the {0} that the date replaces. With the fixture's default link, which
  // answers "<key>", the labels fall back to English, as DifferentGamesAskThePlayer shows.
  SaveManager::links().localize = [](const std::string& key) -> std::string {
    if (key == "multiple_saves_local") return "На устройстве (от {0})";
    if (key == "multiple_saves_server") return "На сервере ({0})";
    return "<" + key + ">";
  };
  PutBackup(SampleSave(-300, DateTimeTicks::FromUnixSeconds(1798068600)));
  PutRemote(SampleSave(400, DateTimeTicks::FromUnixSeconds(1735860600)));
  Load();
  ASSERT_TRUE(DialogProbe::Visible());
  // The time is 23:30 UTC, so a date made in a zone an hour ahead would read 24.12.2026 and fail
  // here.
  EXPECT_EQ(DialogProbe::Label(0), "На устройстве (от 23.12.2026)");
  EXPECT_EQ(DialogProbe::Label(1), "На сервере (02.01.2025)");
}

TEST_F(SaveManagerLoad, DifferentGamesAskThePlayer) {
  for (int button : {0, 1}) {
    SCOPED_TRACE(button == 0 ? "button A: the local save" : "button B: the server save");
    DialogProbe::Build();
    UseCloud();
    services.app().culture = "ru-RU";
    // 2026-12-23 and 2025-01-02, both at 23:30 UTC: the label shows the UTC date.
    const std::int64_t localTime = DateTimeTicks::FromUnixSeconds(1798068600);
    const std::int64_t serverTime = DateTimeTicks::FromUnixSeconds(1735860600);
    PutBackup(SampleSave(-300, localTime, "alive", 111));
    // The server game is finished and the local one is not, so the two buttons lead to different
    // scenes as well as different money.
    PutRemote(SampleSave(400, serverTime, "dead", 222));
    scenes.clear();
    Load();

    EXPECT_TRUE(scenes.empty()) << "loading must wait for the player";
    ASSERT_TRUE(DialogProbe::Visible());
    EXPECT_EQ(DialogProbe::Title(), "<multiple_saves_header>");
    EXPECT_EQ(DialogProbe::Body(), "<multiple_saves_body>");
    EXPECT_EQ(DialogProbe::Label(0), "Local (from 23.12.2026)") << "no pack translates the labels yet";
    EXPECT_EQ(DialogProbe::Label(1), "Server (02.01.2025)");

    // No frames run after the press: the choice has to take effect inside the click handler.
    DialogProbe::Press(button);
    EXPECT_FALSE(DialogProbe::Visible());
    if (button == 0) {
      EXPECT_EQ(scenes, std::vector<int>{2});
      EXPECT_EQ(SaveManager::data()->state->money, 111);
      // The id changes from -300 to 400. Once both places hold id 400 they count as the same game,
      // and the timestamps decide instead of the player.
      EXPECT_EQ(SaveManager::data()->id, 400) << "the local game adopts the server save's id";
    } else {
      EXPECT_EQ(scenes, std::vector<int>{1}) << "a finished game opens the menu";
      EXPECT_EQ(SaveManager::data()->state->money, 222);
      EXPECT_EQ(SaveManager::data()->id, 400);
    }
    EXPECT_EQ(playersCreated, 0);
  }
}

// Whatever stage of reading the node fails, the load must go on with the backup and leave a log
// line that names the failure.
TEST_F(SaveManagerLoad, UnreadableServerSavesCountAsMissing) {
  struct Row {
    const char* name;
    std::string node;
    const char* logged;
  };
  // Half the text, rounded down to a multiple of 4, still consists of whole Base64 groups, so the
  // failure comes from decompression and not from Base64. For 1004 characters, 1004 / 2 is 502,
  // 502 / 4 is 125, and 125 * 4 keeps 500.
  const auto cut = [] {
    std::string text = SaveTextOf(SampleSave(9, 1));
    return text.substr(0, text.size() / 2 / 4 * 4);
  }();
  // The rows fail at different stages: Base64, decompression, parsing the save's JSON, and parsing
  // the node itself. "[1,2]" is properly compressed and encoded, so only its shape is wrong for a
  // save. `logged` is a fragment of the expected message.
  const Row rows[] = {
      {"not Base64", WriteJson(Raw("this is not base64!")), "not Base64"},
      {"Base64 with a line break", WriteJson(Raw("AAAA\nAAAA")), "not Base64"},
      {"not an LZW stream", WriteJson(Raw("AAAAAAAA")), "The save does not decompress"},
      {"a stream cut short", WriteJson(Raw(cut)), "The save does not decompress"},
      {"not the save's JSON", WriteJson(Raw(*SaveText::EncodeJson("[1,2]"))), "SaveData"},
      {"a node that is no object", "42", "Raw"},
  };
  UseCloud();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A message left by an earlier row could otherwise satisfy this one, since two neighbouring
    // rows expect the same text.
    log->Clear();
    PutBackup(SampleSave(5, 10, "alive", 111));
    nodes["Saves/u1"] = row.node;
    scenes.clear();
    Load();
    EXPECT_EQ(scenes, std::vector<int>{2});
    EXPECT_EQ(SaveManager::data()->state->money, 111) << "the backup is loaded";
    bool logged = false;
    for (const auto& line : log->Lines()) logged |= line.text.find(row.logged) != std::string::npos;
    EXPECT_TRUE(logged) << "expected a line with \"" << row.logged << "\"";
  }
}

TEST_F(SaveManagerLoad, AReadThatFailsCountsAsMissing) {
  UseCloud();
  // The handler answers Offline before it looks at the nodes, so the request itself fails, unlike
  // a missing node, which is answered with null.
  cloudDown = true;
  PutBackup(SampleSave(5, 10, "alive", 111));
  Load();
  EXPECT_EQ(SaveManager::data()->state->money, 111);
}

TEST_F(SaveManagerLoad, ADamagedBackupCountsAsMissing) {
  UseCloud();
  // JSON that breaks off after a key. It is logged as an error, and the server save is taken
  // without asking the player.
  services.prefs().SetString(SaveManager::backupKey, "{\"state\":");
  PutRemote(SampleSave(6, 10, "alive", 222));
  Load();
  EXPECT_EQ(SaveManager::data()->state->money, 222);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "The backup save does not parse"));
}

TEST_F(SaveManagerLoad, TheServerSaveLogsWhatItRead) {
  UseCloud();
  const std::string text = SaveTextOf(SampleSave(6, 10));
  PutRemote(SampleSave(6, 10));
  Load();
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Output from database: " + text));
  // The size logged is that of the compressed stream after Base64 decoding, which is smaller than
  // the text's own length.
  EXPECT_TRUE(log->Contains(LogLevel::Info, "Downloaded " + std::to_string(Base64::Decode(text)->size()) + " bytes"));
}

TEST_F(SaveManagerLoad, AGameInProgressRestoresEverythingAndAFinishedOneOpensTheMenu) {
  UseLocal();
  PutBackup(SampleSave(-5, 10, "alive"));
  Load();
  EXPECT_EQ(scenes, std::vector<int>{2});
  EXPECT_EQ(DataManager::currentEvent().id, 4411);
  EXPECT_EQ(DataManager::state().firstNameCode, "Игорь");
  EXPECT_EQ(AchievementsManager::years(), 3);
  ASSERT_TRUE(restoredLetters.has_value());
  // Two levels of optional: the outer one tells that the link was called, the inner one that the
  // save had a letter list.
  ASSERT_TRUE(restoredLetters->has_value());
  EXPECT_EQ((**restoredLetters)[1].descriptionCode, "letter_second");

  // "null" here is the status as a four-letter string, and it opens the menu just as the two
  // endings do.
  for (const char* status : {"dead", "free", "null"}) {
    SCOPED_TRACE(status);
    restoredLetters.reset();
    scenes.clear();
    PutBackup(SampleSave(-5, 10, status));
    Load();
    EXPECT_EQ(scenes, std::vector<int>{1});
    EXPECT_EQ(DataManager::state().status, status);
    EXPECT_FALSE(restoredLetters.has_value()) << "letters are restored only for a game in progress";
  }

  // Closed before the end page of the answer that ended the game: the game scene opens on the page.
  for (const char* status : {"dead", "free"}) {
    SCOPED_TRACE(std::string("end owed, ") + status);
    restoredLetters.reset();
    scenes.clear();
    SaveData ended = SampleSave(-5, 10, status);
    // This flag alone turns scene 1 into scene 2 for a finished game. The letters stay unrestored,
    // because the status still says the game is over.
    ended.endPending = true;
    PutBackup(ended);
    Load();
    EXPECT_EQ(scenes, std::vector<int>{2});
    EXPECT_TRUE(SaveManager::EndPending());
    EXPECT_FALSE(restoredLetters.has_value());
  }
}

TEST_F(SaveManagerLoad, ASaveWithoutStateStartsANewPlayer) {
  UseLocal();
  // A backup exists and has an id, but no state. The missing state is what sends loading down the
  // new-player path.
  SaveData empty;
  empty.id = -8;
  PutBackup(empty);
  Load();
  EXPECT_EQ(playersCreated, 1);
  EXPECT_EQ(scenes, std::vector<int>{1});
}

// DialogProbe::Build is not called here, so ids -300 and 400 conflict with nothing to ask the
// player through. Loading must still finish.
TEST_F(SaveManagerLoad, WithoutADialogTheServerSaveIsKept) {
  UseCloud();
  PutBackup(SampleSave(-300, 10, "alive", 111));
  PutRemote(SampleSave(400, 10, "alive", 222));
  Load();
  EXPECT_EQ(scenes, std::vector<int>{2});
  EXPECT_EQ(SaveManager::data()->state->money, 222);
}

TEST_F(SaveManagerLoad, WithNobodySignedInTheCloudIsLeftAloneAndTheBackupKeepsTheGame) {
  // The web build skips the sign-in: the cloud has no node of this player's to read or write.
  UseCloud();
  DatabaseHandler::userId() = "";
  // On this platform even unforced saves go to the cloud, so the absence of requests below comes
  // from the missing user and not from a save that was held back.
  services.app().platform = RuntimePlatform::WebGL;
  PutBackup(SampleSave(7, 10, "alive", 333));
  Load();
  ASSERT_EQ(scenes, std::vector<int>{2});
  EXPECT_EQ(SaveManager::data()->state->money, 333);

  SaveManager::SaveState(SampleSave(7, 10, "alive", 444).state.value(), true);
  // Many more frames than the 2 or 3 other tests wait, so that a delayed send would show up in
  // Sent().
  Frames(200);
  EXPECT_TRUE(services.http().Sent().empty()) << "no request for the node \"Saves/\"";
  EXPECT_EQ(SaveManager::GetBackupSave()->state->money, 444);
  EXPECT_FALSE(CloudSaveSender::Behind()) << "nothing is owed to the cloud";
  // Compares the whole list of warnings, so a skipped upload that logged one of its own would fail
  // here.
  EXPECT_EQ(log->Texts(LogLevel::Warning), std::vector<std::string>{"Save from: Saves/"});
}

// Starts with no save loaded. Tests that need one assign data() directly, which skips Load and its
// choice between saves.
class SaveManagerSave : public SaveFixture {};

// While data() is empty, saving and the reports must do nothing. Otherwise a blank save could
// overwrite the player's real one before it has been read.
TEST_F(SaveManagerSave, NothingIsWrittenBeforeLoading) {
  UseLocal();
  SaveManager::Save(true);
  SaveManager::SaveState(SampleSave(1, 1).state.value(), true);
  SaveManager::ReportYears(20);
  SaveManager::ReportFinish();
  EXPECT_FALSE(services.prefs().HasKey(SaveManager::backupKey));
  EXPECT_FALSE(services.prefs().HasKey("Saves/u1"));
  EXPECT_FALSE(SaveManager::data().has_value());
}

TEST_F(SaveManagerSave, TheCloudGetsOnlyForcedSaves) {
  UseCloud();
  // Id 0 stands for a save that has no id yet; the first save replaces it.
  SaveManager::data() = SampleSave(0, 0);
  // The component turns pausing and quitting into forced saves, which the second half of the test
  // counts.
  GameObject::Create("AutoSave")->AddComponent<AutoSave>();

  // Taken before the save and compared with a second reading after it, so the timestamp is bounded
  // on both sides without a fixed clock.
  const std::int64_t before = DateTimeTicks::UtcNow();
  SaveManager::SaveState(SampleSave(0, 0, "alive", 500).state.value(), false);
  Frames(2);
  EXPECT_TRUE(Writes().empty()) << "an unforced save stays on the device";
  const auto backup = SaveManager::GetBackupSave();
  ASSERT_TRUE(backup.has_value());
  EXPECT_EQ(backup->state->money, 500);
  EXPECT_GE(backup->timestamp, before);
  EXPECT_LE(backup->timestamp, DateTimeTicks::UtcNow());
  EXPECT_GT(backup->id, 0) << "a save begun on the cloud has a positive id";

  engine.SetApplicationPaused(true);
  Frames(2);
  const auto writes = Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].url, std::string(kDatabaseUrl) + "/Saves/u1.json");
  const auto raw = ReadJson<Raw>(nodes["Saves/u1"]);
  ASSERT_TRUE(raw.Ok());
  const auto decoded = SaveText::Decode(*raw->data);
  ASSERT_TRUE(decoded.has_value());
  // Comparing the JSON texts covers all the fields that are written, including the new id and
  // timestamp.
  EXPECT_EQ(WriteJson(*decoded), WriteJson(*SaveManager::data()));

  engine.SetApplicationPaused(false);
  Frames(2);
  // Writes() covers the whole test, so 1 is still the upload made by the pause.
  EXPECT_EQ(Writes().size(), 1u) << "resuming saves nothing";
  engine.Quit();
  Frames(2);
  EXPECT_EQ(Writes().size(), 2u) << "quitting forces a save";
}

TEST_F(SaveManagerSave, TheWebBuildSendsEverySaveToTheCloud) {
  UseCloud();
  services.app().platform = RuntimePlatform::WebGL;
  SaveManager::data() = SampleSave(0, 0);
  SaveManager::Save(false);
  Frames(2);
  EXPECT_EQ(Writes().size(), 1u);
}

TEST_F(SaveManagerSave, TheLocalStoreGetsEverySave) {
  UseLocal();
  SaveManager::data() = SampleSave(0, 0);
  // ReportFinish saves by itself; no call to Save is needed.
  SaveManager::ReportFinish();
  const std::string text = services.prefs().GetString("Saves/u1");
  const auto decoded = SaveText::Decode(text);
  ASSERT_TRUE(decoded.has_value()) << "the preference holds the save text itself";
  EXPECT_TRUE(decoded->finishedGame);
  EXPECT_LT(decoded->id, 0) << "a save begun locally has a negative id";
  // The local store and the backup hold the same save in two forms: encoded text under "Saves/u1"
  // and plain JSON under the backup key.
  EXPECT_EQ(WriteJson(*decoded), services.prefs().GetString(SaveManager::backupKey));
}

TEST_F(SaveManagerSave, AnIdOnceGivenStays) {
  UseLocal();
  SaveManager::data() = SampleSave(0, 0);
  SaveManager::Save(false);
  const std::int32_t id = SaveManager::data()->id;
  // Local ids end at -2, so -1 is never handed out.
  EXPECT_LE(id, -2);
  UseCloud();
  // A new save on the cloud would get a positive id. This one already has a negative id and has to
  // keep it, because loading compares ids to tell whether two saves are the same game.
  SaveManager::Save(true);
  EXPECT_EQ(SaveManager::data()->id, id);
}

TEST_F(SaveManagerSave, IdsCoverTheirWholeRanges) {
  for (const bool cloud : {true, false}) {
    cloud ? UseCloud() : UseLocal();
    for (int i = 0; i < 2000; ++i) {
      // A fresh save in each round forces a new id to be drawn; a save that already has one would
      // keep it.
      SaveManager::data() = SaveData{};
      SaveManager::Save(false);
      const std::int32_t id = SaveManager::data()->id;
      if (cloud) {
        // Cloud ids run from 1 to INT_MAX - 1 and local ids from INT_MIN to -2, so 0 and -1 belong
        // to neither range and the sign tells where a save began.
        ASSERT_TRUE(id >= 1 && id < INT_MAX) << id;
      } else {
        ASSERT_TRUE(id >= INT_MIN && id < -1) << id;
      }
    }
  }
}

TEST_F(SaveManagerSave, TheRunsSeedGivesTheId) {
  const auto idOf = [this](std::uint64_t seed) {
    // The leading :: is needed because inside a fixture the plain name Run finds testing::Test's
    // own member. The run lasts until the lambda returns, so the id is drawn while its seed is in
    // force.
    const ::Run run(seed);
    UseLocal();
    SaveManager::data() = SaveData{};
    SaveManager::Save(false);
    return SaveManager::data()->id;
  };
  EXPECT_EQ(idOf(17), idOf(17));
  EXPECT_NE(idOf(17), idOf(18));
}

TEST_F(SaveManagerSave, AFailedUploadKeepsTheBackup) {
  UseCloud();
  cloudDown = true;
  SaveManager::data() = SampleSave(0, 0, "alive", 700);
  SaveManager::Save(true);
  Frames(2);
  EXPECT_EQ(SaveManager::GetBackupSave()->state->money, 700);
}

// A start after a kill takes the newer of the backup and the cloud's save: a backup still waiting in the
// preferences' memory lands before a forced save goes out, or the device would hold the older one.
TEST_F(SaveManagerSave, AForcedSaveLandsTheWaitingBackupFirst) {
  ScratchDir dir;
  const std::string path = dir / SqlitePrefs::kFileName;
  // With a delay of one hour the preferences do not write on their own during the test, so what
  // reaches the disk got there through the forced save.
  Services::InstallPrefs(std::make_shared<SqlitePrefs>(path, std::chrono::hours(1)));
  UseCloud();
  SaveManager::data() = SampleSave(0, 0);
  SaveManager::SaveState(SampleSave(0, 0, "alive", 500).state.value(), false);
  // A second SqlitePrefs on the same path sees only what is in the database file, not what the
  // installed one still holds in memory.
  EXPECT_FALSE(SqlitePrefs(path).HasKey(SaveManager::backupKey)) << "an unforced save waits in memory";
  SaveManager::SaveState(SampleSave(0, 0, "alive", 600).state.value(), true);
  // Read before any frame runs: the backup has to be on disk by the time SaveState returns.
  const auto onDisk = ReadJson<SaveData>(SqlitePrefs(path).GetString(SaveManager::backupKey));
  ASSERT_TRUE(onDisk.Ok());
  EXPECT_EQ(onDisk->state->money, 600);
  Frames(2);
  ASSERT_EQ(Writes().size(), 1u);
}

// The backup waiting in the preferences is made when it lands, from the save as it was last saved: a
// later save is seen, a change made without saving is not (but for the letter, whose answer is saved
// already), and a run that ends first leaves its last save.
TEST_F(SaveManagerSave, AWaitingBackupLandsTheSaveAsLastSaved) {
  // `change` runs after an unforced save while its backup is still waiting. `seen` tells whether
  // the landed backup must include that change.
  struct Row {
    const char* name;
    std::function<void()> change;
    bool seen;
    bool landsAfterTheRunEnds = false;
  };
  const Row rows[] = {
      {"a later save", [] { SaveManager::SaveState(SampleSave(0, 0, "alive", 600).state.value(), false); }, true},
      {"years served", [] { SaveManager::ReportYears(8); }, true},
      {"a letter piece", [] { SaveManager::ReportLetter(std::vector<LetterData>{{"letter_new"}}); }, true},
      {"the end shown", [] { SaveManager::ReportEndShown(); }, false},
      {"start values", [] { SaveManager::ReportStartValues(1, 2); }, false},
      {"a prize", [] { SaveManager::ReportDelta(0, 70); }, false},
      {"a record", [] { SaveManager::ReportRecord(99); }, false},
      {"the run ends before it lands", [] {}, false, true},
      {"a save, then the run ends", [] { SaveManager::ReportYears(8); }, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchDir dir;
    const std::string path = dir / SqlitePrefs::kFileName;
    auto prefs = std::make_shared<SqlitePrefs>(path, std::chrono::hours(1));
    Services::InstallPrefs(prefs);
    std::string expected;
    {
      ::Run run(5);
      SaveManager::data() = SampleSave(0, 0);
      // Set so that ReportEndShown has something to clear; otherwise that row could not tell a
      // seen change from an unseen one.
      SaveManager::data()->endPending = true;
      SaveManager::SaveState(SampleSave(0, 0, "alive", 500).state.value(), false);
      // The save as last saved, taken before the change. Rows with `seen` false must land exactly
      // this text.
      const std::string saved = WriteJson(*SaveManager::data());
      row.change();
      expected = row.seen ? WriteJson(*SaveManager::data()) : saved;
      // Lands the backup while the run is still alive. Rows that skip this reach the flush after
      // the run's scope has closed.
      if (!row.landsAfterTheRunEnds) prefs->Flush();
    }
    // For rows flushed above this is a second flush, and it must not bring in the unsaved change
    // either.
    prefs->Flush();
    EXPECT_EQ(SqlitePrefs(path).GetString(SaveManager::backupKey), expected);
  }
}

// Begins with a save already in place on the local store, so the reports have something to change
// without a load.
class SaveManagerReports : public SaveFixture {
 protected:
  SaveManagerReports() {
    UseLocal();
    SaveManager::data() = SampleSave(-4, 0);
  }
};

TEST_F(SaveManagerReports, YearThresholds) {
  struct Row {
    std::int32_t before, after;
    std::vector<std::string> sent;
  };
  // An event goes out when the years cross 15 or 30 from below: 14 to 15 crosses the first, 29 to
  // 30 the second. A jump over both, 14 to 31, sends only "Game_Middle". Starting on a threshold,
  // as 15 to 16 does, or going down sends nothing.
  const Row rows[] = {
      {14, 15, {"Game_Middle"}},
      {29, 30, {"Game_Hard"}},
      {14, 31, {"Game_Middle"}},
      {15, 16, {}},
      {13, 14, {}},
      {30, 31, {}},
      {0, 29, {"Game_Middle"}},
      {20, 30, {"Game_Hard"}},
      {15, 29, {}},
      {40, 10, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.before) + " -> " + std::to_string(row.after));
    // Assigned directly, because setting the starting value through ReportYears could itself send
    // an event.
    SaveManager::data()->years = row.before;
    events.clear();
    SaveManager::ReportYears(row.after);
    EXPECT_EQ(events, row.sent);
    EXPECT_EQ(SaveManager::GetBackupSave()->years, row.after) << "the years are saved";
  }
}

TEST_F(SaveManagerReports, RecordKeepsTheBestAndAlwaysReportsTheScore) {
  struct Row {
    std::int32_t stored, reported, kept;
  };
  const Row rows[] = {{7, 5, 7}, {7, 9, 9}, {7, 7, 7}, {0, 0, 0}};
  for (const Row& row : rows) {
    SaveManager::data()->endlessRecord = row.stored;
    scores.clear();
    SaveManager::ReportRecord(row.reported);
    EXPECT_EQ(SaveManager::Record(), row.kept);
    // The score is the reported record times 100, not the kept one: with 7 stored and 5 reported,
    // the record stays 7 and 500 is sent.
    EXPECT_EQ(scores, std::vector<std::int64_t>{row.reported * 100LL});
  }
}

TEST_F(SaveManagerReports, ReportsChangeTheSaveWithoutSaving) {
  // Compared again after the reports to show that none of them wrote the backup.
  const std::string backupBefore = services.prefs().GetString(SaveManager::backupKey);
  SaveManager::ReportStartValues(30, 400);
  SaveManager::ReportDelta(5, 0);
  SaveManager::ReportDelta(0, 60);
  Event event;
  event.id = 99;
  SaveManager::ReportEvent(event);
  SaveManager::ReportLetter(std::vector<LetterData>{{"only"}});
  // Karma comes first in both calls: 30 + 5 gives 35, and money is 400 + 60, which gives 460.
  EXPECT_EQ(SaveManager::StartKarma(), 35);
  EXPECT_EQ(SaveManager::StartMoney(), 460);
  EXPECT_EQ(SaveManager::data()->currEvent->id, 99);
  EXPECT_EQ(SaveManager::data()->letterData->size(), 1u);
  EXPECT_EQ(services.prefs().GetString(SaveManager::backupKey), backupBefore);

  EXPECT_FALSE(SaveManager::GameFinished());
  SaveManager::ReportFinish();
  EXPECT_TRUE(SaveManager::GameFinished());
  EXPECT_TRUE(SaveManager::GetBackupSave()->finishedGame);
}

TEST_F(SaveManagerReports, TheStorySoFarIsKeptAcrossASaveAndARestoreWithinItsBound) {
  const auto answer = [](std::int32_t step, const char* outcome) {
    return HistoryEntry{step,      "event_" + std::to_string(step),
                        "variant", outcome,
                        "summary", std::vector<StoryChange>{{"karma", "", "+=", "10"}}};
  };
  // Together with the repeated 201 and the 202 below this makes 203 reports but 202 distinct
  // steps.
  for (std::int32_t step = 1; step <= 201; ++step) SaveManager::ReportAnswer(answer(step, "first"));
  // The same event answered again (a restart before the answer was shown) stands in for the first.
  SaveManager::ReportAnswer(answer(201, "again"));
  SaveManager::ReportAnswer(answer(202, "last"));
  SaveManager::Save(false);

  const std::optional<SaveData> backup = SaveManager::GetBackupSave();
  ASSERT_TRUE(backup && backup->history);
  // Passes the history through the compressed text as well, so the loop checks both stored forms.
  const std::optional<SaveData> cloud = SaveText::Decode(*SaveText::Encode(*backup));
  ASSERT_TRUE(cloud && cloud->history);
  for (const SaveData* restored : {&*backup, &*cloud}) {
    const std::vector<HistoryEntry>& history = *restored->history;
    // Stops the test on a wrong size, since the lines below index from the end.
    ASSERT_EQ(history.size(), SaveData::HISTORY_LIMIT);
    // Steps 3 to 202 are 200 entries. Had the repeated 201 been added as an entry of its own, the
    // oldest one left would be step 4.
    EXPECT_EQ(history.front().step, 3) << "the oldest entries go";
    EXPECT_EQ(history[history.size() - 2].outcomeCode, "again");
    EXPECT_EQ(history.back().step, 202);
    EXPECT_EQ(history.back().eventCode, "event_202");
    ASSERT_TRUE(history.back().changes);
    EXPECT_EQ((*history.back().changes)[0].value, "10");
  }
  SaveManager::data() = cloud;
  EXPECT_EQ(SaveManager::History().size(), SaveData::HISTORY_LIMIT);
  SaveManager::ClearHistory();
  EXPECT_TRUE(SaveManager::History().empty());
}

TEST_F(SaveManagerReports, ASaveMadeBeforeTheHistoryWasKeptStillLoads) {
  // The same save as older versions wrote it: the keys up to "id", and none after.
  std::string json = WriteJson(SampleSave(-4, 10));
  const size_t history = json.find(",\"history\":null");
  ASSERT_NE(history, std::string::npos) << json;
  // Removes everything from the history key up to, but not including, the closing brace. With 100
  // characters and the key at 60, it erases 100 - 1 - 60 = 39 characters, positions 60 to 98, and
  // the brace at 99 stays.
  json.erase(history, json.size() - 1 - history);
  // Encodes the edited JSON as it stands. Going through SaveData would write the removed keys
  // back.
  const std::optional<SaveData> old = SaveText::Decode(*SaveText::EncodeJson(json));
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->history);
  EXPECT_FALSE(old->endPending) << "an old save owes no end page";
  EXPECT_EQ(old->state->firstNameCode, "Игорь");
  SaveManager::data() = old;
  EXPECT_TRUE(SaveManager::History().empty());
  SaveManager::ReportAnswer({1, "event", {}, {}, {}, {}});
  EXPECT_EQ(SaveManager::History().size(), 1u);
}

TEST(SaveManagerDates, ShortDateFollowsTheCulture) {
  const std::int64_t ticks = DateTimeTicks::FromUnixSeconds(1798068600);  // 2026-12-23 23:30 UTC
  struct Row {
    const char* culture;
    const char* date;
  };
  // Day 23 cannot be a month, so a swapped order shows. The empty culture gives the same form as
  // en-US, and ja-JP gives year-month-day.
  const Row rows[] = {{"ru-RU", "23.12.2026"}, {"en-US", "12/23/2026"}, {"en-GB", "23/12/2026"},
                      {"de-DE", "23.12.2026"}, {"", "12/23/2026"},      {"ja-JP", "2026-12-23"}};
  for (const Row& row : rows) EXPECT_EQ(SaveManager::ShortDate(ticks, row.culture), row.date) << row.culture;
  // Tick 0 is the first day of year 1. The Russian form pads day and month with zeros, while the
  // American one below does not.
  EXPECT_EQ(SaveManager::ShortDate(0, "ru-RU"), "01.01.0001");
  EXPECT_EQ(SaveManager::ShortDate(DateTimeTicks::kMaxValue, "ru-RU"), "31.12.9999");
  EXPECT_EQ(SaveManager::ShortDate(-5, "en-US"), "1/1/0001") << "a damaged timestamp still gives a date";
}

}  // namespace
