// Preferences kept in memory for the life of the object: the test double of the persistent store.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <variant>

#include "platform/services/IPrefs.h"

class MemoryPrefs : public IPrefs {
 public:
  int GetInt(std::string_view key, int defaultValue = 0) const override;
  void SetInt(std::string_view key, int value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
};
