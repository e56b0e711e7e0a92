// The server client against a scripted fake HTTP client: what each request sends, what each answer
// handler does to the state holder, and the retry, reset and connectivity rules.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/services/MemoryFiles.h"
#include "platform/services/MemoryPrefs.h"
#include "startup/LocalizationManager.h"
#include "startup/RemoteConfig.h"
#include "story/client/PlayerKey.h"
#include "tests/story/ClientFixture.h"

namespace {

// Drives the request functions against a fake HTTP client and checks what they send and what their
// answers do to the static DataManager, the log, the preferences and the files. A call puts its
// request into Sent() at once, while its answer takes effect only as frames run. A test therefore
// sets the state and the answers first, makes the call, and steps Frames or RunFor before it looks
// at results. Answers come either from a queue per method and URL (Respond) or from one function
// that sees each request (SetHandler).
class RequestsTest : public ClientFixture {
 protected:
  FakeHttp& http() { return services.http(); }
  // Needs at least one request sent, since back() on an empty container is undefined. Use the
  // reference before sending again, as a growing list may move its elements.
  const HttpRequest& LastSent() { return http().Sent().back(); }
};

// No frame runs between the rows, so this covers the sending half alone: no answer can change the
// state from one row to the next.
TEST_F(RequestsTest, EachOperationSendsItsMethodUrlHeadersAndBody) {
  DataManager::state() = AliveState();
  struct Case {
    std::function<void()> call;
    HttpMethod method;
    std::string url;
    // True expects Content-Type before Authorization, false expects Authorization alone. It is
    // independent of the body: CreatePlayer and LoadState are GETs that send Content-Type with an
    // empty body.
    bool jsonHeaders;
    bool cachedBody;
  };
  // The two SelectVariant rows differ just in the flag, which adds "?useKarma=true" to the URL;
  // with false the query is left out entirely rather than sent as false.
  const std::vector<Case> cases = {
      {[] { Requests::CreatePlayer({}); }, HttpMethod::Get, "http://api.test/players/createstate?crimeCategory=middle",
       true, false},
      {[] { Requests::LoadState(42, {}); }, HttpMethod::Get, "http://api.test/players/42/state", true, false},
      {[] { Requests::Move({}); }, HttpMethod::Post, "http://story.test/players/move", true, true},
      {[] { Requests::MoveTo("17", {}); }, HttpMethod::Post, "http://story.test/players/move/17", true, true},
      {[] { Requests::SelectVariant({}, "5", false); }, HttpMethod::Post, "http://story.test/players/select_variant/5",
       true, true},
      {[] { Requests::SelectVariant({}, "5", true); }, HttpMethod::Post,
       "http://story.test/players/select_variant/5?useKarma=true", true, true},
      {[] { Requests::ResetPlayer("lite", {}); }, HttpMethod::Post,
       "http://api.test/players/resetstate?crimeCategory=lite", true, true},
      {[] { Requests::CheckLocalization("ru", {}); }, HttpMethod::Get, "http://api.test/locales/ru/updated", false,
       false},
      {[] { Requests::GetAllQuests({}); }, HttpMethod::Get, "http://api.test/quests?pageNum=0&size=50", false, false},
      {[] { Requests::GetAllLocations({}); }, HttpMethod::Get, "http://api.test/locations?pageNum=0&size=50", false,
       false},
      {[] { Requests::BuyItem({}, "9"); }, HttpMethod::Get, "http://api.test/players/0/buy/9", false, false},
      {[] { Requests::RemoveItem({}, "9"); }, HttpMethod::Get, "http://api.test/players/0/removeItem/9", false, false},
  };
  const std::string token = "Tok3n@with!39charactersXXXXXXXXXXXXXXX";
  for (const Case& c : cases) {
    // The request is recorded before the call returns, so the last one sent belongs to this row.
    c.call();
    const HttpRequest& sent = LastSent();
    SCOPED_TRACE(sent.url);
    EXPECT_EQ(sent.method, c.method);
    EXPECT_EQ(sent.url, c.url);
    EXPECT_EQ(sent.timeout, std::chrono::seconds(15));
    // The whole header list is compared, so an additional header fails the row as well as a
    // missing one.
    const HttpHeaders expected = c.jsonHeaders
                                     ? HttpHeaders{{"Content-Type", "application/json"}, {"Authorization", token}}
                                     : HttpHeaders{{"Authorization", token}};
    EXPECT_EQ(sent.headers, expected);
    // The expected text is made from the cache now; that is valid because nothing touches the
    // cache between the call and this line.
    EXPECT_EQ(sent.body, c.cachedBody ? WriteJson(DataManager::Cache().State()) : "");
  }

  // Kept out of the table because it fits neither header set: this download carries no headers,
  // not even Authorization.
  Requests::PullLocalization("en", {});
  EXPECT_EQ(LastSent().url, "http://api.test/store/uploads/i18n/en.json");
  EXPECT_TRUE(LastSent().headers.empty());
}

TEST_F(RequestsTest, TheBodyIsTheCacheAtCallTimeNotLater) {
  DataManager::state() = AliveState(100, 10);
  // Karma is 10 at this moment and the body must keep it. If the body were built after the call
  // returned, it would carry the 4 set on the next line.
  Requests::SelectVariant({}, "3", true);
  DataManager::Karma(4);  // the luck boost lowers karma right after sending
  const auto sent = ReadJson<State>(LastSent().body);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->karma, 10);
  EXPECT_EQ(DataManager::Cache().State().karma, 4);
}

TEST_F(RequestsTest, MoveAnswerReplacesStateAndCacheAndClearsTheAftermath) {
  DataManager::state() = AliveState();
  // An aftermath is planted so that its absence after the answer shows it was cleared, not that it
  // was never there.
  DataManager::aftermath() = StoryAftermath{};
  // Money and step both differ from the state before; one is checked in the state and the other in
  // the cache, so an answer that reached only one of them fails.
  State next = AliveState(150);
  next.step = 4;
  http().Respond(HttpMethod::Post, "http://story.test/players/move",
                 FakeHttp::Answer(200, MoveAnswer(next, SomeEvent(12))));
  int calls = 0;
  Requests::Move([&] { ++calls; });
  Frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(DataManager::state().money, 150);
  EXPECT_EQ(DataManager::Cache().State().step, 4);
  EXPECT_FALSE(DataManager::aftermath());
  EXPECT_EQ(DataManager::currentEvent().id, 12);
}

// After a choice two versions of the character exist side by side: the shown one stays at 100
// money, while the server's 180 waits in newState() and is already in the cache.
TEST_F(RequestsTest, SelectAnswerKeepsTheShownStateAndFillsTheOutcome) {
  DataManager::state() = AliveState(100);
  SelectVariantData data;
  data.state = AliveState(180);
  // Removed items are left unset in the answer, and removed() must then be an empty list.
  data.aftermath = StoryAftermath{"out_1", "out_1_desc", std::nullopt, std::nullopt};
  data.addedItems = std::vector<Item>{Item{}};
  data.complitedQuests = std::vector<Quest>{Quest{}, Quest{}};
  data.shopUpdated = data.newCellmate = data.oldCellmateDead = true;
  http().Respond(HttpMethod::Post, "http://story.test/players/select_variant/2",
                 FakeHttp::Answer(200, SelectAnswer(data)));
  Requests::SelectVariant({}, "2", false);
  Frames(3);

  EXPECT_EQ(DataManager::state().money, 100);  // replaced only when the consequences close
  // The shown state is not wholly untouched: its event is set to -1. The old state compared below
  // carries that same change, since the two must serialise to equal text.
  EXPECT_EQ(DataManager::state().currentEvent, -1);
  EXPECT_EQ(WriteJson(DataManager::oldState()), WriteJson(DataManager::state()));
  EXPECT_EQ(DataManager::newState().money, 180);
  // Request bodies are written from the cache, so the next one posts the 180 even while the screen
  // still shows 100.
  EXPECT_EQ(DataManager::Cache().State().money, 180);
  EXPECT_EQ(DataManager::added().size(), 1u);
  EXPECT_TRUE(DataManager::removed().empty());
  ASSERT_TRUE(DataManager::aftermath());
  EXPECT_EQ(DataManager::aftermath()->nameCode, "out_1");
  EXPECT_EQ(DataManager::completedQuests()->size(), 2u);
  EXPECT_TRUE(DataManager::shopUpdated() && DataManager::newCellmate() && DataManager::oldCellmateDead());
}

TEST_F(RequestsTest, CreatedPlayerHasTheTextNullAsStatus) {
  http().Respond(HttpMethod::Get, "http://api.test/players/createstate?crimeCategory=middle",
                 FakeHttp::Answer(200, StateAnswer(AliveState())));
  Requests::CreatePlayer({});
  Frames(3);
  // This is the four-letter string, not an empty optional; code that tests whether status is set
  // finds it set for a new player.
  EXPECT_EQ(DataManager::state().status, "null");
  EXPECT_EQ(DataManager::Cache().State().status, "null");
}

TEST_F(RequestsTest, PromotionalPresetOnlyOnceOnlyInRussianOnlyWithTheRemoteFlag) {
  struct Case {
    std::string language;
    bool flag;
    bool preferenceSet;
    bool applied;
  };
  // The first row meets all three conditions, and each of the others breaks exactly one of them,
  // so a failing row names the condition that is not honoured.
  const std::vector<Case> cases = {
      {"ru", true, false, true}, {"ru", true, true, false}, {"en", true, false, false}, {"ru", false, false, false}};
  http().Respond(HttpMethod::Post, "http://api.test/players/resetstate?crimeCategory=lite",
                 FakeHttp::Answer(200, StateAnswer(AliveState())));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + (c.flag ? " flag" : " no flag") + (c.preferenceSet ? " given before" : ""));
    // An applied preset stores its mark in the preferences. Without this wipe the mark from the
    // first row would block the preset in later rows for the wrong reason.
    services.prefs().DeleteAll();
    LocalizationManager::Language(c.language);
    if (c.preferenceSet) services.prefs().SetInt("ZARB0LT", 1);
    RemoteConfig::CustomName() = c.flag;
    Requests::ResetPlayer("lite", {});
    Frames(3);
    // Comparing the equality with the expected flag also checks the negative rows, where the name
    // must not appear. One name is read from the state and the other from the cache, so both must
    // have received the preset.
    EXPECT_EQ(DataManager::state().firstNameCode == "Тарвин", c.applied);
    EXPECT_EQ(DataManager::Cache().State().nickName == "Ровень", c.applied);
    // A reset that does not apply the preset must not leave the mark either; otherwise a player
    // who later met the conditions would be passed over.
    EXPECT_EQ(services.prefs().HasKey("ZARB0LT"), c.applied || c.preferenceSet);
  }
  // The flag is static and outlives the test. The last row already leaves it false; this keeps it
  // so if rows are added or reordered.
  RemoteConfig::CustomName() = false;
}

TEST_F(RequestsTest, ServerErrorsAreRepeatedAboutOnceASecondUntilSuccess) {
  DataManager::state() = AliveState();
  const std::string url = "http://story.test/players/move";
  http().Respond(HttpMethod::Post, url, FakeHttp::Answer(503, "busy"));
  http().Respond(HttpMethod::Post, url, FakeHttp::Answer(500, "broken"));
  http().Respond(HttpMethod::Post, url, FakeHttp::Answer(200, MoveAnswer(AliveState(), SomeEvent())));
  int calls = 0;
  Requests::Move([&] { ++calls; });
  // Attempts fall at about 0, 1 and 2 seconds. At 1.5 seconds two have gone out and both failed;
  // at 2.5 the third has been sent and answered.
  RunFor(1.5);
  EXPECT_EQ(http().Sent().size(), 2u);
  EXPECT_EQ(calls, 0);
  RunFor(1.0);
  EXPECT_EQ(http().Sent().size(), 3u);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "busy"));
  EXPECT_TRUE(log->Contains(LogLevel::Error, "broken"));
  EXPECT_FALSE(popUp->activeSelf());  // server errors are not a lost connection
}

TEST_F(RequestsTest, BadRequestEndsTheCharacterWithoutTheCallback) {
  DataManager::state() = AliveState();
  http().Respond(HttpMethod::Post, "http://story.test/players/move", FakeHttp::Answer(400, "unplayable"));
  int calls = 0;
  Requests::Move([&] { ++calls; });
  // Three seconds is long enough for the repeats a 5xx answer would get, so a count of one request
  // shows that a 400 is final.
  RunFor(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(http().Sent().size(), 1u);
  EXPECT_EQ(DataManager::state().status, "dead");
  EXPECT_EQ(menuLoads, 1);
}

// The state is never set here, so there is no character to mark dead and no reason to load the
// menu; the refusal ends up in the log alone.
TEST_F(RequestsTest, BadRequestBeforeAnyGameIsLoggedAndChangesNothing) {
  http().Respond(HttpMethod::Get, "http://api.test/locales/ru/updated", FakeHttp::Answer(400));
  Requests::CheckLocalization("ru", {});
  RunFor(1);
  EXPECT_FALSE(DataManager::state().status);
  EXPECT_EQ(menuLoads, 0);
  EXPECT_TRUE(log->Contains(LogLevel::Error, "before any game was loaded"));
}

TEST_F(RequestsTest, AnUnreadableSuccessIsLoggedAndRepeatedWithNothingApplied) {
  DataManager::state() = AliveState(100);
  const std::string url = "http://story.test/players/move";
  // Two ways to be unreadable: text that is not JSON, and valid JSON whose state and event are
  // null. Both count as failures despite status 200, and each is followed by a repeat.
  http().Respond(HttpMethod::Post, url, FakeHttp::Answer(200, "<html>gateway</html>"));
  http().Respond(HttpMethod::Post, url, FakeHttp::Answer(200, R"({"data":{"state":null,"event":null}})"));
  http().Respond(HttpMethod::Post, url, FakeHttp::Answer(200, MoveAnswer(AliveState(120), SomeEvent())));
  int calls = 0;
  Requests::Move([&] { ++calls; });
  // By 1.2 seconds both bad answers have arrived, at about 0 and 1 second. The good one comes at
  // about 2, inside the next 1.2.
  RunFor(1.2);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(DataManager::state().money, 100);
  RunFor(1.2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(DataManager::state().money, 120);
  // Exactly one error per bad answer, and none for the good one.
  EXPECT_EQ(log->Count(LogLevel::Error), 2u);
}

TEST_F(RequestsTest, PopUpShowsOnceWhileOfflineAndHidesOnTheFirstSuccess) {
  const std::string url = "http://api.test/quests?pageNum=0&size=50";
  http().Respond(HttpMethod::Get, url, FakeHttp::Offline());
  http().Respond(HttpMethod::Get, url, FakeHttp::Offline());
  http().Respond(HttpMethod::Get, url, FakeHttp::Answer(200, R"({"data":{"content":[]}})"));
  int shows = 0;
  bool wasActive = false;
  // Starts with one element so that the empty list at the end proves the callback ran; an empty
  // start would pass without any answer.
  std::vector<Quest> quests{Quest{}};
  Requests::GetAllQuests([&](const std::vector<Quest>& list) { quests = list; });
  // At 60 frames a second, 200 frames are about 3.3 seconds, enough for the two offline attempts
  // and the successful third one near second 2.
  for (int frame = 0; frame < 200; ++frame) {
    Frames(1);
    // Counts changes from hidden to shown, frame by frame. A pop-up that closed and reopened
    // between the two failures would count twice, which a check at the end alone would miss.
    if (popUp->activeSelf() && !wasActive) ++shows;
    wasActive = popUp->activeSelf();
  }
  EXPECT_EQ(shows, 1);
  EXPECT_FALSE(popUp->activeSelf());
  EXPECT_TRUE(InternetConnectionCheck::hasInternet());
  EXPECT_TRUE(quests.empty());
}

// With four items the fraction is the index over the count: 0/4, 1/4, 2/4, 3/4, so it never
// reaches 1. With a single item the per-item callback is skipped, but the final callback still
// gets its name.
TEST_F(RequestsTest, ItemEnumerationCallsPerItemOnlyFromTwoItems) {
  struct Case {
    std::string items;
    std::vector<float> fractions;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"[]", {}, {}},
      {R"([{"nameCode":"spoon"}])", {}, {"spoon"}},
      {R"([{"nameCode":"a"},{"nameCode":"b"},{"nameCode":"c"},{"nameCode":"d"}])",
       {0, 0.25f, 0.5f, 0.75f},
       {"a", "b", "c", "d"}},
  };
  GameObject* caller = GameObject::Create("ItemsManager");
  // ForEachItem is a coroutine and makes progress only when a component runs it, so the test needs
  // a host on a game object.
  auto* host = caller->AddComponent<Component>();
  std::string items;
  // The handler holds items by reference, so assigning it in the loop changes the next answer
  // without installing a new handler.
  http().SetHandler([&](const HttpRequest&) { return FakeHttp::Answer(200, R"({"data":)" + items + "}"); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    items = c.items;
    std::vector<float> fractions;
    // The optional tells "finished with no names" from "never finished"; the row with no items
    // depends on that difference.
    std::optional<std::vector<std::string>> names;
    host->StartCoroutine(Requests::ForEachItem([&](const Item&, float done) { fractions.push_back(done); },
                                               [&](const std::vector<std::string>& finished) { names = finished; }));
    Frames(5);
    EXPECT_EQ(fractions, c.fractions);
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, c.names);
  }
}

TEST_F(RequestsTest, PicturesAreWrittenOnlyFromSuccessfulDownloads) {
  const std::string path = "/memory/persistent/spoon_small.png";
  // An older picture is put in place so that the failed download can be seen to leave it alone
  // instead of overwriting it with the error text.
  services.files().WriteAllText(path, "old picture");
  HttpResponse answer = FakeHttp::Answer(404, "not found");
  // The answer is captured by reference; replacing it below turns the same handler from a 404 into
  // a success.
  http().SetHandler([&](const HttpRequest& request) {
    EXPECT_EQ(request.url, "http://api.test/content/uploads/game-images/spoon_small.png");
    return answer;
  });
  std::optional<bool> written;
  Requests::GetImage("spoon_small", path, [&](bool ok) { written = ok; });
  Frames(2);
  EXPECT_EQ(written, false);
  EXPECT_EQ(services.files().ReadAllText(path), "old picture");
  // Picture downloads pass a timeout of 0, unlike the 15 seconds of the requests in the table
  // test.
  EXPECT_EQ(LastSent().timeout, std::chrono::milliseconds(0));

  // The length is given because the data has a zero byte after "PNG": built from the bare literal,
  // the string would stop at 4 bytes instead of 10. Reading 10 bytes back shows the file was
  // written as binary.
  answer = FakeHttp::Answer(200, std::string("\x89PNG\0bytes", 10));
  Requests::GetImage("spoon_small", path, [&](bool ok) { written = ok; });
  Frames(2);
  EXPECT_EQ(written, true);
  EXPECT_EQ(services.files().ReadAllBytes(path)->size(), 10u);
}

TEST_F(RequestsTest, TestUrlSwitchesBothServersToTheConfiguredPair) {
  // The host must be configured before SetTestUrl is called; the ports 5000 and 5001 are appended
  // to it for the two servers.
  services.settings().Set("server.test_host", "http://10.0.0.5");
  Requests::SetTestUrl();
  EXPECT_EQ(Requests::apiURL(), "http://10.0.0.5:5000");
  EXPECT_EQ(Requests::smURL(), "http://10.0.0.5:5001");
}

TEST_F(RequestsTest, ASecondClientRemovesItselfAndTheFirstStays) {
  Requests* first = Requests::Ins();
  GameObject* copy = GameObject::Create("Requests (copy)");
  copy->AddComponent<Requests>();
  // The copy's removal is checked after a frame has run; the instance from before must still be
  // the one returned.
  Frames(1);
  EXPECT_EQ(Requests::Ins(), first);
  EXPECT_EQ(GameObject::Find("Requests (copy)"), nullptr);
}

}  // namespace

namespace {

// The key of the player's row: taken from the answer that made the row, sent with every later request
// to the game server, kept owner-only and out of the log; answers without one keep it.
TEST_F(RequestsTest, TheRowsKeyGoesBackWithEveryRequestAndStaysOutOfTheLog) {
  const std::string key(64, 'k');
  HttpResponse created = FakeHttp::Answer(200, StateAnswer(AliveState()));
  // The name is in lower case here while requests send X-Player-Key: header names ignore case in
  // HTTP, so the lookup in the answer must too.
  created.headers.emplace_back("x-player-key", key);
  http().Respond(HttpMethod::Get, "http://api.test/players/createstate?crimeCategory=middle", created);
  http().Respond(HttpMethod::Post, "http://story.test/players/move",
                 FakeHttp::Answer(200, MoveAnswer(AliveState(), SomeEvent())));
  Requests::Move({});
  EXPECT_EQ(std::count_if(LastSent().headers.begin(), LastSent().headers.end(),
                          [](const auto& header) { return header.first == "X-Player-Key"; }),
            0)
      << "no key before the server gives one";
  // Answered before the next is asked: an answer to a state another answer replaced is not applied.
  Frames(3);
  Requests::CreatePlayer({});
  Frames(3);
  EXPECT_EQ(services.files().ReadAllText("/memory/persistent/" + std::string(PlayerKey::kFile)), key);

  for (const auto& call : std::vector<std::function<void()>>{
           [] { Requests::Move({}); }, [] { Requests::SelectVariant({}, "5", true); },
           [] { Requests::ResetPlayer("lite", {}); }, [] { Requests::BuyItem({}, "9"); }}) {
    call();
    SCOPED_TRACE(LastSent().url);
    // The key is expected as the last header, after the usual ones, whether the request is a POST
    // with a body or a plain GET.
    EXPECT_EQ(LastSent().headers.back(), (std::pair<std::string, std::string>{"X-Player-Key", key}));
  }
  // Lets the answers to these calls arrive. They carry no key header, and that must not erase the
  // key held.
  Frames(3);
  EXPECT_EQ(PlayerKey::Current(), key) << "an answer without a key keeps the one held";
  EXPECT_EQ(Log::Redact("key " + key).find(key), std::string::npos);
}

}  // namespace

namespace {

// The key is read from its file once and then kept: a key from an earlier run goes out with the first
// request, a newer one from an answer with the next, a key the disk refused is not sent in place of the
// one the file holds, and another data folder has a key of its own.
TEST_F(RequestsTest, TheKeyHeldIsTheOneItsFileHolds) {
  const std::string keyFile = "/memory/persistent/" + std::string(PlayerKey::kFile);
  auto answerWithKey = [](const std::string& key) {
    HttpResponse answer = FakeHttp::Answer(200, MoveAnswer(AliveState(), SomeEvent()));
    answer.headers.emplace_back("X-Player-Key", key);
    return answer;
  };
  // Reads the key by sending a real Move, so every use also leaves a request whose answer the
  // following frames deliver, along with any key in it.
  auto keySent = [&]() -> std::string {
    Requests::Move({});
    for (const auto& [name, value] : LastSent().headers) {
      if (name == "X-Player-Key") return value;
    }
    return "none";
  };
  // Must come before the first request: the file is read once, and a key written later would not
  // be noticed.
  ASSERT_TRUE(services.files().WriteSecretText(keyFile, std::string(40, 'a')));
  http().Respond(HttpMethod::Post, "http://story.test/players/move", answerWithKey(std::string(40, 'b')));
  EXPECT_EQ(keySent(), std::string(40, 'a')) << "the key of an earlier run";
  Frames(3);
  EXPECT_EQ(keySent(), std::string(40, 'b')) << "the key the answer gave";
  // The disk is full while the new key is due to be stored and has room again before the next
  // request. The header and the file must then both still show the "b" key, so memory and disk
  // have not drifted apart.
  services.files().SetDiskFull(true);
  http().Respond(HttpMethod::Post, "http://story.test/players/move", answerWithKey(std::string(40, 'c')));
  Frames(3);
  services.files().SetDiskFull(false);
  EXPECT_EQ(keySent(), std::string(40, 'b')) << "the disk did not keep the newer one";
  EXPECT_EQ(services.files().ReadAllText(keyFile), std::string(40, 'b'));
  // Delivers the last Move's answer before the files are swapped; arriving later, its key could be
  // stored in the new folder and spoil the check for "none".
  Frames(3);
  Services::InstallFiles(std::make_shared<MemoryFiles>());
  EXPECT_EQ(keySent(), "none") << "another data folder";
}

}  // namespace

// Late answers under server faults: a request retried after a 503 answers after the game went on. It must
// not replace what a newer request of its kind, or any later answer, made of the character.
TEST_F(RequestsTest, ALateAnswerNeverReplacesTheCharacterInPlay) {
  const std::string reset = "http://api.test/players/resetstate?crimeCategory=lite";
  struct Case {
    const char* name;
    bool resetTwice;  // a second reset supersedes the first; otherwise a move is what went on
  };
  for (const Case& c : {Case{"a newer reset of the same kind", true}, Case{"a later answer of another kind", false}}) {
    SCOPED_TRACE(c.name);
    // Both state and cache are put back to 50, so the 3 left by the previous case cannot pass for
    // this case's result.
    DataManager::state() = AliveState(50);
    DataManager::Cache().State(DataManager::state());
    std::map<std::string, int> asked;
    http().SetHandler([&](const HttpRequest& request) {
      const int n = ++asked[request.url];
      if (request.url == reset) {
        // The first reset meets a fault and answers only on its retry, after everything else.
        if (n == 1) return FakeHttp::Answer(503, "busy");
        // Counts requests to the reset URL. With two resets, number 2 is the second reset and gets
        // 2, and a repeat would be number 3 and get 1. With one reset, number 2 would itself be
        // the repeat, so it gets 1.
        return FakeHttp::Answer(200, StateAnswer(AliveState(n == 2 && c.resetTwice ? 2 : 1)));
      }
      State moved = AliveState(3);
      moved.step = 4;
      return FakeHttp::Answer(200, MoveAnswer(moved, SomeEvent()));
    });
    std::vector<std::string> calls;
    Requests::ResetPlayer("lite", [&] { calls.push_back("first reset"); });
    // Two frames bring the 503 back but end well before the pause of about a second, so the first
    // reset is waiting to repeat when the game goes on.
    Frames(2);
    if (c.resetTwice) {
      Requests::ResetPlayer("lite", [&] { calls.push_back("second reset"); });
      Frames(2);
    }
    Requests::Move([&] { calls.push_back("move"); });
    Frames(2);
    // Runs past the pause, giving the outdated reset every chance to be sent again.
    RunFor(3);
    EXPECT_EQ(DataManager::state().money, 3) << "the late reset replaced the character";
    EXPECT_EQ(DataManager::Cache().State().money, 3);
    EXPECT_EQ(calls,
              c.resetTwice ? (std::vector<std::string>{"second reset", "move"}) : (std::vector<std::string>{"move"}));
    // Outdated while it waited to repeat: it is not sent again (had it been on its way, its answer would
    // have been dropped).
    EXPECT_TRUE(log->Contains(LogLevel::Warning, "Stopped repeating ResetPlayer"));
    // Only the calls made by the test itself reached the server; a repeat would make it 3 or 2.
    EXPECT_EQ(asked[reset], c.resetTwice ? 2 : 1);
    // The second case must produce its own warning; the one from the first would otherwise satisfy
    // the check.
    log->Clear();
  }

  // Two on their way at once: the older answer, though it comes first, is dropped.
  int n = 0;
  // Numbers the answers 10, 20 in turn, so money 20 at the end shows that the second one was
  // applied.
  http().SetHandler([&](const HttpRequest&) { return FakeHttp::Answer(200, StateAnswer(AliveState(++n * 10))); });
  std::vector<int> answered;
  Requests::ResetPlayer("lite", [&] { answered.push_back(1); });
  // A request counts as in flight as soon as it is called, before any frame, and stops counting
  // once it is answered or dropped.
  EXPECT_TRUE(Requests::InFlight("ResetPlayer"));
  Requests::ResetPlayer("lite", [&] { answered.push_back(2); });
  Frames(3);
  EXPECT_EQ(answered, std::vector<int>{2});
  EXPECT_EQ(DataManager::state().money, 20);
  EXPECT_FALSE(Requests::InFlight("ResetPlayer"));
  // The dropped answer was a success with status 200: what decides is the order of sending, not
  // the status or the order of arrival.
  EXPECT_TRUE(log->Contains(LogLevel::Warning, "Dropped the answer to ResetPlayer (200): a newer one was sent"));
}
