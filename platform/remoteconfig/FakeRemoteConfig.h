// The remote values' test double: the test sets the remote values and whether a fetch succeeds; a fetch
// answers at once, or is held until the test releases it. What the game set is kept for the test to read.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/remoteconfig/IRemoteConfig.h"

class FakeRemoteConfig final : public IRemoteConfig {
 public:
  std::map<std::string, std::string> remote;  // what a successful fetch activates
  bool fetchSucceeds = true;
  bool holdFetches = false;  // fetches wait for Release()

  RemoteConfigSettings settings;
  std::map<std::string, std::string> defaults;
  std::map<std::string, std::string> active;
  int fetches = 0;

  void SetConfigSettings(const RemoteConfigSettings& s, Done done) override {
    settings = s;
    if (done) done();
  }
  void SetDefaults(std::map<std::string, std::string> d, Done done) override {
    defaults = std::move(d);
    if (done) done();
  }
  void FetchAndActivate(Fetched done) override {
    ++fetches;
    if (holdFetches) {
      held_.push_back(std::move(done));
      return;
    }
    Answer(done);
  }
  // Answers every held fetch.
  void Release() {
    auto held = std::move(held_);
    held_.clear();
    for (auto& done : held) Answer(done);
  }
  ConfigValue GetValue(std::string_view key) const override {
    if (const auto found = active.find(std::string(key)); found != active.end()) {
      return {found->second, ConfigValue::Source::Remote};
    }
    if (const auto found = defaults.find(std::string(key)); found != defaults.end()) {
      return {found->second, ConfigValue::Source::Default};
    }
    return {};
  }

 private:
  void Answer(const Fetched& done) {
    if (fetchSucceeds) active = remote;
    if (done) done(fetchSucceeds);
  }
  std::vector<Fetched> held_;
};
