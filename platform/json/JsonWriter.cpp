// Compact JSON output for the wire records and anything else written in a fixed order. Writes go
// straight into a buffer grown ahead of them, so a value costs a bound check and a copy.
#include "platform/json/JsonWriter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/compat/Toolchain.h"

namespace {

// Length of the UTF-8 sequence that starts at p (a byte of 0x80 or above). Sets wellFormed; for an
// ill-formed sequence the length is that of its maximal valid prefix (at least 1), which is the
// span one replacement character stands for.
std::size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end, bool& wellFormed) {
  const unsigned char lead = *p;
  std::size_t trailing = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the first trailing byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    trailing = 1;
  } else if (lead == 0xE0) {
    trailing = 2;
    low = 0xA0;  // no overlong forms
  } else if (lead == 0xED) {
    trailing = 2;
    high = 0x9F;  // no surrogates
  } else if (lead >= 0xE1 && lead <= 0xEF) {
    trailing = 2;
  } else if (lead == 0xF0) {
    trailing = 3;
    low = 0x90;
  } else if (lead >= 0xF1 && lead <= 0xF3) {
    trailing = 3;
  } else if (lead == 0xF4) {
    trailing = 3;
    high = 0x8F;  // nothing above U+10FFFF
  } else {
    wellFormed = false;  // a stray trailing byte, an overlong lead or a byte never used in UTF-8
    return 1;
  }
  std::size_t length = 1;
  while (length <= trailing && p + length < end) {
    const unsigned char byte = p[length];
    if (length == 1 ? (byte < low || byte > high) : (byte < 0x80 || byte > 0xBF)) break;
    ++length;
  }
  wellFormed = length == trailing + 1;
  return length;
}

// Bytes that are copied as they are inside a JSON string.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  return plain;
}();

// The escapes that have a letter of their own; other control bytes are written as \u00XX.
constexpr std::array<char, 128> kShortEscapes = [] {
  std::array<char, 128> letters{};
  letters['"'] = '"';
  letters['\\'] = '\\';
  letters['\b'] = 'b';
  letters['\f'] = 'f';
  letters['\n'] = 'n';
  letters['\r'] = 'r';
  letters['\t'] = 't';
  return letters;
}();

constexpr char kHex[] = "0123456789abcdef";

// The most a text of n bytes can take once quoted: six bytes for each escaped control byte.
constexpr std::size_t QuotedBound(std::size_t n) { return 6 * n + 2; }

// Writes text quoted and escaped at out, which has room for QuotedBound(text.size()) bytes; sets
// `replaced` when an ill-formed sequence was written as U+FFFD.
char* WriteQuoted(char* out, std::string_view text, bool& replaced) {
  *out++ = '"';
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (kPlainBytes[c]) {
      *out++ = static_cast<char>(c);
      ++p;
    } else if (c >= 0x80) {
      bool wellFormed = false;
      const std::size_t length = Utf8SequenceLength(p, end, wellFormed);
      if (wellFormed) {
        std::memcpy(out, p, length);
        out += length;
      } else {
        std::memcpy(out, "\xEF\xBF\xBD", 3);  // U+FFFD, never longer than what it replaces times six
        out += 3;
        replaced = true;
      }
      p += length;
    } else {
      *out++ = '\\';
      if (const char letter = kShortEscapes[c]) {
        *out++ = letter;
      } else {
        const char code[] = {'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
        std::memcpy(out, code, sizeof code);
        out += sizeof code;
      }
      ++p;
    }
  }
  *out++ = '"';
  return out;
}

}  // namespace

JsonWriter::JsonWriter(std::string buffer) : buffer_(std::move(buffer)) {
  const std::size_t used = buffer_.size();
  buffer_.resize(std::max(buffer_.capacity(), used + 1024));
  cursor_ = buffer_.data() + used;
  limit_ = buffer_.data() + buffer_.size();
}

std::string JsonWriter::Take() {
  buffer_.resize(cursor_ - buffer_.data());
  std::string text = std::move(buffer_);
  buffer_.clear();
  cursor_ = limit_ = buffer_.data();
  needComma_ = false;
  lossless_ = true;
  return text;
}

void JsonWriter::Grow(std::size_t n) {
  const std::size_t used = cursor_ - buffer_.data();
  buffer_.resize(std::max(2 * buffer_.size(), used + n + 1024));
  cursor_ = buffer_.data() + used;
  limit_ = buffer_.data() + buffer_.size();
}

char* JsonWriter::Begin(std::size_t n) {
  if (static_cast<std::size_t>(limit_ - cursor_) < n + 1) Grow(n + 1);
  if (needComma_) *cursor_++ = ',';
  return cursor_;
}

void JsonWriter::Open(char bracket) {
  *Begin(1) = bracket;
  ++cursor_;
  needComma_ = false;
}

void JsonWriter::Close(char bracket) {
  if (limit_ == cursor_) Grow(1);
  *cursor_++ = bracket;
  needComma_ = true;
}

void JsonWriter::BeginObject() { Open('{'); }
void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::BeginArray() { Open('['); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Key(std::string_view name) {
  bool replaced = false;
  char* out = WriteQuoted(Begin(QuotedBound(name.size()) + 1), name, replaced);
  lossless_ = lossless_ && !replaced;
  *out++ = ':';
  cursor_ = out;
  needComma_ = false;
}

void JsonWriter::PlainKey(std::string_view name) {
  char* out = Begin(name.size() + 3);
  *out++ = '"';
  std::memcpy(out, name.data(), name.size());
  out += name.size();
  *out++ = '"';
  *out++ = ':';
  cursor_ = out;
  needComma_ = false;
}

void JsonWriter::Null() {
  std::memcpy(Begin(4), "null", 4);
  cursor_ += 4;
  needComma_ = true;
}

void JsonWriter::Bool(bool value) {
  const std::string_view text = value ? "true" : "false";
  std::memcpy(Begin(text.size()), text.data(), text.size());
  cursor_ += text.size();
  needComma_ = true;
}

void JsonWriter::Int(std::int64_t value) {
  char* out = Begin(20);
  cursor_ = std::to_chars(out, out + 20, value).ptr;
  needComma_ = true;
}

void JsonWriter::Uint(std::uint64_t value) {
  char* out = Begin(20);
  cursor_ = std::to_chars(out, out + 20, value).ptr;
  needComma_ = true;
}

void JsonWriter::Double(double value) {
  char* out = Begin(32);
  if (!std::isfinite(value)) {
    std::memcpy(out, "null", 4);
    cursor_ = out + 4;
    lossless_ = false;
  } else if (value == 0 && std::signbit(value)) {
    std::memcpy(out, "-0.0", 4);  // "-0" would read back as the integer 0
    cursor_ = out + 4;
  } else {
    cursor_ = Compat::FloatToChars(out, out + 32, value).ptr;  // the shortest text that reads back the same
  }
  needComma_ = true;
}

void JsonWriter::Float(float value) {
  char* out = Begin(32);
  if (!std::isfinite(value)) {
    std::memcpy(out, "null", 4);
    cursor_ = out + 4;
    lossless_ = false;
  } else if (value == 0 && std::signbit(value)) {
    std::memcpy(out, "-0.0", 4);
    cursor_ = out + 4;
  } else {
    // Readers parse numbers as doubles; for a very few floats the shortest float text rounds twice
    // (text to double to float) onto a neighbour, and those are written as their exact double.
    char* end = Compat::FloatToChars(out, out + 32, value).ptr;
    double parsed = 0;
    Compat::DoubleFromChars(out, end, parsed);
    if (static_cast<float>(parsed) != value) end = Compat::FloatToChars(out, out + 32, static_cast<double>(value)).ptr;
    cursor_ = end;
  }
  needComma_ = true;
}

void JsonWriter::String(std::string_view value) {
  bool replaced = false;
  cursor_ = WriteQuoted(Begin(QuotedBound(value.size())), value, replaced);
  lossless_ = lossless_ && !replaced;
  needComma_ = true;
}

bool AppendJsonString(std::string& out, std::string_view text) {
  const std::size_t used = out.size();
  out.resize(used + QuotedBound(text.size()));
  bool replaced = false;
  char* end = WriteQuoted(out.data() + used, text, replaced);
  out.resize(end - out.data());
  return !replaced;
}
