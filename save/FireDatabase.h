// Save nodes in the cloud's realtime database, over its REST protocol: the node N is the address
// "{database address}/N.json"; a write PUTs the node's JSON, a read GETs it (the body "null" when the node
// is empty). The signed-in user's ID token goes with every request, renewed before it expires and once more
// when the database refuses it. Answers arrive on the main thread.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "save/CloudAuth.h"
#include "save/IDatabase.h"

// The database handle: where the database is and whose sign-in its requests carry.
struct CloudDatabase {
  std::string url;  // without a trailing slash
  std::shared_ptr<ICloudAuth> auth;
};

class FireDatabase final : public IDatabase {
 public:
  static constexpr std::chrono::seconds kRequestTimeout{15};

  // Takes the default handle: the address from the setting "cloud.database_url" and the default sign-in.
  // Without the setting there is no handle, and every operation fails or reads nothing.
  FireDatabase();
  explicit FireDatabase(std::optional<CloudDatabase> handle) : fb(std::move(handle)) {}

  Task<> PostDataRaw(const std::string& endnode, const std::string& data) override;
  Task<std::optional<std::string>> GetRawData(const std::string& endNode) override;
  Task<bool> HasData(const std::string& endNode) override;

  std::optional<CloudDatabase> fb;

  // Whether a node path names one node: no empty or dot segments. "Saves/" before anyone has signed in
  // would be the parent of every player's save.
  static bool IsNode(std::string_view node);

 protected:
  Task<> PostJson(const std::string& endnode, const std::string& json) override;
  Task<std::optional<std::string>> GetJson(const std::string& endNode) override;

 private:
  // The node's address (the ID token is added as each request goes), or null for a node path that is not one.
  std::optional<std::string> NodeUrl(const std::string& node) const;
  // GETs the node: null when it holds nothing.
  Task<std::optional<std::string>> Read(const std::string& node);
};
