// Save nodes in the device's preferences: the node path is the preference key and the save text its
// value as it is (no wrapper). Used when the game service refuses sign-in; every task is complete
// when the call returns.
#pragma once

#include "save/IDatabase.h"

class FileDatabase final : public IDatabase {
 public:
  Task<> PostDataRaw(const std::string& endnode, const std::string& data) override;
  Task<std::optional<std::string>> GetRawData(const std::string& endNode) override;
  Task<bool> HasData(const std::string& endNode) override;

 protected:
  Task<> PostJson(const std::string& endnode, const std::string& json) override;
  Task<std::optional<std::string>> GetJson(const std::string& endNode) override;
};
