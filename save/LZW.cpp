// The codec runs wholly in memory. Each thread owns one set of dictionary tables, allocated at its first
// call and reused, so calls on different threads never meet and no call allocates per entry. The encoder's
// dictionary is its own layout (a direct table for two-byte strings, a hash table placed by string content for
// the rest); where an entry sits never shows in the stream, only which entries exist and their codes. The
// stream goes out in pieces, so the compressed form is never held twice. The decoder keeps each entry as the
// place in the output where its string was written when the entry was made, and copies it from there.
#include "save/LZW.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

namespace {

using Bytes = LZW::Bytes;

constexpr std::int32_t kFirstEntry = 256;  // codes below are the single bytes
constexpr std::int32_t kCodeMask = (1 << LZW::MAX_BITS) - 1;
// A damaged stream can ask for far more output than any save holds; past this it is refused.
constexpr std::size_t kMaxOutput = std::size_t{1} << 30;

// The encoder's dictionary in two parts. Entries whose prefix is a single byte sit directly at
// prefix << 8 | byte (code 0 means absent: no entry gets it); the list of those written lets the next call
// clear just them. The longer ones live in a hash table keyed by (prefix, byte) in 22 bits and tagged with
// the call's generation, so a new call starts empty without clearing it (stale tags count as free).
//
// A longer entry is placed by a hash of its string's bytes, not of its key. The hash of the string one
// byte longer follows from the input alone, so each lookup's slot is known before the previous lookup has
// answered, and the lookups along a match overlap instead of waiting on one another. The tag in the slot
// still decides: a slot only matches the exact (prefix, byte).
struct EncoderTable {
  static constexpr int kMinSlotBits = 10;
  static constexpr int kMaxSlotBits = 16;  // 65536 slots for at most 16127 entries: a quarter full
  static constexpr std::uint32_t kKeyBits = 22;
  static constexpr std::uint32_t kGenerations = 1u << (32 - kKeyBits);

  std::array<std::uint16_t, 256 * 256> pairs;
  std::array<std::uint16_t, LZW::MAX_CODE + 1 - kFirstEntry> pairsWritten;
  std::uint32_t pairCount;
  // The tag and the code side by side: a probe reads one place.
  struct Slot {
    std::uint32_t tag;  // generation << 22 | key; generation 0 is never used
    std::uint32_t code;
  };
  std::array<Slot, 1u << kMaxSlotBits> slots;
  std::uint32_t generation;

  void StartCall() {
    for (std::uint32_t i = 0; i < pairCount; ++i) pairs[pairsWritten[i]] = 0;
    pairCount = 0;
    if (++generation == kGenerations) {
      slots.fill({});
      generation = 1;
    }
  }

  // The slots a call of `size` bytes uses: a small input touches only the first pages of the table, and in
  // a short-lived process a fresh page costs more than compressing a few kilobytes. Each longer entry
  // follows a code of two bytes or more, so there are at most size / 2 of them and more slots than that
  // always leave one free; on text they fill a fifth to a third.
  static int SlotBits(std::size_t size) {
    const int bits = static_cast<int>(std::bit_width(size / 2));
    return std::clamp(bits, kMinSlotBits, kMaxSlotBits);
  }
};

// The hash of a string one byte longer, from the hash of the string.
constexpr std::uint32_t kHashMultiplier = 0x9E3779B1u;  // 2^32 / golden ratio
constexpr std::uint32_t ExtendHash(std::uint32_t hash, std::uint32_t byte) { return (hash ^ byte) * kHashMultiplier; }
constexpr std::uint32_t PairHash(std::uint32_t pair) { return pair * kHashMultiplier; }

struct DecoderTable {
  std::array<std::size_t, LZW::MAX_VALUE> offsets;    // where the entry's string begins in the output
  std::array<std::uint32_t, LZW::MAX_VALUE> lengths;  // its length
};

struct Tables {
  EncoderTable encoder;
  DecoderTable decoder;
};

// Zeroed by calloc, which takes fresh pages from the system: a call touches only the pages it uses, which
// in a short-lived process is most of its cost.
struct FreeTables {
  void operator()(Tables* tables) const { std::free(tables); }
};

Tables& ThreadTables() {
  static_assert(std::is_trivially_copyable_v<Tables>, "the tables are plain memory");
  thread_local std::unique_ptr<Tables, FreeTables> tables;
  if (!tables) {
    tables.reset(static_cast<Tables*>(std::calloc(1, sizeof(Tables))));
    if (!tables) throw std::bad_alloc();
  }
  return *tables;
}

std::nullopt_t Fail(std::string* failure, std::string reason) {
  if (failure) *failure = std::move(reason);
  return std::nullopt;
}

// A growing byte buffer that is never zero-filled: only written bytes are touched.
class Output {
 public:
  explicit Output(std::size_t capacity) { Reserve(capacity < 64 ? 64 : capacity); }
  ~Output() { std::free(data_); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  std::uint8_t* Room(std::size_t n) {
    if (capacity_ - size_ < n) Reserve(std::max(capacity_ * 2, size_ + n));
    return data_ + size_;
  }
  void Advance(std::size_t n) { size_ += n; }
  std::uint8_t* data() { return data_; }
  std::size_t size() const { return size_; }

 private:
  void Reserve(std::size_t capacity) {
    auto* grown = static_cast<std::uint8_t*>(std::realloc(data_, capacity));
    if (!grown) throw std::bad_alloc();
    data_ = grown;
    capacity_ = capacity;
  }
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Appends 14-bit codes most-significant-bit first, four bytes at a time from a 64-bit accumulator, into a
// buffer handed to the sink whenever it fills. The bits of the last code that do not fill a byte are never
// written: the trailing code 0 exists only to push the end code's last bits out.
class BitWriter {
 public:
  BitWriter(LZW::Sink sink, void* context) : sink_(sink), context_(context) {}

  void WriteCode(std::uint32_t code) {
    buffer_ = buffer_ << LZW::MAX_BITS | code;
    counter_ += LZW::MAX_BITS;
    if (counter_ >= 32) {
      counter_ -= 32;
      const auto word = static_cast<std::uint32_t>(buffer_ >> counter_);
      out_[0] = static_cast<std::uint8_t>(word >> 24);
      out_[1] = static_cast<std::uint8_t>(word >> 16);
      out_[2] = static_cast<std::uint8_t>(word >> 8);
      out_[3] = static_cast<std::uint8_t>(word);
      out_ += 4;
      if (out_ >= std::end(bytes_) - 4) Flush();
    }
  }

  // Writes the whole bytes still pending and hands over the rest; false when the sink refused a piece.
  bool Finish() {
    while (counter_ >= 8) {
      counter_ -= 8;
      *out_++ = static_cast<std::uint8_t>(buffer_ >> counter_);
    }
    Flush();
    return ok_;
  }

 private:
  void Flush() {
    if (ok_ && out_ != bytes_) ok_ = sink_(context_, {bytes_, static_cast<std::size_t>(out_ - bytes_)});
    out_ = bytes_;
  }

  LZW::Sink sink_;
  void* context_;
  bool ok_ = true;
  std::uint64_t buffer_ = 0;  // only the low counter_ bits are pending
  int counter_ = 0;
  std::uint8_t bytes_[1 << 15];
  std::uint8_t* out_ = bytes_;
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
  Encoder(EncoderTable& table, std::size_t size)
      : table_(table), shift_(32 - EncoderTable::SlotBits(size)), mask_((1u << EncoderTable::SlotBits(size)) - 1) {
    table_.StartCall();
  }

  bool Run(std::span<const std::uint8_t> arr, BitWriter& writer) {
    const std::uint8_t* in = arr.data();
    const std::uint8_t* const end = in + arr.size();
    const std::uint32_t tagBase = table_.generation << EncoderTable::kKeyBits;
    std::uint32_t nextCode = kFirstEntry;
    // Each code begins with a single byte, looked up in the direct table; only once that finds an entry
    // does the walk go on in the hash table. Keeping the two apart as two loops, not a test per byte,
    // spares a branch that text would send both ways by turns.
    std::uint32_t prefix = *in++;
    while (in != end) {
      std::uint32_t byte = *in++;
      std::uint16_t& pair = table_.pairs[prefix << 8 | byte];
      if (pair == 0) {
        // Once the dictionary holds MAX_CODE it stays as it is for the rest of the input; there is no reset.
        if (nextCode <= static_cast<std::uint32_t>(LZW::MAX_CODE)) {
          pair = static_cast<std::uint16_t>(nextCode++);
          table_.pairsWritten[table_.pairCount++] = static_cast<std::uint16_t>(prefix << 8 | byte);
        }
        writer.WriteCode(prefix);
        prefix = byte;
        continue;
      }
      std::uint32_t hash = PairHash(prefix << 8 | byte);  // the hash of the string `pair` stands for
      prefix = pair;
      while (in != end) {
        byte = *in++;
        hash = ExtendHash(hash, byte);
        const std::uint32_t tag = tagBase | prefix << 8 | byte;
        auto& entry = table_.slots[FindMatch(tag, hash)];
        if (entry.tag == tag) {
          prefix = entry.code;
          continue;
        }
        if (nextCode <= static_cast<std::uint32_t>(LZW::MAX_CODE)) entry = {tag, nextCode++};
        writer.WriteCode(prefix);
        prefix = byte;
        break;
      }
    }
    writer.WriteCode(prefix);
    writer.WriteCode(LZW::MAX_VALUE);
    writer.WriteCode(0);
    return writer.Finish();
  }

 private:
  // The slot that holds the tagged (prefix, byte) pair whose string has `hash`, or the free slot where it
  // belongs.
  std::uint32_t FindMatch(std::uint32_t tag, std::uint32_t hash) const {
    const std::uint32_t generation = tag >> EncoderTable::kKeyBits;
    std::uint32_t index = hash >> shift_;
    for (;;) {
      const std::uint32_t held = table_.slots[index].tag;
      if (held == tag || held >> EncoderTable::kKeyBits != generation) return index;
      index = (index + 1) & mask_;
    }
  }

  EncoderTable& table_;
  const int shift_;
  const std::uint32_t mask_;
};

class Decoder {
 public:
  explicit Decoder(DecoderTable& table) : table_(table) {}

  // The data into `out`, after a prologue (see Data), or false with the reason in `failure`.
  bool Run(std::span<const std::uint8_t> arr, Output& out, std::string* failure) {
    BitReader reader(arr);
    std::int32_t oldCode;
    if (!reader.ReadCode(oldCode)) return Refuse(failure, kCutShort);
    // A stream that ends at once holds no data.
    if (oldCode == LZW::MAX_VALUE) return true;
    if (oldCode >= kFirstEntry) return Refuse(failure, NotDefined(oldCode, 0));

    // The prologue: every byte value once, the strings of the codes below 256. A single byte is then copied
    // like any other string, with no test that data of every kind would send both ways by turns.
    std::uint8_t* prologue = out.Room(kPrologue);
    for (std::uint32_t c = 0; c < kFirstEntry; ++c) {
      prologue[c] = static_cast<std::uint8_t>(c);
      table_.offsets[c] = c;
      table_.lengths[c] = 1;
    }
    out.Advance(kPrologue);

    // Where the previous code's string was written: an entry is that string and the byte after it.
    std::size_t oldAt = out.size();
    std::uint32_t oldLength = 1;
    std::int32_t nextCode = kFirstEntry;
    *out.Room(1) = static_cast<std::uint8_t>(oldCode);
    out.Advance(1);

    std::int32_t newCode;
    if (!reader.ReadCode(newCode)) return Refuse(failure, kCutShort);
    while (newCode != LZW::MAX_VALUE) {
      std::uint32_t length;
      if (newCode < nextCode) {
        length = table_.lengths[static_cast<std::size_t>(newCode)];
        // The entry's string was written whole before the entry was made, so it ends at or before `dst`.
        std::uint8_t* dst = out.Room(length + kCopySlack);
        CopyString(dst, out.data() + table_.offsets[static_cast<std::size_t>(newCode)], length);
      } else if (newCode == nextCode) {
        // The entry the encoder made just before writing this code: the previous string and its first byte.
        length = oldLength + 1;
        std::uint8_t* dst = out.Room(length + kCopySlack);
        CopyString(dst, out.data() + oldAt, oldLength);
        dst[oldLength] = out.data()[oldAt];
      } else {
        // Anything beyond the newest entry would read an entry that does not exist.
        return Refuse(failure, NotDefined(newCode, reader.CodesRead() - 1));
      }
      // The longest string an encoder can build is 16128 bytes; a longer one is damage.
      if (length >= static_cast<std::uint32_t>(LZW::MAX_CODE)) return Refuse(failure, "oh crap");
      if (out.size() - kPrologue + length > kMaxOutput) return Refuse(failure, "the data would exceed 1 GiB");

      // The new entry is the previous string and the first byte of this one, which follows it directly.
      if (nextCode <= LZW::MAX_CODE) {
        table_.offsets[static_cast<std::size_t>(nextCode)] = oldAt;
        table_.lengths[static_cast<std::size_t>(nextCode)] = oldLength + 1;
        ++nextCode;
      }
      oldAt = out.size();
      oldLength = length;
      out.Advance(length);
      if (!reader.ReadCode(newCode)) return Refuse(failure, kCutShort);
    }
    return true;
  }

  // The data that Run wrote into `out`.
  static std::span<const std::uint8_t> Data(Output& out) {
    if (out.size() <= kPrologue) return {};
    return {out.data() + kPrologue, out.size() - kPrologue};
  }

 private:
  static constexpr const char* kCutShort = "the stream ends before its end code";
  static constexpr std::size_t kPrologue = kFirstEntry;
  static constexpr std::size_t kCopySlack = 32;

  // Copies a string that ends at or before `dst`. Most strings are short: those move as one 32-byte block,
  // read whole before it is written, so that bytes read past the string's end (at most up to dst + 32, room
  // the caller made) never change what is copied.
  static void CopyString(std::uint8_t* dst, const std::uint8_t* src, std::size_t length) {
    if (length <= kCopySlack) {
      std::uint8_t block[kCopySlack];
      std::memcpy(block, src, kCopySlack);
      std::memcpy(dst, block, kCopySlack);
    } else {
      std::memcpy(dst, src, length);
    }
  }

  static bool Refuse(std::string* failure, std::string reason) {
    Fail(failure, std::move(reason));
    return false;
  }

  static std::string NotDefined(std::int32_t code, std::size_t index) {
    return "code " + std::to_string(code) + " (code number " + std::to_string(index) +
           " of the stream) is not in the dictionary";
  }

  DecoderTable& table_;
};

}  // namespace

bool LZW::CompressTo(std::span<const std::uint8_t> arr, Sink sink, void* context, std::string* failure) {
  try {
    if (arr.empty()) return true;
    const auto writer = std::make_unique<BitWriter>(sink, context);
    if (Encoder(ThreadTables().encoder, arr.size()).Run(arr, *writer)) return true;
    Fail(failure, "the stream's output was refused");
  } catch (const std::bad_alloc&) {
    Fail(failure, "out of memory");
  } catch (const std::exception& e) {
    Fail(failure, e.what());
  }
  return false;
}

std::optional<Bytes> LZW::Compress(std::span<const std::uint8_t> arr, std::string* failure) {
  try {
    Bytes stream;
    // Enough for any input that compresses at all; one growth for one that does not.
    stream.reserve(arr.size() + 8);
    const Sink append = [](void* context, std::span<const std::uint8_t> piece) {
      static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), piece.begin(), piece.end());
      return true;
    };
    if (!CompressTo(arr, append, &stream, failure)) return std::nullopt;
    return stream;
  } catch (const std::bad_alloc&) {
    return Fail(failure, "out of memory");
  }
}

bool LZW::DecompressTo(std::span<const std::uint8_t> arr, Sink sink, void* context, std::string* failure) {
  try {
    if (arr.empty()) return true;
    Output out(arr.size() * 3);
    if (!Decoder(ThreadTables().decoder).Run(arr, out, failure)) return false;
    const auto data = Decoder::Data(out);
    if (data.empty() || sink(context, data)) return true;
    Fail(failure, "the data's output was refused");
  } catch (const std::bad_alloc&) {
    Fail(failure, "out of memory");
  } catch (const std::exception& e) {
    Fail(failure, e.what());
  }
  return false;
}

std::optional<Bytes> LZW::Decompress(std::span<const std::uint8_t> arr, std::string* failure) {
  try {
    if (arr.empty()) return Bytes{};
    Output out(arr.size() * 3);
    if (!Decoder(ThreadTables().decoder).Run(arr, out, failure)) return std::nullopt;
    const auto data = Decoder::Data(out);
    return Bytes(data.begin(), data.end());
  } catch (const std::bad_alloc&) {
    return Fail(failure, "out of memory");
  } catch (const std::exception& e) {
    return Fail(failure, e.what());
  }
}
