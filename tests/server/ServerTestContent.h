// A private copy of the project's content for a test, with the rule fixture events added (and their
// text keys in both packs), so that rules are tested on exact numbers while the real story is loaded
// and checked alongside.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

class ServerTestContent {
 public:
  // edit may change the parsed story files (by name, e.g. "locations.json") before they are written.
  explicit ServerTestContent(const std::function<void(const std::string& file, nlohmann::json& value)>& edit = {});
  ~ServerTestContent();
  ServerTestContent(const ServerTestContent&) = delete;
  ServerTestContent& operator=(const ServerTestContent&) = delete;

  // The folder that holds story/ and game-images/.
  std::string Root() const { return root_.string(); }
  std::string StoryDir() const { return (root_ / "story").string(); }

 private:
  std::filesystem::path root_;
};
