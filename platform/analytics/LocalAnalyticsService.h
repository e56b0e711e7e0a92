// An analytics service of this machine, which has none of the real ones: what the service would send is
// written to its journal in the data folder, and handed to the collector client when one is set up
// (the setting "analytics.collector_url"). Initialisation always succeeds.
#pragma once

#include <memory>
#include <string>

#include "platform/analytics/AnalyticsJournal.h"
#include "platform/analytics/IAnalyticsService.h"

class AnalyticsCollector;

class LocalAnalyticsService : public IAnalyticsService {
 public:
  // The preference holding the installation's random name, sent with every event.
  static constexpr const char* INSTALLATION_KEY = "analyticsInstallation";

  LocalAnalyticsService(AnalyticsServiceId id, std::shared_ptr<AnalyticsCollector> collector);

  void Initialize(std::string_view key, std::function<void(bool)> done) override;
  bool IsInitialized() const override { return initialized_; }
  void SetCollectionEnabled(bool on) override { collecting_ = on; }
  void SetLogging(bool on) override { logging_ = on; }
  void ActivateApp() override;
  void Start() override {}
  void LogEvent(std::string_view name, const AnalyticsParameters& parameters) override;
  void Flush() override;
  void FlushDue() override;

  // One event as a JSON object: {"installation", "service", "event", "params": {...}, "time": ms since 1970}.
  static std::string EventLine(std::string_view installation, std::string_view service, std::string_view name,
                               const AnalyticsParameters& parameters);

 private:
  AnalyticsServiceId id_;
  std::shared_ptr<AnalyticsCollector> collector_;
  std::unique_ptr<AnalyticsJournal> journal_;
  std::string linePrefix_;  // the installation and the service, as every line opens
  bool initialized_ = false;
  bool collecting_ = true;
  bool logging_ = false;
};
