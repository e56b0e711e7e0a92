#include "app/desktop/PngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

// Rows go to zlib in bands of about this many bytes.
constexpr std::size_t kBandBytes = 256 * 1024;
// A run of repeated rows at least this long is written as one block of our own (past zlib's window of
// 32 KB twice over, where the block's set-up pays); shorter runs go through zlib as they are.
constexpr std::size_t kOwnBlockBytes = 64 * 1024;
constexpr std::size_t kWindowBytes = 32 * 1024;

constexpr std::uint8_t kFilterSub = 1;  // each byte less the same byte of the pixel on its left
constexpr std::uint8_t kFilterUp = 2;   // each byte less the byte above: a repeated row is all zeros

constexpr std::uint32_t kAdlerModulus = 65521;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void Chunk(std::vector<std::uint8_t>& out, std::string_view type, const std::uint8_t* data, std::size_t size) {
  Put32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  if (size > 0) out.insert(out.end(), data, data + size);
  Put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// One row of 0xAARRGGBB pixels as the Sub filter's RGBA bytes: four bytes at a time, each byte less its
// neighbour's without borrowing from the next.
void FilterSub(const std::uint8_t* row, std::size_t width, std::uint8_t* out) {
  out[0] = kFilterSub;
  std::uint32_t left = 0;
  for (std::size_t x = 0; x < width; ++x) {
    std::uint32_t argb;
    std::memcpy(&argb, row + x * 4, 4);
    // Bytes R, G, B, A in memory order.
    const std::uint32_t rgba =
        ((argb >> 16) & 0xffu) | (argb & 0xff00u) | ((argb & 0xffu) << 16) | (argb & 0xff000000u);
    const std::uint32_t difference = ((rgba | 0x80808080u) - (left & 0x7f7f7f7fu)) ^ ((rgba ^ ~left) & 0x80808080u);
    std::memcpy(out + 1 + x * 4, &difference, 4);
    left = rgba;
  }
}

// Deflate's bits, least significant first; a Huffman code goes in from its first bit.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
  void Put(std::uint32_t value, int count) {
    bits_ |= static_cast<std::uint64_t>(value) << count_;
    count_ += count;
    for (; count_ >= 8; count_ -= 8, bits_ >>= 8) out_.push_back(static_cast<std::uint8_t>(bits_));
  }
  void PutCode(std::uint32_t code, int length) {
    std::uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    Put(reversed, length);
  }
  void Align() {
    if (count_ > 0) Put(0, 8 - count_);
  }

 private:
  std::vector<std::uint8_t>& out_;
  std::uint64_t bits_ = 0;
  int count_ = 0;
};

// Code lengths of a Huffman code for these counts (0 for a symbol never used). Used for a handful of
// symbols only, so the codes stay far shorter than deflate's limits.
std::vector<int> HuffmanLengths(const std::vector<std::uint64_t>& counts) {
  struct Node {
    std::uint64_t weight;
    std::vector<std::size_t> symbols;
  };
  std::vector<Node> nodes;
  for (std::size_t s = 0; s < counts.size(); ++s) {
    if (counts[s] > 0) nodes.push_back({counts[s], {s}});
  }
  std::vector<int> lengths(counts.size(), 0);
  if (nodes.size() == 1) lengths[nodes[0].symbols[0]] = 1;
  while (nodes.size() > 1) {
    std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return a.weight > b.weight; });
    Node lighter = std::move(nodes.back());
    nodes.pop_back();
    Node& other = nodes.back();
    other.weight += lighter.weight;
    other.symbols.insert(other.symbols.end(), lighter.symbols.begin(), lighter.symbols.end());
    for (std::size_t s : other.symbols) ++lengths[s];
  }
  return lengths;
}

// The canonical codes of deflate for these lengths.
std::vector<std::uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
  std::array<std::uint32_t, 16> perLength{};
  for (int length : lengths) ++perLength[static_cast<std::size_t>(length)];
  perLength[0] = 0;
  std::array<std::uint32_t, 16> next{};
  for (std::size_t bits = 1, code = 0; bits < next.size(); ++bits) {
    code = (code + perLength[bits - 1]) << 1;
    next[bits] = static_cast<std::uint32_t>(code);
  }
  std::vector<std::uint32_t> codes(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] > 0) codes[s] = next[static_cast<std::size_t>(lengths[s])]++;
  }
  return codes;
}

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kEndOfBlock = 256;
constexpr int kMaxMatch = 258;

// The index of the length code for a match of `length` (3 to 258) bytes.
std::size_t LengthIndex(int length) {
  return static_cast<std::size_t>(std::upper_bound(kLengthBase.begin(), kLengthBase.end(), length) -
                                  kLengthBase.begin() - 1);
}

// `rows` rows of the Up filter's byte and `zeros` zeros (a row repeating the one above) as one deflate block
// with codes of its own: the filter's byte and a zero as they are, the other zeros as copies of the byte
// before. Not the stream's last block; it ends on a whole byte.
void WriteRepeatedRows(std::vector<std::uint8_t>& out, std::size_t rows, std::size_t zeros) {
  // The copies of a row: as many of the longest as fit, then one of what is left, or single zeros where
  // less than a copy's least is left.
  const std::size_t copied = zeros - 1;
  const std::size_t longest = copied / kMaxMatch;
  const std::size_t rest = copied % kMaxMatch;
  const bool restCopied = rest >= 3;
  const std::size_t singleZeros = 1 + (restCopied ? 0 : rest);
  const std::size_t restIndex = restCopied ? LengthIndex(static_cast<int>(rest)) : 0;

  std::vector<std::uint64_t> counts(286, 0);
  counts[0] = rows * singleZeros;
  counts[kFilterUp] = rows;
  counts[kEndOfBlock] = 1;
  counts[257 + LengthIndex(kMaxMatch)] = rows * longest;
  if (restCopied) counts[257 + restIndex] = rows;
  const std::vector<int> lengths = HuffmanLengths(counts);
  const std::vector<std::uint32_t> codes = CanonicalCodes(lengths);
  std::size_t symbols = lengths.size();
  while (symbols > 257 && lengths[symbols - 1] == 0) --symbols;

  // The code lengths, literal and distance codes together (one distance code: one byte back), with runs
  // of unused symbols shortened: 17 for 3 to 10 of them, 18 for 11 to 138.
  struct Entry {
    int symbol, extra, extraBits;
  };
  std::vector<int> all(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(symbols));
  all.push_back(1);
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < all.size();) {
    std::size_t run = 1;
    while (all[i] == 0 && i + run < all.size() && all[i + run] == 0 && run < 138) ++run;
    if (all[i] == 0 && run >= 11) {
      entries.push_back({18, static_cast<int>(run - 11), 7});
    } else if (all[i] == 0 && run >= 3) {
      entries.push_back({17, static_cast<int>(run - 3), 3});
    } else {
      run = 1;
      entries.push_back({all[i], 0, 0});
    }
    i += run;
  }
  std::vector<std::uint64_t> lengthCounts(19, 0);
  for (const Entry& e : entries) ++lengthCounts[static_cast<std::size_t>(e.symbol)];
  const std::vector<int> lengthLengths = HuffmanLengths(lengthCounts);
  const std::vector<std::uint32_t> lengthCodes = CanonicalCodes(lengthLengths);
  static constexpr std::array<int, 19> kOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::size_t sent = kOrder.size();
  while (sent > 4 && lengthLengths[static_cast<std::size_t>(kOrder[sent - 1])] == 0) --sent;

  BitWriter bits(out);
  bits.Put(0, 1);  // not the last block
  bits.Put(2, 2);  // codes of its own
  bits.Put(static_cast<std::uint32_t>(symbols - 257), 5);
  bits.Put(0, 5);  // one distance code
  bits.Put(static_cast<std::uint32_t>(sent - 4), 4);
  for (std::size_t i = 0; i < sent; ++i)
    bits.Put(static_cast<std::uint32_t>(lengthLengths[static_cast<std::size_t>(kOrder[i])]), 3);
  for (const Entry& e : entries) {
    const auto s = static_cast<std::size_t>(e.symbol);
    bits.PutCode(lengthCodes[s], lengthLengths[s]);
    if (e.extraBits > 0) bits.Put(static_cast<std::uint32_t>(e.extra), e.extraBits);
  }

  auto literal = [&](int symbol) {
    bits.PutCode(codes[static_cast<std::size_t>(symbol)], lengths[static_cast<std::size_t>(symbol)]);
  };
  auto copy = [&](std::size_t index, int length) {
    literal(static_cast<int>(257 + index));
    if (kLengthExtra[index] > 0) bits.Put(static_cast<std::uint32_t>(length - kLengthBase[index]), kLengthExtra[index]);
    bits.PutCode(0, 1);  // one byte back
  };
  const std::size_t longestIndex = LengthIndex(kMaxMatch);
  for (std::size_t row = 0; row < rows; ++row) {
    literal(kFilterUp);
    for (std::size_t i = 0; i < singleZeros; ++i) literal(0);
    for (std::size_t i = 0; i < longest; ++i) copy(longestIndex, kMaxMatch);
    if (restCopied) copy(restIndex, static_cast<int>(rest));
  }
  literal(kEndOfBlock);
  // An empty stored block brings the stream back to a whole byte for zlib to go on.
  bits.Put(0, 3);
  bits.Align();
  out.insert(out.end(), {0x00, 0x00, 0xff, 0xff});
}

struct Picture {
  const std::uint8_t* pixels;
  std::size_t width, height, pitch;
  const std::uint8_t* Row(std::size_t y) const { return pixels + y * pitch; }
};

// One strip of the image data: its deflate blocks, ending on a whole byte so that the strips of a picture
// follow each other in one stream (only the last ends it), and the checksum of the filtered bytes it holds.
struct Strip {
  std::vector<std::uint8_t> bytes;
  uLong adler = 1;
  std::size_t length = 0;  // filtered bytes, for joining the strips' checksums
  bool encoded = false;
};

// Deflates strips one after another, one zlib stream reset for each: the filtered rows mostly deflated by
// zlib, long runs of repeated rows by blocks of our own between zlib's (zlib flushed to a whole byte before
// each, and told afterwards what the block held, so its later matches count back through it).
class StripEncoder {
 public:
  StripEncoder() = default;
  StripEncoder(const StripEncoder&) = delete;
  StripEncoder& operator=(const StripEncoder&) = delete;
  ~StripEncoder() {
    if (open_) deflateEnd(&stream_);
  }

  // Rows `from` to `to` (not included) of the picture; a row repeating the one above it, in this strip or
  // the one before, is filtered as a repeat.
  void Encode(const Picture& picture, std::size_t from, std::size_t to, bool last, Strip& strip) {
    strip_ = &strip;
    if (!open_) {
      open_ = deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
      if (!open_) return;
    } else if (deflateReset(&stream_) != Z_OK) {
      return;
    }
    const std::size_t w = picture.width;
    const std::size_t rowBytes = 1 + w * 4;  // the filter's byte, then RGBA
    band_.clear();
    band_.reserve(std::max(kBandBytes, rowBytes));
    for (std::size_t y = from; y < to;) {
      std::size_t repeats = 0;
      while (y > 0 && y + repeats < to &&
             std::memcmp(picture.Row(y + repeats), picture.Row(y + repeats - 1), w * 4) == 0)
        ++repeats;
      if (repeats * rowBytes >= kOwnBlockBytes) {
        if (!WriteBand() || !Repeat(repeats, w * 4)) return;
        y += repeats;
        continue;
      }
      for (std::size_t i = 0; i <= repeats && y < to; ++i, ++y) {
        if (band_.size() + rowBytes > band_.capacity() && !WriteBand()) return;
        const std::size_t at = band_.size();
        band_.resize(at + rowBytes);
        if (i < repeats) {
          band_[at] = kFilterUp;
          std::memset(band_.data() + at + 1, 0, w * 4);
        } else {
          FilterSub(picture.Row(y), w, band_.data() + at);
        }
      }
    }
    strip.encoded = WriteBand() && Deflate(last ? Z_FINISH : Z_SYNC_FLUSH);
  }

 private:
  bool WriteBand() {
    if (band_.empty()) return true;
    strip_->adler = adler32(strip_->adler, band_.data(), static_cast<uInt>(band_.size()));
    strip_->length += band_.size();
    stream_.next_in = band_.data();
    stream_.avail_in = static_cast<uInt>(band_.size());
    const bool written = Deflate(Z_NO_FLUSH);
    band_.clear();
    return written;
  }

  // `rows` rows of the Up filter's byte and `zeros` zeros.
  bool Repeat(std::size_t rows, std::size_t zeros) {
    if (!Deflate(Z_SYNC_FLUSH)) return false;
    WriteRepeatedRows(strip_->bytes, rows, zeros);
    const std::size_t rowBytes = 1 + zeros;
    std::uint64_t s1 = strip_->adler & 0xffffu, s2 = strip_->adler >> 16;
    for (std::size_t row = 0; row < rows; ++row) {
      s1 = (s1 + kFilterUp) % kAdlerModulus;
      s2 = (s2 + s1 + (zeros % kAdlerModulus) * s1) % kAdlerModulus;
    }
    strip_->adler = static_cast<uLong>(s2 << 16 | s1);
    strip_->length += rows * rowBytes;
    // The window's worth of what the rows hold, ending at a row's end.
    std::vector<std::uint8_t> tail(std::min(kWindowBytes, rows * rowBytes), 0);
    for (std::size_t back = rowBytes; back <= tail.size(); back += rowBytes) tail[tail.size() - back] = kFilterUp;
    return deflateSetDictionary(&stream_, tail.data(), static_cast<uInt>(tail.size())) == Z_OK;
  }

  bool Deflate(int flush) {
    int rc = Z_OK;
    do {
      stream_.next_out = chunk_.data();
      stream_.avail_out = static_cast<uInt>(chunk_.size());
      rc = deflate(&stream_, flush);
      if (rc == Z_STREAM_ERROR) return false;
      strip_->bytes.insert(strip_->bytes.end(), chunk_.data(), chunk_.data() + (chunk_.size() - stream_.avail_out));
    } while (stream_.avail_out == 0);
    return flush != Z_FINISH || rc == Z_STREAM_END;
  }

  z_stream stream_{};
  bool open_ = false;
  Strip* strip_ = nullptr;
  std::vector<std::uint8_t> band_;
  std::array<std::uint8_t, 64 * 1024> chunk_{};
};

// The strips a picture is cut in: one per this many filtered bytes, at most kStrips. Their number follows
// from the picture alone, so a picture gives the same file on any machine. A few threads take the strips
// one after another (a letter's lines of text lie in a few of them).
constexpr std::size_t kStripBytes = 512 * 1024;
constexpr std::size_t kStrips = 16;
constexpr unsigned kThreads = 4;

// The zlib stream of the picture's filtered rows.
std::optional<std::vector<std::uint8_t>> ImageData(const Picture& picture) {
  const std::size_t rowBytes = 1 + picture.width * 4;
  const std::size_t count =
      std::clamp<std::size_t>(picture.height * rowBytes / kStripBytes, 1, std::min(kStrips, picture.height));
  std::vector<Strip> strips(count);
  std::atomic<std::size_t> next = 0;
  auto encode = [&] {
    try {
      auto encoder = std::make_unique<StripEncoder>();
      for (std::size_t i = next++; i < count; i = next++) {
        const std::size_t from = picture.height * i / count, to = picture.height * (i + 1) / count;
        encoder->Encode(picture, from, to, i + 1 == count, strips[i]);
      }
    } catch (const std::bad_alloc&) {
      // The strips it took stay unencoded.
    }
  };
  {
    std::vector<std::jthread> helpers;
    const std::size_t hands =
        std::min<std::size_t>({kThreads, std::max(1u, std::thread::hardware_concurrency()), count});
    try {
      while (helpers.size() + 1 < hands) helpers.emplace_back(encode);
    } catch (const std::system_error&) {
      // Fewer threads to be had: those there are take the strips.
    }
    encode();
  }
  std::vector<std::uint8_t> out = {0x78, 0x01};  // deflate with a window of 32 KB, the fastest level
  uLong adler = 1;
  for (const Strip& strip : strips) {
    if (!strip.encoded) return std::nullopt;
    out.insert(out.end(), strip.bytes.begin(), strip.bytes.end());
    adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.length));
  }
  Put32(out, static_cast<std::uint32_t>(adler));
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PngEncoder::Encode(const void* pixels, int width, int height, int pitchBytes) {
  if (!pixels || width <= 0 || height <= 0 || pitchBytes < 4 * static_cast<std::int64_t>(width)) return std::nullopt;
  const Picture picture{static_cast<const std::uint8_t*>(pixels), static_cast<std::size_t>(width),
                        static_cast<std::size_t>(height), static_cast<std::size_t>(pitchBytes)};
  const std::optional<std::vector<std::uint8_t>> deflated = ImageData(picture);
  if (!deflated) return std::nullopt;

  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  png.reserve(png.size() + deflated->size() + 64);
  std::array<std::uint8_t, 13> header{};
  for (int i = 0; i < 4; ++i) {
    header[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(width) >> (24 - 8 * i));
    header[static_cast<std::size_t>(4 + i)] =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(height) >> (24 - 8 * i));
  }
  header[8] = 8;  // bits per channel
  header[9] = 6;  // RGBA; compression, filtering and interlace stay 0
  Chunk(png, "IHDR", header.data(), header.size());
  Chunk(png, "IDAT", deflated->data(), deflated->size());
  Chunk(png, "IEND", nullptr, 0);
  return png;
}
