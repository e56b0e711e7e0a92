// PNG files from 32-bit pixels, made for speed: a row filtered by its left neighbour, or by the row above
// where it repeats it, and deflated at zlib's fastest level; a long run of repeated rows (a letter's blank
// paper) skips zlib for a block of its own, whose codes are known without a search. A large picture is cut
// in a few strips of rows deflated side by side on threads of their own. A letter's picture of 1080 x 1920
// takes a millisecond or two, where the image library's adaptive filters at its default level take a
// quarter of a second.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace PngEncoder {

// `pixels` holds `height` rows of `width` pixels, each 0xAARRGGBB, a row starting every `pitchBytes`
// bytes; the file is 8-bit RGBA. Nothing for a picture without pixels or one zlib cannot take.
std::optional<std::vector<std::uint8_t>> Encode(const void* pixels, int width, int height, int pitchBytes);

}  // namespace PngEncoder
