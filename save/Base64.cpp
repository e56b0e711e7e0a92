/*
 * Turns bytes into Base64 text and back, piece by piece, through a pair of block coders:
 * OpenSSL's, or hand-written ones in the web build. Encode sizes its result up front and lets the
 * coder fill it. Decode checks length, alphabet and padding before the coder sees the text, then
 * cuts off the bytes that padding stood for and refuses leftover bits. A refusal goes through
 * Fail, which gives the reason to a caller that asked for one.
 */
#include "save/Base64.h"

#if !defined(__EMSCRIPTEN__)
#include <openssl/evp.h>
#endif

#include <algorithm>
#include <array>
#include <limits>

namespace {

// Built at compile time and indexed by byte value. '=' is left out, so padding anywhere but at the
// end counts as a stray character.
constexpr std::array<bool, 256> AlphabetTable() {
  std::array<bool, 256> table{};
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = true;
  for (int c = '0'; c <= '9'; ++c) table[static_cast<std::size_t>(c)] = true;
  table['+'] = true;
  table['/'] = true;
  return table;
}
constexpr std::array<bool, 256> kAlphabet = AlphabetTable();

// Returns nullopt so that a caller can refuse and give its reason in one statement; a null
// `failure` drops the reason.
std::nullopt_t Fail(std::string* failure, std::string reason) {
  if (failure) *failure = std::move(reason);
  return std::nullopt;
}

// OpenSSL takes int lengths; the coder goes through large inputs in pieces of whole groups.
constexpr std::size_t kPiece = 3u << 24;

#if defined(__EMSCRIPTEN__)
// The web build has no OpenSSL: its two block coders, written out. The text reaching the decoder has
// been checked against the alphabet, padding at the end only.
constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet stay 0, so '=' decodes as six zero bits and needs no case of its
// own in DecodeBlock.
constexpr std::array<std::uint8_t, 256> ValueTable() {
  std::array<std::uint8_t, 256> table{};
  for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kDigits[i])] = i;
  return table;
}
constexpr std::array<std::uint8_t, 256> kValue = ValueTable();

int EncodeBlock(unsigned char* dst, const unsigned char* src, int n) {
  unsigned char* out = dst;
  int i = 0;
  for (; i + 3 <= n; i += 3) {
    // Three bytes make 24 bits, cut into four indexes of six: "Man" is 0x4D616E, giving 19, 22, 5
    // and 46, so "TWFu".
    const std::uint32_t v = std::uint32_t{src[i]} << 16 | std::uint32_t{src[i + 1]} << 8 | src[i + 2];
    *out++ = kDigits[v >> 18];
    *out++ = kDigits[(v >> 12) & 63];
    *out++ = kDigits[(v >> 6) & 63];
    *out++ = kDigits[v & 63];
  }
  // One byte left over gives two characters and "==", two bytes give three characters and "=".
  if (i < n) {
    const std::uint32_t v = std::uint32_t{src[i]} << 16 | (i + 1 < n ? std::uint32_t{src[i + 1]} << 8 : 0);
    *out++ = kDigits[v >> 18];
    *out++ = kDigits[(v >> 12) & 63];
    *out++ = i + 1 < n ? kDigits[(v >> 6) & 63] : '=';
    *out++ = '=';
  }
  return static_cast<int>(out - dst);
}

int DecodeBlock(unsigned char* dst, const unsigned char* src, int n) {
  for (int i = 0; i + 4 <= n; i += 4) {
    const std::uint32_t v = std::uint32_t{kValue[src[i]]} << 18 | std::uint32_t{kValue[src[i + 1]]} << 12 |
                            std::uint32_t{kValue[src[i + 2]]} << 6 | kValue[src[i + 3]];
    *dst++ = static_cast<unsigned char>(v >> 16);
    *dst++ = static_cast<unsigned char>(v >> 8);
    *dst++ = static_cast<unsigned char>(v);
  }
  // Like OpenSSL's decoder, this counts the zero bytes that padding produced; Decode takes them
  // off.
  return n / 4 * 3;
}
#else
int EncodeBlock(unsigned char* dst, const unsigned char* src, int n) { return EVP_EncodeBlock(dst, src, n); }
int DecodeBlock(unsigned char* dst, const unsigned char* src, int n) { return EVP_DecodeBlock(dst, src, n); }
#endif

}  // namespace

std::string Base64::Encode(std::span<const std::uint8_t> bytes) {
  // Four characters for each started group of three: 4 bytes give (4 + 2) / 3 * 4 = 8. OpenSSL
  // also writes a terminating zero after its output, which lands on the string's own terminator or
  // is overwritten by the next piece.
  std::string out((bytes.size() + 2) / 3 * 4, '\0');
  auto* dst = reinterpret_cast<unsigned char*>(out.data());
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    const std::size_t n = std::min(kPiece, bytes.size() - at);
    dst += EncodeBlock(dst, bytes.data() + at, static_cast<int>(n));
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> Base64::Decode(std::string_view text, std::string* failure) {
  // Empty text passes and decodes to an empty vector, which is not the null of a refusal.
  if (text.size() % 4 != 0) {
    return Fail(failure, "not Base64: the length " + std::to_string(text.size()) + " is not a multiple of 4");
  }
  std::size_t padding = 0;
  // The length is now a multiple of four, so text that is not empty has a character before its
  // last.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!kAlphabet[static_cast<unsigned char>(text[i])]) {
      return Fail(failure, "not Base64: unexpected character at position " + std::to_string(i));
    }
  }
  // Room for the padding's zero bytes too, since the coder writes whole groups of three.
  std::vector<std::uint8_t> out(text.size() / 4 * 3);
  auto* dst = out.data();
  const auto* src = reinterpret_cast<const unsigned char*>(text.data());
  // The text of one whole piece, a multiple of four, so no group is split and padding can only
  // come in the last piece.
  constexpr std::size_t kTextPiece = kPiece / 3 * 4;
  for (std::size_t at = 0; at < text.size(); at += kTextPiece) {
    const std::size_t n = std::min(kTextPiece, text.size() - at);
    const int written = DecodeBlock(dst, src + at, static_cast<int>(n));
    if (written < 0) return Fail(failure, "not Base64");
    dst += written;
  }
  // "QQ==" fills 3 bytes and keeps 3 - 2 = 1.
  out.resize(out.size() - padding);
  // Canonical form only: the bits that padding leaves over must be zero, so one text means one value.
  if (padding > 0) {
    const char last = text[text.size() - padding - 1];
    const std::uint8_t value = static_cast<std::uint8_t>(last >= 'A' && last <= 'Z'   ? last - 'A'
                                                         : last >= 'a' && last <= 'z' ? last - 'a' + 26
                                                         : last >= '0' && last <= '9' ? last - '0' + 52
                                                         : last == '+'                ? 62
                                                                                      : 63);
    // One '=' leaves 2 unused bits in the last character, two leave 4. "QQ==" passes, as Q is 16
    // and its low four bits are zero; "QR==" is refused, as R is 17.
    if ((value & (padding == 1 ? 0x03 : 0x0F)) != 0) return Fail(failure, "not Base64: stray bits before the padding");
  }
  return out;
}
