// The codec runs wholly in memory. Each thread owns one set of dictionary tables, allocated at its first
// call and reused, so calls on different threads never meet and no call allocates per entry; the decode
// stack is the one buffer a call allocates besides its result.
#include "save/LZW.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>

namespace {

using Bytes = LZW::Bytes;

constexpr std::int32_t kFirstEntry = 256;  // codes below are the single bytes
constexpr std::int32_t kEmpty = -1;
constexpr std::int32_t kCodeMask = (1 << LZW::MAX_BITS) - 1;

// One slot of the encoder's open-addressed dictionary: the entry's prefix code and byte packed as
// prefix << 8 | byte (kEmpty in a free slot), and the code the entry was given.
struct Slot {
  std::int32_t key;
  std::int32_t code;
};

// One bit per possible (prefix, byte) key: which pairs a full dictionary holds.
using KeySet = std::array<std::uint64_t, (LZW::MAX_VALUE << 8) / 64>;

struct Tables {
  std::array<Slot, LZW::TABLE_SIZE> slots;  // encoder, indexed by FindMatch's slot
  KeySet fullDictionary;  // encoder, filled once the dictionary stops growing
  std::array<std::int32_t, LZW::MAX_VALUE> entries;  // decoder, indexed by code: prefix << 8 | byte
};

Tables& ThreadTables() {
  thread_local std::unique_ptr<Tables> tables;
  if (!tables) tables = std::make_unique_for_overwrite<Tables>();
  return *tables;
}

std::nullopt_t Fail(std::string* failure, std::string reason) {
  if (failure) *failure = std::move(reason);
  return std::nullopt;
}

// Appends 14-bit codes most-significant-bit first. The bits of the last code that do not fill a byte are
// never written: the trailing code 0 exists only to push the end code's last bits out.
class BitWriter {
 public:
  explicit BitWriter(std::size_t expectedBytes) : out_(expectedBytes < 16 ? 16 : expectedBytes) {}

  void WriteCode(std::int32_t code) {
    if (out_.size() - pos_ < 2) out_.resize(out_.size() * 2);  // one code completes at most two bytes
    buffer_ = (buffer_ << LZW::MAX_BITS) | static_cast<std::uint32_t>(code);
    counter_ += LZW::MAX_BITS;
    std::uint8_t* dst = out_.data() + pos_;
    while (counter_ > 7) {
      counter_ -= 8;
      *dst++ = static_cast<std::uint8_t>(buffer_ >> counter_);
    }
    pos_ = static_cast<std::size_t>(dst - out_.data());
  }

  Bytes Finish() && {
    out_.resize(pos_);
    return std::move(out_);
  }

 private:
  Bytes out_;
  std::size_t pos_ = 0;
  std::uint32_t buffer_ = 0;  // only the low counter_ bits are pending
  int counter_ = 0;
};

// Takes 14-bit codes most-significant-bit first. A code is only ever made of bits that are in the input:
// a stream cut short is reported, never padded into an end code.
class BitReader {
 public:
  explicit BitReader(std::span<const std::uint8_t> in) : data_(in.data()), size_(in.size()) {}

  bool ReadCode(std::int32_t& code) {
    const std::size_t at = bit_ >> 3;
    const unsigned skip = static_cast<unsigned>(bit_ & 7);
    std::uint32_t window;
    if (at + 2 < size_) {
      window = std::uint32_t{data_[at]} << 16 | std::uint32_t{data_[at + 1]} << 8 | data_[at + 2];
    } else {
      if (bit_ + LZW::MAX_BITS > size_ * 8) return false;
      // Here the code ends within the input's last two bytes.
      window = std::uint32_t{data_[at]} << 16 | (at + 1 < size_ ? std::uint32_t{data_[at + 1]} << 8 : 0);
    }
    code = static_cast<std::int32_t>((window >> (24 - LZW::MAX_BITS - skip)) & kCodeMask);
    bit_ += LZW::MAX_BITS;
    return true;
  }

  std::size_t CodesRead() const { return bit_ / LZW::MAX_BITS; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t bit_ = 0;
};

class Encoder {
 public:
  Encoder(Slot* slots, KeySet& fullDictionary) : slots_(slots), fullDictionary_(fullDictionary) {
    // All bits set: every slot's key and code become kEmpty.
    std::memset(slots_, 0xFF, sizeof(Slot) * LZW::TABLE_SIZE);
  }

  Bytes Run(std::span<const std::uint8_t> arr) {
    const std::uint8_t* in = arr.data();
    const std::uint8_t* const end = in + arr.size();
    BitWriter writer(arr.size() / 2);
    std::int32_t prefix = *in++;
    std::int32_t nextCode = kFirstEntry;
    while (in != end && nextCode <= LZW::MAX_CODE) {
      const std::int32_t byte = *in++;
      const std::int32_t key = prefix << 8 | byte;
      const std::int32_t slot = FindMatch(prefix, byte, key);
      if (slots_[slot].key == key) {
        prefix = slots_[slot].code;
        continue;
      }
      slots_[slot] = {key, nextCode++};
      writer.WriteCode(prefix);
      prefix = byte;
    }
    if (in != end) {
      // The dictionary is full and stays as it is for the rest of the input; there is no reset. Most
      // pairs are then absent, and the key set answers that without a long probe through a crowded table.
      MarkFullDictionary();
      while (in != end) {
        const std::int32_t byte = *in++;
        const std::int32_t key = prefix << 8 | byte;
        if (Holds(key)) {
          prefix = slots_[FindMatch(prefix, byte, key)].code;
          continue;
        }
        writer.WriteCode(prefix);
        prefix = byte;
      }
    }
    writer.WriteCode(prefix);
    writer.WriteCode(LZW::MAX_VALUE);
    writer.WriteCode(0);
    return std::move(writer).Finish();
  }

 private:
  // The slot that holds (prefix, byte), or the free slot where it belongs. The table is never more than
  // 16127 / 18041 full, so the probe always ends.
  std::int32_t FindMatch(std::int32_t prefix, std::int32_t byte, std::int32_t key) const {
    std::int32_t index = prefix ^ (byte << LZW::HASH_BIT);
    const std::int32_t offset = index == 0 ? 1 : LZW::TABLE_SIZE - index;
    for (;;) {
      const std::int32_t held = slots_[index].key;
      if (held == kEmpty || held == key) return index;
      index -= offset;
      if (index < 0) index += LZW::TABLE_SIZE;
    }
  }

  void MarkFullDictionary() {
    fullDictionary_.fill(0);
    for (std::int32_t i = 0; i < LZW::TABLE_SIZE; ++i) {
      const auto key = static_cast<std::uint32_t>(slots_[i].key);
      if (slots_[i].key != kEmpty) fullDictionary_[key >> 6] |= std::uint64_t{1} << (key & 63);
    }
  }

  bool Holds(std::int32_t key) const {
    const auto k = static_cast<std::uint32_t>(key);
    return (fullDictionary_[k >> 6] >> (k & 63)) & 1;
  }

  Slot* slots_;
  KeySet& fullDictionary_;
};

class Decoder {
 public:
  explicit Decoder(std::int32_t* entries) : entries_(entries) {}

  std::optional<Bytes> Run(std::span<const std::uint8_t> arr, std::string* failure) {
    BitReader reader(arr);
    std::int32_t oldCode;
    if (!reader.ReadCode(oldCode)) return Fail(failure, kCutShort);
    // A stream that ends at once holds no data.
    if (oldCode == LZW::MAX_VALUE) return Bytes{};
    if (oldCode >= kFirstEntry) return Fail(failure, NotDefined(oldCode, 0));

    const auto stack = std::make_unique_for_overwrite<std::uint8_t[]>(LZW::TABLE_SIZE);
    Bytes out(arr.size() * 2 + 64);
    std::size_t pos = 0;
    out[pos++] = static_cast<std::uint8_t>(oldCode);
    std::int32_t firstByte = oldCode;
    std::int32_t nextCode = kFirstEntry;

    std::int32_t newCode;
    if (!reader.ReadCode(newCode)) return Fail(failure, kCutShort);
    while (newCode != LZW::MAX_VALUE) {
      std::int32_t count = 0;
      std::int32_t code = newCode;
      if (newCode >= nextCode) {
        // Only the entry the encoder made just before writing this code can be missing here; anything
        // beyond it would read an entry that does not exist.
        if (newCode > nextCode) return Fail(failure, NotDefined(newCode, reader.CodesRead() - 1));
        stack[count++] = static_cast<std::uint8_t>(firstByte);
        code = oldCode;
      }
      while (code >= kFirstEntry) {
        const std::int32_t entry = entries_[code];
        stack[count++] = static_cast<std::uint8_t>(entry);
        if (count >= LZW::MAX_CODE) return Fail(failure, "oh crap");
        code = entry >> 8;
      }
      stack[count] = static_cast<std::uint8_t>(code);
      firstByte = code;

      const std::size_t length = static_cast<std::size_t>(count) + 1;
      if (out.size() - pos < length) out.resize(std::max(out.size() * 2, pos + length));
      std::uint8_t* dst = out.data() + pos;
      for (std::int32_t i = count; i >= 0; --i) *dst++ = stack[i];
      pos += length;

      if (nextCode <= LZW::MAX_CODE) entries_[nextCode++] = oldCode << 8 | firstByte;
      oldCode = newCode;
      if (!reader.ReadCode(newCode)) return Fail(failure, kCutShort);
    }
    out.resize(pos);
    return out;
  }

 private:
  static constexpr const char* kCutShort = "the stream ends before its end code";

  static std::string NotDefined(std::int32_t code, std::size_t index) {
    return "code " + std::to_string(code) + " (code number " + std::to_string(index) +
           " of the stream) is not in the dictionary";
  }

  std::int32_t* entries_;
};

}  // namespace

std::optional<Bytes> LZW::Compress(std::span<const std::uint8_t> arr, std::string* failure) {
  try {
    if (arr.empty()) return Bytes{};
    Tables& tables = ThreadTables();
    return Encoder(tables.slots.data(), tables.fullDictionary).Run(arr);
  } catch (const std::bad_alloc&) {
    return Fail(failure, "out of memory");
  } catch (const std::exception& e) {
    return Fail(failure, e.what());
  }
}

std::optional<Bytes> LZW::Decompress(std::span<const std::uint8_t> arr, std::string* failure) {
  try {
    if (arr.empty()) return Bytes{};
    return Decoder(ThreadTables().entries.data()).Run(arr, failure);
  } catch (const std::bad_alloc&) {
    return Fail(failure, "out of memory");
  } catch (const std::exception& e) {
    return Fail(failure, e.what());
  }
}
