// The language choice, the lookup rules (built-in before downloaded, misses never cached), positional
// arguments, damaged packs, and the two ways a downloaded pack is kept fresh.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "startup/LoadManager.h"
#include "story/state/DataManager.h"
#include "tests/startup/LocalizationTestSupport.h"

namespace {

using LanguageTest = LocalizationTest;

// The stored choice wins over the device. Without one, Russian and Ukrainian devices get "ru", and
// other languages, the unknown one included, get "en".
TEST_F(LanguageTest, DefaultFollowsTheSystemLanguageUntilAChoiceIsStored) {
  const struct {
    SystemLanguage system;
    const char* stored;
    const char* expected;
  } cases[] = {
      {SystemLanguage::Ukrainian, nullptr, "ru"}, {SystemLanguage::Russian, nullptr, "ru"},
      {SystemLanguage::German, nullptr, "en"},    {SystemLanguage::English, nullptr, "en"},
      {SystemLanguage::Unknown, nullptr, "en"},   {SystemLanguage::Russian, "en", "en"},
      {SystemLanguage::German, "ru", "ru"},
  };
  BuiltIn("ru", R"({"menu": "Меню"})");
  BuiltIn("en", R"({"menu": "Menu"})");
  for (const auto& c : cases) {
    const ::Run run(1);  // a start of the program per case
    services.prefs().DeleteAll();
    services.app().language = c.system;
    if (c.stored) services.prefs().SetString("language", c.stored);
    EXPECT_EQ(LocalizationManager::Language(), c.expected) << SystemLanguageName(c.system);
  }
  EXPECT_EQ(services.prefs().HasKey("language"), true) << "reading never writes the preference";
}

// A stored code the game has no pack for would wait for ever on the server: the system's language
// serves instead, or English when the game has no pack of that either.
TEST_F(LanguageTest, AStoredCodeWithoutAPackFallsBackToTheSystemLanguageThenEnglish) {
  // The English pack is shipped in every row. The code "../en" would lead to a real file if it
  // were joined to a path, so it must be turned down as a code and not looked up. In the last row
  // the stored code is a proper one, but its pack is not shipped.
  const struct {
    SystemLanguage system;
    const char* stored;
    bool russianShipped;
    const char* expected;
  } cases[] = {
      {SystemLanguage::Russian, "de", true, "ru"},  {SystemLanguage::German, "de", true, "en"},
      {SystemLanguage::Russian, "de", false, "en"}, {SystemLanguage::English, "../en", true, "en"},
      {SystemLanguage::English, "ru", false, "en"},
  };
  for (const auto& c : cases) {
    const ScopedServices device;  // an installation per case, shipping what the case says
    const ::Run run(1);
    // The log is captured per case, so a warning from an earlier row cannot satisfy the check of a
    // later one.
    ScopedLogCapture caseLog;
    device.resources().AddText("Localizations/en", R"({"menu": "Menu"})");
    if (c.russianShipped) device.resources().AddText("Localizations/ru", R"({"menu": "Меню"})");
    device.app().language = c.system;
    device.prefs().SetString("language", c.stored);
    EXPECT_EQ(LocalizationManager::Language(), c.expected) << c.stored;
    EXPECT_TRUE(caseLog->Contains(LogLevel::Warning, "has no localization pack")) << c.stored;
    EXPECT_EQ(device.prefs().GetString("language"), c.stored) << "the choice stays the player's to change";
  }
}

TEST_F(LanguageTest, TheChoiceIsMadeOncePerRun) {
  services.app().language = SystemLanguage::Russian;
  EXPECT_EQ(LocalizationManager::Language(), "ru");
  // The device changes its language in the middle of a run. The first answer stands, so texts
  // already on the screen and those looked up later stay in one language.
  services.app().language = SystemLanguage::English;
  EXPECT_EQ(LocalizationManager::Language(), "ru");
  EXPECT_FALSE(services.prefs().HasKey("language"));
}

using LocalizeTest = LocalizationTest;

// The result is the text "NULL", not an empty string, and no pack is needed for it.
TEST_F(LocalizeTest, AnEmptyKeyIsNull) { EXPECT_EQ(LocalizationManager::Localize(""), "NULL"); }

// The downloaded pack is asked only for keys that the built-in one lacks. Finding a key there is
// an ordinary result, so it gives no warning.
TEST_F(LocalizeTest, TheBuiltInPackWinsAndTheDownloadedOneFillsItsGaps) {
  BuiltIn("en", R"({"both": "built-in", "mine": "only built in"})");
  Downloaded("en", R"({"both": "downloaded", "story_1": "from the server"})");
  EXPECT_EQ(LocalizationManager::Localize("both"), "built-in");
  EXPECT_EQ(LocalizationManager::Localize("mine"), "only built in");
  EXPECT_EQ(LocalizationManager::Localize("story_1"), "from the server");
  EXPECT_EQ(log->Count(LogLevel::Warning), 0u);
}

TEST_F(LocalizeTest, AMissIsTheKeyWithAWarningEveryTimeAndIsNotCached) {
  BuiltIn("en", R"({"known": "yes"})");
  EXPECT_EQ(LocalizationManager::Localize("story_2"), "story_2");
  EXPECT_EQ(LocalizationManager::Localize("story_2"), "story_2");
  // Two lookups, two warnings: the second one searched the packs again instead of meeting a
  // remembered miss.
  EXPECT_EQ(log->Count(LogLevel::Warning), 2u);
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "Translation for story_2 on en not found"));
  EXPECT_FALSE(LocalizationManager::cache().contains("story_2"));

  // A pack that arrives later serves the key at once, because the miss was never remembered.
  ASSERT_TRUE(LocalizationManager::SaveLocalization("en", R"({"story_2": "now known"})"));
  EXPECT_EQ(LocalizationManager::Localize("story_2"), "now known");
  EXPECT_EQ(LocalizationManager::cache().at("story_2"), "now known");
}

TEST_F(LocalizeTest, TheLookupUsesTheCurrentLanguage) {
  BuiltIn("en", R"({"greeting": "Hello"})");
  BuiltIn("ru", R"({"greeting": "Привет"})");
  services.app().language = SystemLanguage::Russian;
  EXPECT_EQ(LocalizationManager::Localize("greeting"), "Привет");
}

// Three layers are at work: the cache of found texts, the pack as parsed, and the file. A key that
// is cached is answered without looking at the file, and any other lookup first checks whether the
// file's time has changed.
TEST_F(LocalizeTest, ADownloadedPackIsReadAgainOnlyWhenItsFileChanges) {
  BuiltIn("en", "{}");
  Downloaded("en", R"({"a": "first a", "b": "first b"})");
  EXPECT_EQ(LocalizationManager::Localize("a"), "first a");
  // Another program replaces the file: the next miss of the cache sees the new content.
  services.files().WriteAllText(LocalizationManager::PackPath("en"), R"({"a": "second a", "b": "second b"})");
  // The time is set by hand so that it surely differs from that of the first write. The key "b" is
  // asked next because it was not looked up before and so is not in the cache.
  services.files().SetLastWriteTimeUtc(LocalizationManager::PackPath("en"), Ticks("2030-01-01T00:00:00Z"));
  EXPECT_EQ(LocalizationManager::Localize("b"), "second b");
  EXPECT_EQ(LocalizationManager::Localize("a"), "first a") << "a found translation stays cached";
  // A pack saved from the server serves at once, and is read again once its file changes after.
  ASSERT_TRUE(LocalizationManager::SaveLocalization("en", R"({"c": "saved c", "d": "saved d"})"));
  EXPECT_EQ(LocalizationManager::Localize("c"), "saved c");
  services.files().WriteAllText(LocalizationManager::PackPath("en"), R"({"d": "third d"})");
  services.files().SetLastWriteTimeUtc(LocalizationManager::PackPath("en"), Ticks("2031-01-01T00:00:00Z"));
  EXPECT_EQ(LocalizationManager::Localize("d"), "third d");
}

// Arguments are put in by number first, then the templating pass replaces the names left in
// braces, and a name it does not know becomes nothing.
TEST_F(LocalizeTest, PositionalArgumentsComeBeforeTemplating) {
  BuiltIn("en", R"({"coins": "{0} coins", "two": "{1} and {0}", "far": "{0}{3}", "odd": "{x} {0"})");
  EXPECT_EQ(LocalizationManager::Localize("coins", {5}), "5 coins");
  // Without arguments the placeholder is a templating key that names nothing.
  EXPECT_EQ(LocalizationManager::Localize("coins"), " coins");
  EXPECT_EQ(LocalizationManager::Localize("two", {std::string("salt"), std::string("bread")}), "bread and salt");
  // The argument {3} is not given, so its place is left empty and the number stands alone.
  EXPECT_EQ(LocalizationManager::Localize("far", {-7}), "-7");
  // In "{x} {0" the name x means nothing and the last brace is not closed, so both parts vanish
  // and the space between them remains.
  EXPECT_EQ(LocalizationManager::Localize("odd", {1}), " ");
}

// A place left without its argument reads as a hole ("Record: "), so it is reported, once per key.
TEST_F(LocalizeTest, ATextShownShortOfItsArgumentsIsAnError) {
  BuiltIn("en", R"({"coins": "{0} coins", "two": "{1} and {0}", "far": "{0}{3}", "odd": "{x} {0", "plain": "none"})");
  // The message names the placeholder without an argument and how many were given: with one
  // argument, {0} is covered and {1} is not. The key "odd" needs none, since {x} is not a number
  // and "{0" is not closed.
  const struct {
    const char* key;
    LocalizationArgs args;
    const char* error;  // nullptr: none
  } cases[] = {
      {"coins", {}, "coins needs argument {0}; 0 given"},
      {"coins", {5}, nullptr},
      {"two", {1}, "two needs argument {1}; 1 given"},
      {"two", {1, 2}, nullptr},
      {"far", {1}, "far needs argument {3}; 1 given"},
      {"odd", {}, nullptr},
      {"plain", {}, nullptr},
  };
  for (const auto& c : cases) {
    // A new run per row forgets which keys were already reported; within the row the second call
    // must stay silent.
    const ::Run run(1);
    log->Clear();
    LocalizationManager::Localize(c.key, c.args);
    LocalizationManager::Localize(c.key, c.args);
    if (c.error) {
      EXPECT_TRUE(log->Contains(LogLevel::Error, c.error)) << c.key;
      EXPECT_EQ(log->Count(LogLevel::Error), 1u) << "once per key: " << c.key;
    } else {
      EXPECT_EQ(log->Count(LogLevel::Error), 0u) << c.key << " " << c.args.size();
    }
  }
}

TEST_F(LocalizeTest, NumbersFollowTheDeviceCulture) {
  BuiltIn("en", R"({"n": "[{0}]"})");
  EXPECT_EQ(LocalizationManager::Localize("n", {2.5f}), "[2.5]");
  // A float is printed in its own shortest form. Widened to double first, 0.1f would show further
  // digits.
  EXPECT_EQ(LocalizationManager::Localize("n", {0.1f}), "[0.1]");
  services.app().culture = "ru-RU";
  EXPECT_EQ(LocalizationManager::Localize("n", {2.5}), "[2,5]");
  // The culture changes the decimal mark but puts no separators between thousands.
  EXPECT_EQ(LocalizationManager::Localize("n", {1234567}), "[1234567]");
}

TEST_F(LocalizeTest, ADamagedDownloadedPackIsIgnoredAndTheBuiltInOneStillServes) {
  BuiltIn("en", R"({"menu": "Menu"})");
  // The damage is of three kinds: no JSON at all, valid JSON that is not an object, and an object
  // cut short.
  for (const char* damaged : {"not json at all", "[1, 2, 3]", "\"text\"", "{\"broken\": "}) {
    const ::Run run(1);
    log->Clear();
    services.files().WriteAllText(LocalizationManager::PackPath("en"), damaged);
    EXPECT_EQ(LocalizationManager::Localize("menu"), "Menu") << damaged;
    EXPECT_EQ(LocalizationManager::Localize("story_3"), "story_3") << damaged;
    EXPECT_EQ(log->Count(LogLevel::Error), 1u) << "logged once per file version: " << damaged;
    // Another miss consults the downloaded pack again, but the file has not changed, so it is not
    // reported a second time.
    EXPECT_EQ(LocalizationManager::Localize("story_4"), "story_4");
    EXPECT_EQ(log->Count(LogLevel::Error), 1u);
  }
}

TEST_F(LocalizeTest, EntriesThatAreNotTextsAreSkipped) {
  BuiltIn("en", "{}");
  Downloaded("en", R"({"good": "fine", "number": 5, "nested": {"a": "b"}})");
  EXPECT_EQ(LocalizationManager::Localize("good"), "fine");
  EXPECT_EQ(LocalizationManager::Localize("number"), "number");
  // The number and the nested object are the two. They are left out on their own, and the rest of
  // the pack still serves.
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "2 entries that are not texts"));
}

TEST_F(LocalizeTest, AMissingOrDamagedBuiltInPackIsAnErrorNotACrash) {
  EXPECT_EQ(LocalizationManager::Localize("menu"), "menu");
  EXPECT_TRUE(log->Contains(LogLevel::Error, "The built-in localization pack en is missing"));
  // In the new run the built-in pack exists but cannot be parsed, so the lookup has to reach the
  // downloaded one.
  const ::Run restarted(1);
  BuiltIn("en", "{{{");
  Downloaded("en", R"({"menu": "Menu"})");
  EXPECT_EQ(LocalizationManager::Localize("menu"), "Menu");
}

TEST_F(LocalizeTest, EveryReturnedTextIsTemplated) {
  BuiltIn("en", R"({"intro": "{firstName}, age {age}", "ivan": "Ivan"})");
  DataManager::state().status = "alive";
  DataManager::state().age = 31;
  // The name is itself a key: templating turns {firstName} into the text of "ivan", so one lookup
  // leads to another.
  DataManager::state().firstNameCode = "ivan";
  EXPECT_EQ(LocalizationManager::Localize("intro"), "Ivan, age 31");
  // A miss is templated too: the key comes back with its named keys replaced.
  EXPECT_EQ(LocalizationManager::Localize("Dear {firstName}"), "Dear Ivan");
}

using SaveTest = LocalizationTest;

TEST_F(SaveTest, WritesThePackUnderItsCodeInThePersistentDirectory) {
  ASSERT_TRUE(LocalizationManager::SaveLocalization("ru", R"({"a": "б"})"));
  EXPECT_EQ(LocalizationManager::PackPath("ru"), "/memory/persistent/ru.json");
  EXPECT_EQ(services.files().ReadAllText("/memory/persistent/ru.json"), R"({"a": "б"})");
}

TEST_F(SaveTest, RefusesADamagedPackAndKeepsTheOldOne) {
  Downloaded("en", R"({"a": "old"})");
  // A server's error page arrives where a pack should be. It is checked before the write, so the
  // file on disk is not touched.
  EXPECT_FALSE(LocalizationManager::SaveLocalization("en", "<html>502 Bad Gateway</html>"));
  EXPECT_EQ(services.files().ReadAllText(LocalizationManager::PackPath("en")), R"({"a": "old"})");
  EXPECT_TRUE(log->Contains(LogLevel::Error, "is not a JSON object"));
}

TEST_F(SaveTest, RefusesACodeThatWouldNameAnotherFile) {
  // The code becomes part of a file name, so separators, dots, blanks, line ends and the empty
  // code are refused. The check below looks at all paths, since a file written outside the usual
  // directory would count as well.
  for (const char* code : {"../prefs", "", "en/x", "a b", "..", "ru\n"}) {
    EXPECT_FALSE(LocalizationManager::SaveLocalization(code, "{}")) << code;
  }
  EXPECT_TRUE(services.files().Paths().empty());
}

TEST_F(SaveTest, AFullDiskLeavesTheOldPack) {
  Downloaded("en", R"({"a": "old"})");
  // The write fails, and what was there must still be whole: a save that emptied the old file
  // first would lose both packs.
  services.files().SetDiskFull(true);
  EXPECT_FALSE(LocalizationManager::SaveLocalization("en", R"({"a": "new"})"));
  services.files().SetDiskFull(false);
  EXPECT_EQ(services.files().ReadAllText(LocalizationManager::PackPath("en")), R"({"a": "old"})");
}

TEST(DateTimeText, ReadsTheServersFormsInUtc) {
  // The other forms are compared with this moment. Text without a zone counts as UTC, and an
  // offset is subtracted: 15:34:56+03:00 and 10:34:56-02:00 are both 12:34:56. Seven digits of
  // fraction are exactly one tick each, so .1234567 adds 1234567 ticks, and seconds left out are
  // 0.
  const std::int64_t base = LocalizationManager::ParseDateTime("2024-05-01T12:34:56Z").value();
  const std::int64_t second = DateTimeTicks::kTicksPerSecond;
  const struct {
    const char* text;
    std::int64_t expected;
  } cases[] = {
      {"2024-05-01T12:34:56", base},
      {"2024-05-01 12:34:56", base},
      {"  2024-05-01T12:34:56Z ", base},
      {"2024-05-01T15:34:56+03:00", base},
      {"2024-05-01T15:34:56+0300", base},
      {"2024-05-01T10:34:56-02:00", base},
      {"2024-05-01T12:34:56.5Z", base + second / 2},
      {"2024-05-01T12:34:56.1234567Z", base + 1234567},
      {"2024-05-01T12:34", base - 56 * second},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalizationManager::ParseDateTime(c.text), c.expected) << c.text;
  // Ties the ticks to the Unix epoch, so that an error shared by all the forms above would show.
  EXPECT_EQ(DateTimeTicks::ToSystemClock(base).time_since_epoch(), std::chrono::seconds(1714566896));

  // The parts are checked against the calendar and not carried over: 2023 has no 29 February, hour
  // 24 does not become the next day, and year 0 does not exist.
  for (const char* bad : {"", "yesterday", "2024-13-01T00:00:00", "2023-02-29T00:00:00", "2024-05-01T24:00:00",
                          "2024-05-01T12:34:56+25:00", "2024-05-01T12:34:56 junk", "0000-01-01T00:00:00"}) {
    EXPECT_FALSE(LocalizationManager::ParseDateTime(bad)) << bad;
  }
  // A date alone means midnight. From 29 February to 1 May there are 1 + 31 + 30 = 62 days, and
  // the time of day of base comes on top.
  EXPECT_EQ(LocalizationManager::ParseDateTime("2024-02-29"), base - (62 * 86'400 + 12 * 3600 + 34 * 60 + 56) * second);
}

TEST(DateTimeText, TheStoredFormReadsBackToTheSameSecond) {
  // The first and last second that four-digit years allow, a year's end and a leap day, where a
  // slip in the calendar arithmetic would show.
  for (const char* text :
       {"0001-01-01 00:00:00", "1999-12-31 23:59:59", "2024-02-29 07:08:09", "9999-12-31 23:59:59"}) {
    const auto ticks = LocalizationManager::ParseDateTime(text);
    ASSERT_TRUE(ticks) << text;
    EXPECT_EQ(LocalizationManager::FormatDateTime(*ticks), text);
  }
  // The fraction is cut off, not rounded: 56.9 seconds are stored as 56.
  EXPECT_EQ(LocalizationManager::FormatDateTime(*LocalizationManager::ParseDateTime("2024-05-01T12:34:56.9Z")),
            "2024-05-01 12:34:56");
}

TEST(DateTimeText, TheCheckAnswerCarriesItInMessage) {
  EXPECT_TRUE(LocalizationManager::ReadServerTime(R"({"message": "2024-05-01T12:34:56Z"})"));
  // The answer must be an object whose message is a text that can be read as a date; failing at
  // any of these steps gives no time.
  for (const char* bad : {"", "{}", R"({"message": 5})", R"({"message": "soon"})", "[]", "<html>"}) {
    EXPECT_FALSE(LocalizationManager::ReadServerTime(bad)) << bad;
  }
}

// The server is scripted: it records checks and pulls and answers when the test says so, which
// lets a test look at the state between the request and the answer.
class PackCheckTest : public LocalizationTest {
 protected:
  ScriptedPackServer server;
  PackCheckTest() {
    BuiltIn("en", R"({"menu": "Menu"})");
    services.app().debugBuild = true;
    Log::SetDebugEnabled(true);
  }
  ~PackCheckTest() override { Log::SetDebugEnabled(debugWas); }
  // Initialized before the constructor's body switches debug logging on, so it holds the earlier
  // setting. The destructor puts that back, because the switch is global and would reach into
  // other tests.
  const bool debugWas = Log::DebugEnabled();

  // The loading sequence heard of the task exactly once, with its share of the bar.
  static void ExpectReported() {
    EXPECT_EQ(std::count(LoadManager::_thingsToLoad().begin(), LoadManager::_thingsToLoad().end(), "Localization"), 0);
    // Twice the report would give 0.10, so the amount shows that it came once.
    EXPECT_FLOAT_EQ(LoadManager::progress(), 0.05f);
  }
  static void ExpectNotReported() {
    EXPECT_EQ(std::count(LoadManager::_thingsToLoad().begin(), LoadManager::_thingsToLoad().end(), "Localization"), 1);
    EXPECT_FLOAT_EQ(LoadManager::progress(), 0.0f);
  }
};

TEST_F(PackCheckTest, AtStartUpAPackWrittenAfterTheServersChangeIsUpToDate) {
  Downloaded("en", R"({"story_1": "kept"})");
  services.files().SetLastWriteTimeUtc(LocalizationManager::PackPath("en"), Ticks("2024-05-02T00:00:00Z"));
  LocalizationManager::CheckPack();
  ASSERT_EQ(server.checks.size(), 1u);
  EXPECT_EQ(server.checks[0].lang, "en");
  ExpectNotReported();
  // The file was written on 2 May and the server's pack changed on 1 May, so there is nothing to
  // pull. The time is stored only along with a pull, which is why the preference stays absent.
  server.AnswerCheck("2024-05-01T12:00:00Z");
  EXPECT_TRUE(server.pulls.empty());
  ExpectReported();
  EXPECT_TRUE(log->Contains(LogLevel::Debug, "[LOADING] Localization pack is up to date"));
  EXPECT_FALSE(services.prefs().HasKey("languageen"));
  EXPECT_EQ(LocalizationManager::Localize("story_1"), "kept");
}

TEST_F(PackCheckTest, AtStartUpANewerServerPackIsPulledAndSaved) {
  Downloaded("en", R"({"story_1": "old"})");
  services.files().SetLastWriteTimeUtc(LocalizationManager::PackPath("en"), Ticks("2024-04-01T00:00:00Z"));
  EXPECT_EQ(LocalizationManager::Localize("story_1"), "old");

  LocalizationManager::CheckPack();
  // At 12:00:00.75 with an offset of two hours the moment is 10:00:00.75 in UTC. The stored form
  // drops the fraction, so the preference reads 10:00:00.
  server.AnswerCheck("2024-05-01T12:00:00.75+02:00");
  ASSERT_EQ(server.pulls.size(), 1u);
  EXPECT_EQ(server.pulls[0].lang, "en");
  ExpectNotReported();
  server.AnswerPull(R"({"story_1": "new", "story_9": "added"})");
  ExpectReported();
  EXPECT_TRUE(log->Contains(LogLevel::Debug, "[LOADING] Localization pack is refreshed"));
  EXPECT_EQ(services.files().ReadAllText(LocalizationManager::PackPath("en")),
            R"({"story_1": "new", "story_9": "added"})");
  EXPECT_EQ(services.prefs().GetString("languageen"), "2024-05-01 10:00:00");
  // What was already found stays; what is new is served at once.
  EXPECT_EQ(LocalizationManager::Localize("story_1"), "old");
  EXPECT_EQ(LocalizationManager::Localize("story_9"), "added");
}

TEST_F(PackCheckTest, AtStartUpWithNoPackFileEveryServerPackIsNewer) {
  LocalizationManager::CheckPack();
  // The date is one second after the earliest that can be written, so no real date could be older:
  // a missing file is pulled whatever the server says.
  server.AnswerCheck("0001-01-01T00:00:01Z");
  ASSERT_EQ(server.pulls.size(), 1u);
}

TEST_F(PackCheckTest, ABrokenPullKeepsTheOldPackAndIsTriedAgainNextTime) {
  Downloaded("en", R"({"story_1": "old"})");
  services.files().SetLastWriteTimeUtc(LocalizationManager::PackPath("en"), Ticks("2024-04-01T00:00:00Z"));
  LocalizationManager::CheckPack();
  server.AnswerCheck("2024-05-01T12:00:00Z");
  // The task is still reported, so that loading can go on with the old texts. No time is stored,
  // so the next check finds the pack out of date again.
  server.AnswerPull("Service Unavailable");
  ExpectReported();
  EXPECT_EQ(LocalizationManager::Localize("story_1"), "old");
  EXPECT_FALSE(services.prefs().HasKey("languageen"));
}

// A pack file that cannot be read, however new, is pulled again; so is one that is gone.
TEST_F(PackCheckTest, AtStartUpADamagedPackFileIsOutOfDateWhateverItsTime) {
  Downloaded("en", "{\"event_808\": ");
  // The file is newer than the server's change, so by its time alone it would count as up to date.
  // That it cannot be parsed is what brings the pull.
  services.files().SetLastWriteTimeUtc(LocalizationManager::PackPath("en"), Ticks("2024-06-01T00:00:00Z"));
  LocalizationManager::CheckPack();
  server.AnswerCheck("2024-05-01T12:00:00Z");
  ASSERT_EQ(server.pulls.size(), 1u);
  server.AnswerPull(R"({"event_808": "The yard at dawn"})");
  ExpectReported();
  EXPECT_EQ(LocalizationManager::Localize("event_808"), "The yard at dawn");
}

TEST_F(PackCheckTest, AnUnreadableDateKeepsThePackAndPullsNothing) {
  LocalizationManager::CheckPack();
  // No pack file exists here, which with a readable date would lead to a pull. Without a date
  // nothing is requested, and the task is reported so that loading does not wait.
  server.AnswerCheckRaw("{\"message\": \"tomorrow\"}");
  EXPECT_TRUE(server.pulls.empty());
  ExpectReported();
  EXPECT_TRUE(log->Contains(LogLevel::Error, "could not be read"));
}

TEST_F(PackCheckTest, TheComponentChecksWhenItStarts) {
  Engine engine{std::make_unique<VirtualClock>(1.0 / 60.0)};
  GameObject::Create("Localization")->AddComponent<LocalizationManager>();
  // One frame is enough, since the component's start runs within it.
  engine.RunFrames(1);
  EXPECT_EQ(server.checks.size(), 1u);
}

// Records the event and the caller's callback in one list, so a test can check that they come in
// that order and not before the server has answered.
class SetLanguageTest : public PackCheckTest {
 protected:
  int changes = 0;
  std::vector<std::string> order;
  // Declared after the counter and the list, so both exist before a call can reach them.
  Subscription listening{LocalizationManager::LanguageChange(), [this] {
                           ++changes;
                           order.push_back("LanguageChange");
                         }};
  std::function<void()> Done() {
    return [this] { order.push_back("callback"); };
  }
};

TEST_F(SetLanguageTest, SwitchesStoresTheChoiceAndEmptiesTheCache) {
  BuiltIn("ru", R"({"menu": "Меню"})");
  EXPECT_EQ(LocalizationManager::Localize("menu"), "Menu");
  LocalizationManager::SetLanguage("ru", Done());
  EXPECT_EQ(LocalizationManager::Language(), "ru");
  EXPECT_EQ(services.prefs().GetString("language"), "ru");
  // Texts found in English would otherwise answer for Russian: "menu" was looked up just above and
  // would still read "Menu".
  EXPECT_TRUE(LocalizationManager::cache().empty());
  EXPECT_EQ(LocalizationManager::Localize("menu"), "Меню");
  EXPECT_TRUE(order.empty()) << "nothing is announced before the server answered";
  ASSERT_EQ(server.checks.size(), 1u);
  EXPECT_EQ(server.checks[0].lang, "ru");
}

TEST_F(SetLanguageTest, AnUnchangedPackAnnouncesTheSwitchAtOnce) {
  Downloaded("ru", R"({"story_1": "история"})");
  // A switch compares the server's date with this stored time and not with the file's, unlike the
  // check at start-up. The file must still exist and be readable, so one is written here as well.
  services.prefs().SetString("languageru", "2024-05-01 12:00:00");
  LocalizationManager::SetLanguage("ru", Done());
  // The server's fraction of a second is below what the stored form keeps: still the same pack.
  server.AnswerCheck("2024-05-01T12:00:00.4Z");
  EXPECT_TRUE(server.pulls.empty());
  EXPECT_EQ(order, (std::vector<std::string>{"LanguageChange", "callback"}));
}

TEST_F(SetLanguageTest, ANewerPackIsPulledBeforeTheSwitchIsAnnounced) {
  services.prefs().SetString("languageru", "2024-04-01 00:00:00");
  LocalizationManager::SetLanguage("ru", Done());
  server.AnswerCheck("2024-05-01T12:00:00Z");
  EXPECT_TRUE(order.empty());
  // The listeners are called after the pack is saved, so texts they look up in response already
  // come from the new one.
  server.AnswerPull(R"({"story_1": "история"})");
  EXPECT_EQ(order, (std::vector<std::string>{"LanguageChange", "callback"}));
  EXPECT_EQ(services.prefs().GetString("languageru"), "2024-05-01 12:00:00");
  EXPECT_EQ(LocalizationManager::Localize("story_1"), "история");
}

// The stored time belongs to the file pulled with it: deleted or damaged since, the pack is pulled again
// before the switch is announced, and its texts show at once.
TEST_F(SetLanguageTest, APackFileGoneOrDamagedSinceItsTimeWasStoredIsPulledAgain) {
  // Null stands for a missing file, the other for one cut short. The stored time equals the
  // server's in both rounds, so the condition of the file is the one reason to pull.
  for (const char* file : {static_cast<const char*>(nullptr), "{\"variant_8081\""}) {
    server.checks.clear();
    server.pulls.clear();
    order.clear();
    // The first round saved a good pack under this path, which has to go before the second round.
    services.files().Delete(LocalizationManager::PackPath("ru"));
    if (file) Downloaded("ru", file);
    services.prefs().SetString("languageru", "2024-05-01 12:00:00");
    LocalizationManager::SetLanguage("ru", Done());
    server.AnswerCheck("2024-05-01T12:00:00Z");
    ASSERT_EQ(server.pulls.size(), 1u) << (file ? "damaged" : "missing");
    EXPECT_TRUE(order.empty());
    server.AnswerPull(R"({"variant_8081": "Keep your head down"})");
    EXPECT_EQ(order, (std::vector<std::string>{"LanguageChange", "callback"}));
    EXPECT_EQ(LocalizationManager::Localize("variant_8081"), "Keep your head down");
  }
}

TEST_F(SetLanguageTest, WithoutAStoredTimeThePackIsPulled) {
  LocalizationManager::SetLanguage("ru", Done());
  // An old date does not help: with no stored time there is nothing to compare it with, so the
  // pack counts as out of date.
  server.AnswerCheck("2020-01-01T00:00:00Z");
  ASSERT_EQ(server.pulls.size(), 1u);
  server.AnswerPull("not a pack");
  EXPECT_EQ(order, (std::vector<std::string>{"LanguageChange", "callback"})) << "the switch finishes anyway";
  EXPECT_FALSE(services.prefs().HasKey("languageru"));
}

TEST_F(SetLanguageTest, AnUnreadableAnswerStillFinishesTheSwitch) {
  LocalizationManager::SetLanguage("ru", Done());
  server.AnswerCheckRaw("garbage");
  EXPECT_EQ(order, (std::vector<std::string>{"LanguageChange", "callback"}));
  // The switch is announced a single time, on the way out of the failure as on the way out of a
  // success.
  EXPECT_EQ(changes, 1);
}

}  // namespace
