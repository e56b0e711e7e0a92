// Preferences in the browser's local storage, which keeps them across reloads and writes each at once.
// Keys carry a prefix so the game's never meet the page's; a value is stored with its kind, "i" or "s".
#pragma once

#include <string>

#include "platform/services/IPrefs.h"

class WebPrefs final : public IPrefs {
 public:
  static constexpr const char* kPrefix = "morvane.";

  int GetInt(std::string_view key, int defaultValue = 0) const override;
  void SetInt(std::string_view key, int value) override;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
  void SetString(std::string_view key, std::string_view value) override;
  bool HasKey(std::string_view key) const override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
};
