/*
 * Builds a throwaway content folder under the system's temporary directory and deletes it with the
 * object, which must therefore outlive whatever reads the folder. The constructor copies the real
 * content, adds the fixture events with their texts, and only then offers the story's JSON files
 * to edit, so an edit sees the fixture too.
 */
#include "tests/server/ServerTestContent.h"

#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A file that cannot be opened reads as empty text, which makes parse throw.
json ReadJsonFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

void WriteJsonFile(const fs::path& path, const json& value) { std::ofstream(path) << value.dump(2); }

}  // namespace

ServerTestContent::ServerTestContent(const std::function<void(const std::string&, json&)>& edit) {
  std::random_device device;
  // The random number gives each object its own folder, so tests can run side by side.
  root_ = fs::temp_directory_path() / ("morvane-server-test-" + std::to_string(device()));
  fs::create_directories(root_);
  const fs::path source = MORVANE_CONTENT_DIR;
  fs::copy(source / "story", root_ / "story", fs::copy_options::recursive);
  fs::copy(source / "game-images", root_ / "game-images", fs::copy_options::recursive);

  const json fixture = ReadJsonFile(fs::path(MORVANE_SERVER_FIXTURES) / "rule_events.json");
  WriteJsonFile(root_ / "story" / "events" / "zz_rule_fixture.json", fixture);
  for (const char* lang : {"ru", "en"}) {
    const fs::path packPath = root_ / "story" / "i18n" / (std::string(lang) + ".json");
    json pack = ReadJsonFile(packPath);
    for (const auto& event : fixture) {
      pack["event_" + std::to_string(event["id"].get<int>())] = "fixture";
      for (const auto& variant : event["variants"]) {
        const std::string id = std::to_string(variant["id"].get<int>());
        pack["variant_" + id] = "fixture";
        // A variant with id 12 gets outcome_12_s, outcome_12_s_sum, outcome_12_f and
        // outcome_12_f_sum.
        for (const char* suffix : {"_s", "_s_sum", "_f", "_f_sum"}) pack["outcome_" + id + suffix] = "fixture";
      }
    }
    WriteJsonFile(packPath, pack);
  }
  if (edit) {
    for (const auto& entry : fs::recursive_directory_iterator(root_ / "story")) {
      if (entry.path().extension() != ".json") continue;
      json value = ReadJsonFile(entry.path());
      const std::string name = fs::relative(entry.path(), root_ / "story").string();
      // Kept for comparison, so a file that edit leaves alone is not rewritten.
      const json before = value;
      edit(name, value);
      if (value != before) WriteJsonFile(entry.path(), value);
    }
  }
}

ServerTestContent::~ServerTestContent() {
  // With an error code remove_all reports failure without throwing; an exception leaving a
  // destructor would end the process.
  std::error_code error;
  fs::remove_all(root_, error);
}
