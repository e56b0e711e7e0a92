/*
 * Runs each preference call to its end inside Run, which wraps the value in a finished task or a
 * std::exception's text in a faulted one.
 */
#include "save/FileDatabase.h"

#include <exception>

#include "platform/services/Services.h"

namespace {

// The preference store may fail underneath (a full disk); that faults the task, never throws on.
template <class T, class Body>
Task<T> Run(Body&& body) {
  try {
    return Task<T>::FromResult(body());
  } catch (const std::exception& e) {
    return Task<T>::FromError(e.what());
  }
}

}  // namespace

Task<> FileDatabase::PostDataRaw(const std::string& endnode, const std::string& data) {
  // Capturing by reference is sound because Run calls the body before it returns.
  return Run<std::monostate>([&] {
    Services::Prefs().SetString(endnode, data);
    return std::monostate{};
  });
}

Task<> FileDatabase::PostJson(const std::string& endnode, const std::string& json) {
  return PostDataRaw(endnode, json);
}

Task<std::optional<std::string>> FileDatabase::GetRawData(const std::string& endNode) {
  return Run<std::optional<std::string>>([&]() -> std::optional<std::string> {
    // The key test separates a missing node from a stored empty text, which comes back as an empty
    // string.
    if (!Services::Prefs().HasKey(endNode)) return std::nullopt;
    return Services::Prefs().GetString(endNode);
  });
}

Task<std::optional<std::string>> FileDatabase::GetJson(const std::string& endNode) {
  return Run<std::optional<std::string>>([&]() -> std::optional<std::string> {
    std::string json = Services::Prefs().GetString(endNode);
    // Unlike in GetRawData, a stored empty text reads as null here.
    if (json.empty()) return std::nullopt;
    return json;
  });
}

Task<bool> FileDatabase::HasData(const std::string& endNode) {
  return Run<bool>([&] { return Services::Prefs().HasKey(endNode); });
}
