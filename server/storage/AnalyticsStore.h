// The analytics events that clients' collectors deliver, kept for the content authors' report.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AnalyticsRecord {
  std::string installation;  // the client installation that sent it
  std::string service;       // "firebase", "appmetrica", ...
  std::string event;
  std::string params;     // a JSON object
  std::int64_t time = 0;  // ms since 1970, as the client saw it
};

// How often one installation sent one event to one service.
struct AnalyticsTally {
  std::string installation;
  std::string event;
  std::int64_t count = 0;
};

class AnalyticsStore {
 public:
  virtual ~AnalyticsStore() = default;
  // Keeps a batch in one transaction: all of it or none. Throws StorageError.
  virtual void AddAnalyticsEvents(const std::vector<AnalyticsRecord>& events) = 0;
  // Every (installation, event) of a service with its count. Throws StorageError.
  virtual std::vector<AnalyticsTally> TallyAnalyticsEvents(const std::string& service) = 0;
};
