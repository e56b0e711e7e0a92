// Fixture texts for the story tests: full records as the server sends them, and a canonical
// compact form to compare written JSON against byte for byte.
#pragma once

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

// The text of a file in tests/story/fixtures.
inline std::string LoadFixture(std::string_view name) {
  std::ifstream file(std::string(MORVANE_STORY_FIXTURES) + "/" + std::string(name), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The same JSON without whitespace, keys kept in their order: what our writer should produce for it.
inline std::string Compact(std::string_view json) { return nlohmann::ordered_json::parse(json).dump(); }
