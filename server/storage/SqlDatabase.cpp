/*
 * Reads a result row's columns, which arrive as optional text: NULL reads as an empty text and is
 * refused as a number.
 */
#include "server/storage/SqlDatabase.h"

#include <charconv>

#include "server/storage/StorageError.h"

const std::string& SqlRow::Text(std::size_t column) const {
  static const std::string none;
  const auto& value = columns.at(column);
  return value ? *value : none;
}

std::int64_t SqlRow::Int(std::size_t column) const {
  const std::string& text = Text(column);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be one number in range: "12a" stops early at "a" and throws.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    throw StorageError("the database gave \"" + text.substr(0, 32) + "\" where a number belongs");
  }
  return value;
}
