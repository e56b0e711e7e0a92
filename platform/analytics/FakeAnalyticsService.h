// An analytics service for tests: every call is kept, initialisation answers as set, and a set failure
// makes each event call throw.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/analytics/IAnalyticsService.h"

class FakeAnalyticsService : public IAnalyticsService {
 public:
  struct Call {
    std::string name;
    AnalyticsParameters parameters;
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> events;
  std::vector<std::string> steps;  // "initialize <key>", "collection on", "logging on", "activate", "start"
  bool initializes = true;         // what Initialize reports
  bool initialized = false;
  std::optional<std::string> failure;  // LogEvent throws this message

  void Initialize(std::string_view key, std::function<void(bool)> done) override {
    steps.push_back("initialize " + std::string(key));
    initialized = initializes;
    if (done) done(initialized);
  }
  bool IsInitialized() const override { return initialized; }
  void SetCollectionEnabled(bool on) override { steps.push_back(on ? "collection on" : "collection off"); }
  void SetLogging(bool on) override { steps.push_back(on ? "logging on" : "logging off"); }
  void ActivateApp() override { steps.push_back("activate"); }
  void Start() override { steps.push_back("start"); }
  void LogEvent(std::string_view name, const AnalyticsParameters& parameters) override {
    if (failure) throw std::runtime_error(*failure);
    events.push_back({std::string(name), parameters});
  }
};
