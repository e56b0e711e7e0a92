// A fresh save manager for each test: memory services, the engine on a virtual clock, the loading links
// recorded instead of reaching the game server, and a cloud database that is a map behind the fake HTTP
// client speaking the database's REST subset.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ostrel/MainThreadInvoker.h"
#include "platform/engine/GameObject.h"
#include "platform/http/FakeHttp.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryPrefs.h"
#include "save/CloudAuth.h"
#include "save/DatabaseHandler.h"
#include "save/FileDatabase.h"
#include "save/FireDatabase.h"
#include "save/SaveManager.h"
#include "save/SaveText.h"
#include "story/records/Json.h"
#include "story/state/DataManager.h"
#include "tests/support/EngineFixture.h"

inline constexpr const char* kDatabaseUrl = "https://db.test";

// The sign-in service with a user to hand out; a sign-in ends on a worker thread, as the cloud SDK's do.
class TestCloudAuth : public ICloudAuth {
 public:
  std::optional<CloudUser> CurrentUser() const override {
    const std::lock_guard lock(mutex);
    return user;
  }
  void SignInWithServerAuthCode(std::string code, std::function<void(const SignInOutcome&)> done) override;

  mutable std::mutex mutex;
  std::optional<CloudUser> user;
  // What the next sign-in does: the user it signs in (none: nobody) and how it ends.
  std::optional<CloudUser> signsIn;
  SignInOutcome outcome{SignInOutcome::Status::Completed, {}, {}};
  std::vector<std::string> codes;
};

class SaveFixture : public EngineFixture {
 protected:
  ScopedServices services;
  std::shared_ptr<TestCloudAuth> auth = std::make_shared<TestCloudAuth>();

  // What the game around the save manager saw.
  int playersCreated = 0;
  std::vector<std::string> events;
  std::vector<std::int64_t> scores;
  std::optional<List<LetterData>> restoredLetters;
  std::vector<int> scenes;

  // The cloud nodes by path ("Saves/u1"), as JSON text.
  std::map<std::string, std::string> nodes;
  bool cloudDown = false;

  SaveFixture();
  ~SaveFixture() override;

  void UseCloud();
  void UseLocal() { DatabaseHandler::Database(std::make_shared<FileDatabase>()); }
  // Starts LoadAllData and lets the frame loop deliver the answers.
  void Load();
  void StartMainThreadInvoker() { GameObject::Create("Invoker")->AddComponent<MainThreadInvoker>(); }

  std::vector<HttpRequest> Writes() const;
  static std::string SaveTextOf(const SaveData& save) { return *SaveText::Encode(save); }
};

// A saved game in the middle of a sentence, or finished when `status` says so.
SaveData SampleSave(std::int32_t id, std::int64_t timestamp, const char* status = "alive", std::int32_t money = 100);
