// A second, deliberately plain encoder of the saved game's LZW stream: a map for the dictionary, a bit list
// for the packing. It shares no code with the codec, so agreeing with it pins the stored bytes; the codec's
// tests and its fuzz target both hold the codec to it.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

struct PlainLzw {
  using Codes = std::vector<std::int32_t>;

  // The codes of a non-empty input: the data's, then the end code and the code 0.
  static Codes Encode(std::span<const std::uint8_t> in) {
    Codes codes;
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> dictionary;
    std::int32_t next = 256;
    std::int32_t prefix = in[0];
    for (std::size_t i = 1; i < in.size(); ++i) {
      const std::int32_t byte = in[i];
      if (auto found = dictionary.find({prefix, byte}); found != dictionary.end()) {
        prefix = found->second;
        continue;
      }
      if (next <= 16382) dictionary[{prefix, byte}] = next++;
      codes.push_back(prefix);
      prefix = byte;
    }
    codes.push_back(prefix);
    codes.push_back(16383);
    codes.push_back(0);
    return codes;
  }

  // 14 bits a code, most significant first; the bits that do not fill a byte are dropped.
  static std::vector<std::uint8_t> Pack(const Codes& codes) {
    std::vector<bool> bits;
    for (std::int32_t code : codes) {
      for (int bit = 13; bit >= 0; --bit) bits.push_back(((code >> bit) & 1) != 0);
    }
    std::vector<std::uint8_t> out(bits.size() / 8);
    for (std::size_t i = 0; i < out.size() * 8; ++i) {
      if (bits[i]) out[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
    }
    return out;
  }
};
