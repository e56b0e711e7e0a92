/*
 * Checks the preference stores behind IPrefs. A typed suite runs one contract on both MemoryPrefs
 * and SqlitePrefs; the other tests cover what only a file can show: surviving a reopen, moving a
 * spoiled file aside, refused writes, a write delay and a writer killed midway. Many of them open
 * a second SqlitePrefs on the same path to see what has landed, because the first store also
 * answers from writes that still wait in memory.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/SqlitePrefs.h"
#include "tests/platform/ServicesTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Builds a store of the given kind. Only the specialisations are defined, so a kind added to
// PrefsKinds does not compile until it has one.
template <typename T>
struct PrefsMaker;

template <>
struct PrefsMaker<MemoryPrefs> {
  std::unique_ptr<IPrefs> Make() { return std::make_unique<MemoryPrefs>(); }
};

template <>
struct PrefsMaker<SqlitePrefs> {
  ScratchDir dir;
  std::unique_ptr<IPrefs> Make() { return std::make_unique<SqlitePrefs>(dir / SqlitePrefs::kFileName); }
};

template <typename T>
class PrefsContract : public ::testing::Test {
 protected:
  // Must stay above prefs: members are destroyed in reverse order, so the store is closed before
  // the maker's folder object goes.
  PrefsMaker<T> maker;
  std::unique_ptr<IPrefs> prefs = maker.Make();
};

using PrefsKinds = ::testing::Types<MemoryPrefs, SqlitePrefs>;
TYPED_TEST_SUITE(PrefsContract, PrefsKinds);

TYPED_TEST(PrefsContract, MissingKeyGivesTheDefault) {
  // The fixture is a dependent base in a typed test, so its members are reached through `this->`;
  // the local reference spares the rest of the test from that.
  IPrefs& prefs = *this->prefs;
  EXPECT_FALSE(prefs.HasKey("sound"));
  EXPECT_EQ(prefs.GetInt("sound"), 0);
  EXPECT_EQ(prefs.GetInt("sound", 1), 1);
  EXPECT_EQ(prefs.GetString("backupSave"), "");
  EXPECT_EQ(prefs.GetString("backupSave", "none"), "none");
}

TYPED_TEST(PrefsContract, ValuesRoundTripExactly) {
  IPrefs& prefs = *this->prefs;
  const std::vector<std::pair<std::string, int>> ints = {
      {"ShowedRankInfo", 1}, {"zero", 0}, {"negative", -1}, {"min", INT_MIN}, {"max", INT_MAX}};
  // Quotes and SQL, a NUL byte, 200 KiB of text and non-ASCII letters must all come back byte for
  // byte. The length 12 is given because a plain literal would be cut at the NUL: 6 letters, the
  // NUL and 5 letters.
  const std::vector<std::pair<std::string, std::string>> strings = {
      {"empty", ""},
      {"language", "ru"},
      {"cyrillic", "Тарвин Ровенцев"},
      {"sql", "x'); DROP TABLE prefs; --"},
      {"nul", std::string("before\0after", 12)},
      {"backupSave", std::string(200 * 1024, 'j')},
      {"Saves/dev", "{\"data\":\"AbC+/=\"}"},
      {"'; DELETE FROM prefs; --", "key with SQL"},
  };
  for (const auto& [key, value] : ints) prefs.SetInt(key, value);
  for (const auto& [key, value] : strings) prefs.SetString(key, value);
  // The defaults 12345 and "default" differ from every stored value, so a read that fell back to
  // its default would show.
  for (const auto& [key, value] : ints) {
    EXPECT_TRUE(prefs.HasKey(key)) << key;
    EXPECT_EQ(prefs.GetInt(key, 12345), value) << key;
  }
  for (const auto& [key, value] : strings) {
    EXPECT_TRUE(prefs.HasKey(key)) << key;
    EXPECT_EQ(prefs.GetString(key, "default"), value) << key;
  }
}

// A key holds one value of one kind. Reading it as the other kind gives the caller's default and
// not a converted value: after SetString, GetInt with the default -1 gives -1 although the string
// is all digits.
TYPED_TEST(PrefsContract, SettingOneKindReplacesTheOther) {
  IPrefs& prefs = *this->prefs;
  prefs.SetInt("RemainTrue", 3600);
  prefs.SetString("RemainTrue", "638448066150000000");
  EXPECT_TRUE(prefs.HasKey("RemainTrue"));
  EXPECT_EQ(prefs.GetInt("RemainTrue", -1), -1);
  EXPECT_EQ(prefs.GetString("RemainTrue"), "638448066150000000");

  prefs.SetInt("RemainTrue", 7);
  EXPECT_EQ(prefs.GetString("RemainTrue", "none"), "none");
  EXPECT_EQ(prefs.GetInt("RemainTrue"), 7);
}

TYPED_TEST(PrefsContract, DeleteKeyAndDeleteAll) {
  IPrefs& prefs = *this->prefs;
  prefs.SetInt("isRated", 1);
  prefs.SetString("language", "en");
  prefs.SetInt("music", 0);

  prefs.DeleteKey("isRated");
  // Deleting a key that does not exist is allowed and leaves the other keys alone.
  prefs.DeleteKey("never-set");
  EXPECT_FALSE(prefs.HasKey("isRated"));
  EXPECT_EQ(prefs.GetString("language"), "en");

  prefs.DeleteAll();
  EXPECT_FALSE(prefs.HasKey("language"));
  EXPECT_FALSE(prefs.HasKey("music"));
  EXPECT_EQ(prefs.GetInt("music", 1), 1);
  // The store is usable after being cleared.
  prefs.SetInt("music", 0);
  EXPECT_TRUE(prefs.HasKey("music"));
}

// A string made when due reads as made; one that gives nothing leaves the value before it.
TYPED_TEST(PrefsContract, AStringMadeWhenDueReadsAsMade) {
  IPrefs& prefs = *this->prefs;
  prefs.SetStringWhenDue("backupSave", [] { return std::optional<std::string>("turn 1"); });
  EXPECT_EQ(prefs.GetString("backupSave"), "turn 1");
  prefs.SetStringWhenDue("backupSave", [] { return std::optional<std::string>(); });
  EXPECT_EQ(prefs.GetString("backupSave"), "turn 1");
  prefs.SetStringWhenDue("never-made", [] { return std::optional<std::string>(); });
  EXPECT_FALSE(prefs.HasKey("never-made"));
}

// Gives each test its own folder and a database path in it. The tests open the stores themselves,
// so that they can close one and look at the file again.
class SqlitePrefsFile : public ::testing::Test {
 protected:
  // Must stay above path, whose initialiser uses it.
  ScratchDir dir;
  std::string path = dir / SqlitePrefs::kFileName;
};

TEST_F(SqlitePrefsFile, EveryChangeSurvivesReopening) {
  {
    SqlitePrefs prefs(path);
    ASSERT_TRUE(prefs.IsPersistent());
    prefs.SetString("backupSave", "{\"years\":3}");
    prefs.SetInt("ZARB0LT", 1);
    // Only the last write to a key may remain: sound ends as 0, kind as the integer 5, and gone
    // not at all.
    prefs.SetInt("sound", 1);
    prefs.SetInt("sound", 0);
    prefs.SetString("kind", "text");
    prefs.SetInt("kind", 5);
    prefs.SetInt("gone", 9);
    prefs.DeleteKey("gone");
  }
  SqlitePrefs reopened(path);
  EXPECT_EQ(reopened.GetString("backupSave"), "{\"years\":3}");
  EXPECT_EQ(reopened.GetInt("ZARB0LT"), 1);
  EXPECT_EQ(reopened.GetInt("sound", 1), 0);
  EXPECT_EQ(reopened.GetInt("kind"), 5);
  EXPECT_EQ(reopened.GetString("kind", "none"), "none");
  EXPECT_FALSE(reopened.HasKey("gone"));

  reopened.DeleteAll();
  // The store that cleared the file is still open here, so the clear must have landed at once and
  // not at close.
  EXPECT_FALSE(SqlitePrefs(path).HasKey("backupSave"));
}

// Each case spoils the file in its own way; every one must be moved aside whole and replaced.
struct SpoiledFile {
  const char* name;
  // Makes the spoiled file at `path` and returns its exact bytes, which the test compares with the
  // file that was moved aside.
  std::string (*spoil)(const std::string& path);
};

// Stores 400 values of 100 bytes, 40,000 bytes in all, so the file reaches well past its third
// page of 4096 bytes. The store closes on return, before the caller reads the file's bytes.
std::string WriteGoodStore(const std::string& path) {
  SqlitePrefs prefs(path);
  for (int i = 0; i < 400; ++i) prefs.SetString("key" + std::to_string(i), std::string(100, 'v'));
  return path;
}

const SpoiledFile kSpoiledFiles[] = {
    {"text",
     [](const std::string& path) {
       WriteWholeFile(path, "this is not a database");
       return ReadWholeFile(path);
     }},
    {"smashed header",
     [](const std::string& path) {
       WriteGoodStore(path);
       std::string bytes = ReadWholeFile(path);
       // The replacement is 16 bytes long like the text it covers, so everything after it keeps
       // its place.
       bytes.replace(0, 16, "garbage garbage!");
       WriteWholeFile(path, bytes);
       return bytes;
     }},
    {"damaged page",
     [](const std::string& path) {
       WriteGoodStore(path);
       std::string bytes = ReadWholeFile(path);
       // Page size is 4096; the table's pages follow the schema page.
       bytes.replace(2 * 4096, 4096, std::string(4096, '\xA5'));
       WriteWholeFile(path, bytes);
       return bytes;
     }},
};

TEST_F(SqlitePrefsFile, SpoiledFileIsMovedAsideAndAFreshStoreStarts) {
  for (const auto& spoiled : kSpoiledFiles) {
    SCOPED_TRACE(spoiled.name);
    // A folder for each case keeps a file moved aside earlier out of the next one.
    ScratchDir caseDir;
    const std::string file = caseDir / SqlitePrefs::kFileName;
    const std::string original = spoiled.spoil(file);

    // Must start before the store is opened, because the constructor logs the error.
    ScopedLogCapture log;
    {
      SqlitePrefs prefs(file);
      EXPECT_TRUE(log->Contains(LogLevel::Error, "could not be read")) << spoiled.name;
      ASSERT_FALSE(prefs.MovedAsideTo().empty());
      EXPECT_EQ(ReadWholeFile(prefs.MovedAsideTo()), original) << "the spoiled file is kept as it was";
      EXPECT_TRUE(prefs.IsPersistent());
      // key1 was in the two files built from a good store, and the fresh store must not carry it
      // over.
      EXPECT_FALSE(prefs.HasKey("key1"));
      prefs.SetInt("fresh", 1);
    }
    SqlitePrefs reopened(file);
    EXPECT_TRUE(reopened.MovedAsideTo().empty());
    EXPECT_EQ(reopened.GetInt("fresh"), 1);
  }
}

TEST_F(SqlitePrefsFile, FailedWriteKeepsTheOldValue) {
  SqlitePrefs prefs(path);
  prefs.SetString("backupSave", "old save");
  {
    ScopedLogCapture log;
    // The 2 MiB value cannot fit under this limit of 256 KiB, so the write fails. The limit ends
    // with the block, and the write after it must succeed again.
    FileSizeLimit full(256 * 1024);
    prefs.SetString("backupSave", std::string(2 * 1024 * 1024, 'n'));
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Could not store preference \"backupSave\""));
    EXPECT_EQ(prefs.GetString("backupSave"), "old save");
  }
  prefs.SetInt("after", 1);
  EXPECT_EQ(prefs.GetInt("after"), 1);

  SqlitePrefs reopened(path);
  EXPECT_EQ(reopened.GetString("backupSave"), "old save");
  EXPECT_EQ(reopened.GetInt("after"), 1);
}

// With a write delay, single writes wait in memory, where reads see them, and land together: once due, on
// Flush, before writes made together, and when the store closes. Another store on the file shows what
// has landed.
TEST_F(SqlitePrefsFile, DelayedWritesWaitInMemoryAndLandTogether) {
  using std::chrono::hours;
  {
    // This store has no delay, so the key is in the file before the delayed store opens it.
    SqlitePrefs prefs(path);
    prefs.SetString("gone", "in the file before");
  }
  {
    // An hour does not pass during the test, so nothing below lands merely because time went by.
    SqlitePrefs prefs(path, hours(1));
    prefs.SetString("backupSave", "turn 1");
    prefs.SetInt("turn", 1);
    prefs.DeleteKey("gone");
    // FlushDue writes only what has waited out its delay, so here it must leave the file as it
    // was.
    prefs.FlushDue();
    EXPECT_EQ(prefs.GetString("backupSave"), "turn 1");
    EXPECT_EQ(prefs.GetInt("turn"), 1);
    EXPECT_FALSE(prefs.HasKey("gone"));
    EXPECT_FALSE(SqlitePrefs(path).HasKey("turn")) << "written before its delay";
    EXPECT_TRUE(SqlitePrefs(path).HasKey("gone"));

    prefs.Flush();
    SqlitePrefs landed(path);
    EXPECT_EQ(landed.GetString("backupSave"), "turn 1");
    EXPECT_EQ(landed.GetInt("turn"), 1);
    EXPECT_FALSE(landed.HasKey("gone"));

    // Writes made together land at once and take what waited along.
    prefs.SetInt("turn", 2);
    prefs.WriteTogether([&] { prefs.SetString("grantedPurchases", "[\"t1\"]"); });
    SqlitePrefs together(path);
    EXPECT_EQ(together.GetInt("turn"), 2);
    EXPECT_EQ(together.GetString("grantedPurchases"), "[\"t1\"]");

    // The clear waits like any other write, so the file still holds turn. Order counts when both
    // land at close: the clear must go first, or it would take "after clearing" with it.
    prefs.DeleteAll();
    prefs.SetInt("after clearing", 3);
    EXPECT_TRUE(SqlitePrefs(path).HasKey("turn"));
  }
  SqlitePrefs closed(path);
  EXPECT_FALSE(closed.HasKey("turn")) << "the clear waiting at close was lost";
  EXPECT_FALSE(closed.HasKey("backupSave"));
  EXPECT_EQ(closed.GetInt("after clearing"), 3);
}

// With a write delay, a string made when due is made from what it reads when it lands or is first read,
// once however often it was set; one dropped before that is never made.
TEST_F(SqlitePrefsFile, AStringMadeWhenDueIsMadeFromWhatIsThereWhenItLandsOrIsRead) {
  SqlitePrefs prefs(path, std::chrono::hours(1));
  int turn = 0;
  std::vector<int> made;  // the turns each make saw
  // The maker captures turn by reference and reads it when it runs, not when it is set; made
  // records one entry for each run.
  const auto set = [&] {
    prefs.SetStringWhenDue("backupSave", [&] {
      made.push_back(turn);
      return std::optional<std::string>("turn " + std::to_string(turn));
    });
  };
  // Three sets leave one maker waiting. It runs once, in Flush, and sees turn 4 instead of 1, 2 or
  // 3.
  for (turn = 1; turn <= 3; ++turn) set();
  turn = 4;
  EXPECT_FALSE(SqlitePrefs(path).HasKey("backupSave"));
  prefs.Flush();
  EXPECT_EQ(SqlitePrefs(path).GetString("backupSave"), "turn 4");
  EXPECT_EQ(made, std::vector<int>{4});

  // Read before it lands: what the read saw lands.
  set();
  turn = 5;
  // The read runs the maker and fixes its result, so the flush at turn 6 still writes "turn 5".
  EXPECT_EQ(prefs.GetString("backupSave"), "turn 5");
  turn = 6;
  prefs.Flush();
  EXPECT_EQ(SqlitePrefs(path).GetString("backupSave"), "turn 5");

  // Given nothing, the key holds what the file holds, though another value waited before.
  prefs.SetString("backupSave", "waiting");
  prefs.SetStringWhenDue("backupSave", [] { return std::optional<std::string>(); });
  EXPECT_EQ(prefs.GetString("backupSave"), "turn 5");

  // Cleared or replaced before it lands, it is never made.
  set();
  prefs.DeleteAll();
  set();
  prefs.SetString("backupSave", "replaced");
  prefs.Flush();
  EXPECT_EQ(SqlitePrefs(path).GetString("backupSave"), "replaced");
  // Only the flush at turn 4 and the read at turn 5 ran the maker; the sets dropped by DeleteAll
  // and by SetString added no entry.
  EXPECT_EQ(made, (std::vector<int>{4, 5}));
}

TEST_F(SqlitePrefsFile, DelayedWritesLandOnceTheirDelayHasPassed) {
  SqlitePrefs prefs(path, std::chrono::milliseconds(1));
  prefs.SetInt("turn", 1);
  // sleep_for waits at least the time given, so the delay of 1 ms has passed however the thread is
  // scheduled.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  prefs.FlushDue();
  EXPECT_EQ(SqlitePrefs(path).GetInt("turn"), 1);
  prefs.SetInt("turn", 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // A later write finds the waiting one due and lands both.
  prefs.SetInt("next", 1);
  EXPECT_EQ(SqlitePrefs(path).GetInt("turn"), 2);
  EXPECT_EQ(SqlitePrefs(path).GetInt("next"), 1);
}

// A value the disk refuses keeps only itself out of a batch, and reads go back to the file's value.
TEST_F(SqlitePrefsFile, FailedDelayedWriteKeepsTheOldValueAndTheOthersLand) {
  SqlitePrefs prefs(path, std::chrono::hours(1));
  prefs.SetString("backupSave", "old save");
  prefs.Flush();
  // This is the first of three writes that wait together. If its failure undid the whole batch,
  // after and language would be lost with it.
  prefs.SetString("backupSave", std::string(2 * 1024 * 1024, 'n'));
  prefs.SetInt("after", 1);
  prefs.SetString("language", "ru");
  {
    ScopedLogCapture log;
    FileSizeLimit full(256 * 1024);
    prefs.Flush();
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Could not store preference \"backupSave\""));
  }
  EXPECT_EQ(prefs.GetString("backupSave"), "old save");
  SqlitePrefs reopened(path);
  EXPECT_EQ(reopened.GetString("backupSave"), "old save");
  EXPECT_EQ(reopened.GetInt("after"), 1);
  EXPECT_EQ(reopened.GetString("language"), "ru");
}

// Runs `write` (its turn number given) over and over in a child process on the preferences at `path`,
// lets `writes` of them land, then kills the writer with SIGKILL in the middle of the next. Gives how many
// finished writes the child told of before it was killed.
size_t KillAWriterAfter(const std::string& path, size_t writes, const std::function<void(SqlitePrefs&, int)>& write) {
  int ready[2];
  if (pipe(ready) != 0) return 0;
  const pid_t child = fork();
  if (child < 0) return 0;
  if (child == 0) {
    // With its own copy of the read end closed, the child's next write to the pipe fails or ends
    // it if the parent goes away, so the endless loop cannot outlive the test.
    close(ready[0]);
    // Opened after the fork, since an SQLite connection must not be carried into a child process.
    SqlitePrefs prefs(path);
    for (int i = 0;; ++i) {
      write(prefs, i);
      // The byte goes out only after `write` has returned, so each byte the parent counts stands
      // for a finished write. _exit skips the exit handlers and buffered output copied from the
      // parent.
      if (::write(ready[1], "w", 1) != 1) _exit(1);
    }
  }
  // While the parent held a write end, read would not report the end of the pipe if the child died
  // early, and the loop below would hang.
  close(ready[1]);
  std::vector<char> seen(writes);
  size_t got = 0;
  while (got < writes) {
    // One read may give fewer bytes than asked for, so they are added up. An error or the end of
    // the pipe stops the loop, and the caller sees a count below `writes`.
    const ssize_t n = read(ready[0], seen.data() + got, writes - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  // SIGKILL cannot be caught, so the store gets no chance to close properly. waitpid then makes
  // sure the child is gone before the caller opens the file.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  return got;
}

// Both values follow from the turn, so a reader can tell whether they belong together: turn 0
// stores 64 KiB of 'a', turn 27 stores 64 KiB of 'b'.
void WriteATurn(SqlitePrefs& prefs, int turn) {
  prefs.SetString("backupSave", std::string(64 * 1024, static_cast<char>('a' + turn % 26)));
  prefs.SetInt("turn", turn);
}

constexpr size_t kWritesBeforeTheKill = 8;

TEST_F(SqlitePrefsFile, KilledWriterLeavesAWholeValue) {
  ASSERT_EQ(KillAWriterAfter(path, kWritesBeforeTheKill, WriteATurn), kWritesBeforeTheKill);

  SqlitePrefs prefs(path);
  EXPECT_TRUE(prefs.MovedAsideTo().empty());
  const std::string value = prefs.GetString("backupSave");
  ASSERT_EQ(value.size(), 64u * 1024);
  EXPECT_EQ(value.find_first_not_of(value[0]), std::string::npos) << "a value is never half written";
  // Eight finished writes are turns 0 to 7, so the stored turn is at least 7. It may be higher,
  // because the child goes on writing until the signal reaches it.
  EXPECT_GE(prefs.GetInt("turn", -1), static_cast<int>(kWritesBeforeTheKill) - 1);
}

// A purchase's grant and the note that it was granted land together or not at all.
TEST_F(SqlitePrefsFile, WritesTogetherLandTogetherThroughAKill) {
  const auto together = [](SqlitePrefs& prefs, int turn) { prefs.WriteTogether([&] { WriteATurn(prefs, turn); }); };
  ASSERT_EQ(KillAWriterAfter(path, kWritesBeforeTheKill, together), kWritesBeforeTheKill);

  SqlitePrefs prefs(path);
  const int turn = prefs.GetInt("turn", -1);
  ASSERT_GE(turn, static_cast<int>(kWritesBeforeTheKill) - 1);
  // If the stored turn is 9, the string must consist of 'j'. The test before this one cannot ask
  // for that, as its two writes land separately and the kill may fall between them.
  EXPECT_EQ(prefs.GetString("backupSave")[0], static_cast<char>('a' + turn % 26)) << "one write without the other";
}

TEST_F(SqlitePrefsFile, WritesTogetherAreUndoneWhenTheyThrow) {
  SqlitePrefs prefs(path);
  prefs.SetInt("turn", 1);
  EXPECT_THROW(prefs.WriteTogether([&] {
    prefs.SetInt("turn", 2);
    // The inner group joins the outer one: it ends without an error, yet its write is undone when
    // the outer one throws.
    prefs.WriteTogether([&] { prefs.SetString("backupSave", "new"); });
    throw std::runtime_error("grant failed");
  }),
               std::runtime_error);
  EXPECT_EQ(prefs.GetInt("turn"), 1);
  EXPECT_FALSE(prefs.HasKey("backupSave"));
  prefs.SetInt("after", 3);
  EXPECT_EQ(SqlitePrefs(path).GetInt("after"), 3) << "the store writes on its own again";
}

TEST_F(SqlitePrefsFile, UnusableLocationKeepsValuesInMemory) {
  // A plain file stands where the store needs a folder, so opening fails whatever permissions the
  // user has.
  WriteWholeFile(dir / "plain-file", "a file where a folder should be");
  ScopedLogCapture log;
  SqlitePrefs prefs(dir / "plain-file/prefs.sqlite");
  EXPECT_FALSE(prefs.IsPersistent());
  EXPECT_TRUE(log->Contains(LogLevel::Error, "kept in memory"));
  prefs.SetString("language", "ru");
  EXPECT_EQ(prefs.GetString("language"), "ru");
}

}  // namespace
