/*
 * Turns a saved game into text and back through JSON, UTF-16LE bytes, an LZW stream and Base64,
 * with decoding running the same stages in reverse. The first stage to refuse its input ends the
 * chain with null, and the one `failure` pointer is handed down so that stage can leave its
 * reason. Ill-formed characters don't stop the chain: they become U+FFFD, and only an odd byte
 * count makes the character conversion fail.
 */
#include "save/SaveText.h"

#include "save/Base64.h"
#include "save/LZW.h"
#include "story/records/Json.h"

namespace {

// Returning nullopt lets functions with different optional results end in `return Fail(...)`; with
// a null `failure` the reason is dropped.
std::nullopt_t Fail(std::string* failure, std::string reason) {
  if (failure) *failure = std::move(reason);
  return std::nullopt;
}

constexpr char32_t kReplacement = 0xFFFD;

// Advances the caller's pointer without a bounds check, so the buffer must already have room for
// two bytes.
inline void PutUnit(std::uint8_t*& out, char32_t unit) {
  *out++ = static_cast<std::uint8_t>(unit & 0xFF);
  *out++ = static_cast<std::uint8_t>(unit >> 8);
}

// Expects a point up to U+10FFFF and does not reject surrogates; callers replace those first.
// U+20AC becomes E2 82 AC.
inline void PutUtf8(std::string& out, char32_t point) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

}  // namespace

SaveText::Bytes SaveText::Utf8ToUtf16Le(std::string_view utf8) {
  // At most two bytes of output per byte of input (ASCII); four-byte sequences give four.
  Bytes out(utf8.size() * 2);
  std::uint8_t* dst = out.data();
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* const end = s + utf8.size();
  while (s < end) {
    const unsigned char lead = *s;
    if (lead < 0x80) {
      *dst++ = lead;
      *dst++ = 0;
      ++s;
      continue;
    }
    // Length 0 marks a byte that cannot start a sequence: a stray continuation byte, C0 or C1
    // (overlong by nature, so length 2 needs no check below), or anything above F4.
    const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead <= 0xF4 ? 4 : 0;
    char32_t point = kReplacement;
    if (length == 0) {
      ++s;
    } else {
      // Keeps the lead's payload bits: for length 3 the mask is 0x0F, so E2 gives 2.
      char32_t value = lead & (0x7F >> length);
      std::size_t k = 1;
      while (k < length && s + k < end && (s[k] & 0xC0) == 0x80) value = value << 6 | (s[k++] & 0x3F);
      if (k == length) {
        // Overlong forms, surrogates and values past U+10FFFF are ill-formed.
        const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
        if (!overlong && !(value >= 0xD800 && value <= 0xDFFF) && value <= 0x10FFFF) point = value;
      }
      // Skips only the bytes accepted so far. E2 82 41 yields one U+FFFD, and the 41 is then read
      // as "A".
      s += k;
    }
    if (point >= 0x10000) {
      // U+1F600 leaves 0xF600 after the subtraction, giving the pair D83D DE00.
      PutUnit(dst, 0xD800 + ((point - 0x10000) >> 10));
      PutUnit(dst, 0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      PutUnit(dst, point);
    }
  }
  out.resize(static_cast<std::size_t>(dst - out.data()));
  return out;
}

std::optional<std::string> SaveText::Utf16LeToUtf8(std::span<const std::uint8_t> utf16, std::string* failure) {
  if (utf16.size() % 2 != 0) return Fail(failure, "not UTF-16LE: an odd number of bytes");
  std::string out;
  // Only a first guess of 1.5 bytes per unit; the string grows when the text needs more.
  out.reserve(utf16.size() / 2 + utf16.size() / 4);
  const std::size_t units = utf16.size() / 2;
  auto unitAt = [&](std::size_t i) { return static_cast<char32_t>(utf16[2 * i] | utf16[2 * i + 1] << 8); };
  for (std::size_t i = 0; i < units; ++i) {
    const char32_t unit = unitAt(i);
    if (unit < 0x80) {
      out += static_cast<char>(unit);
    } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 &&
               unitAt(i + 1) <= 0xDFFF) {
      PutUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
      // The low half is already used; visited again, it would add a U+FFFD.
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      PutUtf8(out, kReplacement);
    } else {
      PutUtf8(out, unit);
    }
  }
  return out;
}

std::optional<std::string> SaveText::EncodeJson(std::string_view json, std::string* failure) {
  const Bytes utf16 = Utf8ToUtf16Le(json);
  const auto stream = LZW::Compress(utf16, failure);
  if (!stream) return std::nullopt;
  return Base64::Encode(*stream);
}

std::optional<std::string> SaveText::DecodeToJson(std::string_view text, std::string* failure) {
  const auto stream = Base64::Decode(text, failure);
  if (!stream) return std::nullopt;
  const auto utf16 = LZW::Decompress(*stream, failure);
  if (!utf16) return std::nullopt;
  return Utf16LeToUtf8(*utf16, failure);
}

std::optional<std::string> SaveText::Encode(const SaveData& data, std::string* failure) {
  return EncodeJson(WriteJson(data), failure);
}

std::optional<SaveData> SaveText::Decode(std::string_view text, std::string* failure) {
  const auto json = DecodeToJson(text, failure);
  if (!json) return std::nullopt;
  auto parsed = ReadJson<SaveData>(*json);
  if (!parsed) return Fail(failure, parsed.Error());
  return std::move(parsed).Value();
}
