/*
 * Clears the save manager's static state around each test and swaps its links for lambdas that
 * record calls in the fixture's members. The HTTP handler stores PUT bodies in `nodes` and answers
 * other requests from it, so a test can seed a node, call Load, and inspect scenes or Writes.
 * UseCloud or UseLocal picks the backend after construction.
 */
#include "tests/save/SaveFixture.h"

#include <thread>

#include "meta/AchievementsManager.h"

void TestCloudAuth::SignInWithServerAuthCode(std::string code, std::function<void(const SignInOutcome&)> done) {
  {
    // Held for this block only: `done` may call CurrentUser, which takes the same mutex, and the
    // join below would then deadlock.
    const std::lock_guard lock(mutex);
    codes.push_back(code);
    if (signsIn) user = signsIn;
  }
  // The callback runs on another thread, but the join means it has finished when the sign-in
  // returns.
  std::thread([done = std::move(done), outcome = outcome] { done(outcome); }).join();
}

SaveFixture::SaveFixture() {
  SaveManager::data().reset();
  // The years go on to the achievements as the linked game has it; the rest is watched here.
  SaveManager::Links& links = SaveManager::links();
  links.createPlayer = [this](std::function<void()> done) {
    ++playersCreated;
    done();
  };
  links.sendEvent = [this](const std::string& name) { events.push_back(name); };
  links.localize = [](const std::string& key) { return "<" + key + ">"; };
  links.restoreLetters = [this](const List<LetterData>& letters) { restoredLetters = letters; };
  links.reportScore = [this](std::int64_t score) { scores.push_back(score); };
  AchievementsManager::years() = 0;
  DatabaseHandler::userId() = "u1";
  DatabaseHandler::Database(nullptr);

  services.http().SetHandler([this](const HttpRequest& request) -> HttpResponse {
    if (cloudDown) return FakeHttp::Offline();
    std::string path = request.url.substr(std::string(kDatabaseUrl).size() + 1);
    path = path.substr(0, path.find('?'));
    if (path.size() < 5 || path.substr(path.size() - 5) != ".json") return FakeHttp::Answer(404);
    path.resize(path.size() - 5);
    if (request.method == HttpMethod::Put) {
      nodes[path] = request.body;
      return FakeHttp::Answer(200, request.body);
    }
    const auto found = nodes.find(path);
    // An absent node is a successful answer holding JSON null, not an error.
    return FakeHttp::Answer(200, found == nodes.end() ? "null" : found->second);
  });
}

SaveFixture::~SaveFixture() {
  SaveManager::data().reset();
  DatabaseHandler::Database(nullptr);
  DatabaseHandler::userId() = "";
  CloudAuth::Install(nullptr);
}

void SaveFixture::UseCloud() {
  DatabaseHandler::Database(std::make_shared<FireDatabase>(CloudDatabase{kDatabaseUrl, auth}));
}

void SaveFixture::Load() {
  SaveManager::LoadAllData([this](int scene) { scenes.push_back(scene); });
  Frames(3);
}

std::vector<HttpRequest> SaveFixture::Writes() const {
  std::vector<HttpRequest> writes;
  for (const auto& request : services.http().Sent()) {
    if (request.method == HttpMethod::Put) writes.push_back(request);
  }
  return writes;
}

// `history` and `endPending` keep their defaults.
SaveData SampleSave(std::int32_t id, std::int64_t timestamp, const char* status, std::int32_t money) {
  SaveData save;
  State state;
  state.id = "p-" + std::to_string(id);
  state.money = money;
  state.karma = 12;
  state.status = status;
  state.firstNameCode = "Игорь";
  state.termCounter = 7;
  save.state = state;
  Event event;
  event.id = 4411;
  event.nameCode = "event_yard";
  save.currEvent = event;
  save.years = 3;
  save.letterData = std::vector<LetterData>{{"letter_first"}, {"letter_second"}};
  save.startMoney = 50;
  save.startKarma = 5;
  save.endlessRecord = 9;
  save.timestamp = timestamp;
  save.id = id;
  return save;
}
