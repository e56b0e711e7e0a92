// The saved game's LZW codec: bytes to a stream of 14-bit codes packed most-significant-bit first and back.
// The stream is the stored save shared with every other client, so its bits are fixed: no header, no clear
// code, a dictionary that stops growing at MAX_CODE, then the end code and a code 0 whose spare bits are dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

class LZW {
 public:
  static constexpr std::int32_t MAX_BITS = 14;
  static constexpr std::int32_t MAX_VALUE = 16383;  // the end code, all 14 bits set
  static constexpr std::int32_t MAX_CODE = 16382;   // the last code a dictionary entry gets
  // The slot hash shift and table size of the classic layout of this codec's dictionary. Where an entry
  // sits never shows in the stream, so this encoder keeps its own roomier table; kept for reference.
  static constexpr std::int32_t HASH_BIT = 6;
  static constexpr std::int32_t TABLE_SIZE = 18041;

  using Bytes = std::vector<std::uint8_t>;

  // Empty input gives the empty stream. Null only when memory runs out. Never throws.
  static std::optional<Bytes> Compress(std::span<const std::uint8_t> arr, std::string* failure = nullptr);

  // The empty stream gives empty data. A damaged stream gives null and, when asked, the reason in
  // `failure`: cut short before the end code, a code the dictionary does not hold yet, a string of
  // MAX_CODE bytes or more ("oh crap"), or more than 1 GiB of data. Bytes after the end code are
  // ignored. Never throws.
  static std::optional<Bytes> Decompress(std::span<const std::uint8_t> arr, std::string* failure = nullptr);

  // Where the streaming forms hand their output, piece by piece in order; false stops the call.
  using Sink = bool (*)(void* context, std::span<const std::uint8_t> piece);

  // Compress with the stream handed to `sink` in pieces as it is made, never gathered whole: for callers
  // that write it straight out. False, with the reason in `failure`, when memory ran out or `sink` refused.
  static bool CompressTo(std::span<const std::uint8_t> arr, Sink sink, void* context, std::string* failure = nullptr);

  // Decompress with the data handed to `sink` in one piece instead of copied into a vector. Refuses what
  // Decompress refuses, and fails when `sink` does.
  static bool DecompressTo(std::span<const std::uint8_t> arr, Sink sink, void* context, std::string* failure = nullptr);
};
