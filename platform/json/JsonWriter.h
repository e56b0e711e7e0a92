// A small streaming JSON writer: compact output in the order the caller writes it, exact 64-bit
// integers, shortest round-trip floating point, and strings that are always valid JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class JsonWriter {
 public:
  // Writes after whatever buffer already holds, reusing its capacity.
  explicit JsonWriter(std::string buffer = {});

  // The text written so far (after the buffer's earlier content); the writer is left empty.
  std::string Take();

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  void Key(std::string_view name);
  // A key that needs no escaping, such as a record's field name (a C++ identifier).
  void PlainKey(std::string_view name);

  void Null();
  void Bool(bool value);
  void Int(std::int64_t value);
  void Uint(std::uint64_t value);
  // NaN and infinities have no JSON form and are written as null.
  void Double(double value);
  void Float(float value);
  void String(std::string_view value);

  // True while everything written since the start (or the last Take) reads back as it was given:
  // no ill-formed UTF-8 became U+FFFD and no number without a JSON form became null.
  bool Lossless() const { return lossless_; }

 private:
  // Room for n more bytes, with a comma first when a value precedes; returns where to write.
  char* Begin(std::size_t n);
  void Open(char bracket);
  void Close(char bracket);
  void Grow(std::size_t n);

  std::string buffer_;  // sized to its capacity while writing; the text ends at cursor_
  char* cursor_ = nullptr;
  char* limit_ = nullptr;
  bool needComma_ = false;
  bool lossless_ = true;
};

// Appends text as a quoted JSON string. Quotes, backslashes and control characters are escaped;
// valid UTF-8 passes through; each ill-formed UTF-8 sequence becomes U+FFFD. True when none did.
bool AppendJsonString(std::string& out, std::string_view text);
