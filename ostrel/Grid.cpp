/*
 * Writes a grid's record as JSON text and reads it back, answering text that is malformed, lacks a
 * key or holds a wrong type with no value instead of an exception.
 */
#include "ostrel/Grid.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/json/OutsideJson.h"

namespace Ostrel {

template <class T>
std::string GridSave<T>::ToJson() const {
  nlohmann::ordered_json json;
  json["array"] = array;
  json["gridWidth"] = gridWidth;
  json["cellSize"] = cellSize;
  // Invalid UTF-8 in a string cell becomes the replacement character; the strict handler would
  // throw.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

template <class T>
std::optional<GridSave<T>> GridSave<T>::FromJson(std::string_view text) {
  const nlohmann::json json = OutsideJson::Parse(text);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  try {
    GridSave save;
    save.array = json.at("array").get<std::vector<T>>();
    // Read as 64 bits so that the range check comes before the narrowing: 3000000000 is refused,
    // not wrapped.
    const auto width = json.at("gridWidth").get<std::int64_t>();
    if (width < 0 || width > std::numeric_limits<int>::max()) return std::nullopt;
    save.gridWidth = static_cast<int>(width);
    save.cellSize = json.at("cellSize").get<float>();
    return save;
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

template struct GridSave<bool>;
template struct GridSave<int>;
template struct GridSave<float>;
template struct GridSave<double>;
template struct GridSave<std::string>;

}  // namespace Ostrel
