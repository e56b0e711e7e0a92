#include "app/desktop/PngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>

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

// The image data: a zlib stream of the filtered rows, mostly deflated by zlib, long runs of repeated rows
// by blocks of our own between zlib's (zlib flushed to a whole byte before each, and told afterwards what
// the block held, so its later matches count back through it).
class ImageData {
 public:
  ImageData() = default;
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;
  ~ImageData() {
    if (open_) deflateEnd(&stream_);
  }

  bool Open() {
    open_ = deflateInit2(&stream_, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    out_ = {0x78, 0x01};  // deflate with a window of 32 KB, the fastest level
    return open_;
  }

  bool Write(const std::uint8_t* data, std::size_t size) {
    adler_ = adler32(adler_, data, static_cast<uInt>(size));
    stream_.next_in = const_cast<std::uint8_t*>(data);
    stream_.avail_in = static_cast<uInt>(size);
    return Deflate(Z_NO_FLUSH);
  }

  // `rows` rows of the Up filter's byte and `zeros` zeros.
  bool Repeat(std::size_t rows, std::size_t zeros) {
    if (!Deflate(Z_SYNC_FLUSH)) return false;
    WriteRepeatedRows(out_, rows, zeros);
    const std::size_t rowBytes = 1 + zeros;
    std::uint64_t s1 = adler_ & 0xffffu, s2 = adler_ >> 16;
    for (std::size_t row = 0; row < rows; ++row) {
      s1 = (s1 + kFilterUp) % kAdlerModulus;
      s2 = (s2 + s1 + (zeros % kAdlerModulus) * s1) % kAdlerModulus;
    }
    adler_ = static_cast<uLong>(s2 << 16 | s1);
    // The window's worth of what the rows hold, ending at a row's end.
    std::vector<std::uint8_t> tail(std::min(kWindowBytes, rows * rowBytes), 0);
    for (std::size_t back = rowBytes; back <= tail.size(); back += rowBytes) tail[tail.size() - back] = kFilterUp;
    return deflateSetDictionary(&stream_, tail.data(), static_cast<uInt>(tail.size())) == Z_OK;
  }

  std::optional<std::vector<std::uint8_t>> Finish() {
    if (!Deflate(Z_FINISH)) return std::nullopt;
    Put32(out_, static_cast<std::uint32_t>(adler_));
    return std::move(out_);
  }

 private:
  bool Deflate(int flush) {
    int rc = Z_OK;
    do {
      stream_.next_out = chunk_.data();
      stream_.avail_out = static_cast<uInt>(chunk_.size());
      rc = deflate(&stream_, flush);
      if (rc == Z_STREAM_ERROR) return false;
      out_.insert(out_.end(), chunk_.data(), chunk_.data() + (chunk_.size() - stream_.avail_out));
    } while (stream_.avail_out == 0);
    return flush != Z_FINISH || rc == Z_STREAM_END;
  }

  z_stream stream_{};
  bool open_ = false;
  uLong adler_ = 1;
  std::vector<std::uint8_t> out_;
  std::array<std::uint8_t, 64 * 1024> chunk_{};
};

}  // namespace

std::optional<std::vector<std::uint8_t>> PngEncoder::Encode(const void* pixels, int width, int height, int pitchBytes) {
  if (!pixels || width <= 0 || height <= 0 || pitchBytes < 4 * static_cast<std::int64_t>(width)) return std::nullopt;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  const std::size_t rowBytes = 1 + w * 4;  // the filter's byte, then RGBA
  auto row = [&](std::size_t y) {
    return static_cast<const std::uint8_t*>(pixels) + y * static_cast<std::size_t>(pitchBytes);
  };

  auto data = std::make_unique<ImageData>();
  if (!data->Open()) return std::nullopt;
  std::vector<std::uint8_t> band;
  band.reserve(std::max(kBandBytes, rowBytes));
  auto writeBand = [&] {
    const bool written = band.empty() || data->Write(band.data(), band.size());
    band.clear();
    return written;
  };
  for (std::size_t y = 0; y < h;) {
    std::size_t repeats = 0;
    while (y > 0 && y + repeats < h && std::memcmp(row(y + repeats), row(y + repeats - 1), w * 4) == 0) ++repeats;
    if (repeats * rowBytes >= kOwnBlockBytes) {
      if (!writeBand() || !data->Repeat(repeats, w * 4)) return std::nullopt;
      y += repeats;
      continue;
    }
    for (std::size_t i = 0; i <= repeats && y < h; ++i, ++y) {
      if (band.size() + rowBytes > band.capacity() && !writeBand()) return std::nullopt;
      const std::size_t at = band.size();
      band.resize(at + rowBytes);
      if (i < repeats) {
        band[at] = kFilterUp;
        std::memset(band.data() + at + 1, 0, w * 4);
      } else {
        FilterSub(row(y), w, band.data() + at);
      }
    }
  }
  if (!writeBand()) return std::nullopt;
  const std::optional<std::vector<std::uint8_t>> deflated = data->Finish();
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
