// A fresh localization world for each test: memory services with a built-in and a downloaded pack,
// and the game server's two pack answers scripted instead of sent.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/services/FakeAppInfo.h"
#include "platform/services/MemoryFiles.h"
#include "platform/services/MemoryPrefs.h"
#include "platform/services/MemoryResources.h"
#include "platform/services/Services.h"
#include "platform/services/Ticks.h"
#include "startup/LocalizationManager.h"

class ScriptedPackServer {
 public:
  struct Call {
    std::string lang;
    LocalizationManager::TextCallback callback;
  };
  std::vector<Call> checks;
  std::vector<Call> pulls;

  ScriptedPackServer() { Install(); }
  ScriptedPackServer(const ScriptedPackServer&) = delete;
  ScriptedPackServer& operator=(const ScriptedPackServer&) = delete;

  // Points the manager's two server calls at this script (again after a LocalizationManager::Reset).
  void Install() {
    LocalizationManager::checkLocalization() = [this](const std::string& lang, LocalizationManager::TextCallback cb) {
      checks.push_back({lang, std::move(cb)});
    };
    LocalizationManager::pullLocalization() = [this](const std::string& lang, LocalizationManager::TextCallback cb) {
      pulls.push_back({lang, std::move(cb)});
    };
  }

  // Answers the oldest open check with the pack's change time.
  void AnswerCheck(const std::string& dateTime) {
    ASSERT_FALSE(checks.empty());
    Call call = std::move(checks.front());
    checks.erase(checks.begin());
    call.callback(R"({"message": ")" + dateTime + R"("})");
  }
  void AnswerCheckRaw(const std::string& body) {
    ASSERT_FALSE(checks.empty());
    Call call = std::move(checks.front());
    checks.erase(checks.begin());
    call.callback(body);
  }
  void AnswerPull(const std::string& pack) {
    ASSERT_FALSE(pulls.empty());
    Call call = std::move(pulls.front());
    pulls.erase(pulls.begin());
    call.callback(pack);
  }
};

class LocalizationTest : public ::testing::Test {
 protected:
  ::Run run{1};
  ScopedServices services;
  ScopedLogCapture log;

  LocalizationTest() {
    services.app().language = SystemLanguage::English;
    services.app().culture = "en-US";
  }

  void BuiltIn(const std::string& lang, const std::string& json) {
    services.resources().AddText("Localizations/" + lang, json);
  }
  void Downloaded(const std::string& lang, const std::string& json) {
    services.files().WriteAllText(LocalizationManager::PackPath(lang), json);
  }
  static std::int64_t Ticks(const std::string& dateTime) {
    return LocalizationManager::ParseDateTime(dateTime).value_or(-1);
  }
};
