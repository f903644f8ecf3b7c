// Reads the program's PNG icons (8-bit RGBA or RGB, not interlaced, as the picture maker writes
// them) into _NET_WM_ICON's layout.
#include "window_icon.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr unsigned char colourRgb = 2, colourRgba = 6;

// PNG stores its numbers high byte first: 0, 0, 1, 0 reads as 256. Each byte is widened before its
// shift, so a high byte of 128 or more does not reach an int's sign bit.
std::uint32_t uint32At(const unsigned char* at)
{
    return std::uint32_t{at[0]} << 24 | std::uint32_t{at[1]} << 16 | std::uint32_t{at[2]} << 8 | at[3];
}

// PNG's Paeth predictor: whichever neighbour lies nearest left + up - upLeft. For 10, 20 and 15
// the estimate is 15, so upLeft wins. Ties must go to left, then up, or the rows decode wrongly.
int paeth(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up),
              toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// Appends width, height and the ARGB pixels of one PNG file; false if it is not one we read.
bool appendPng(const EmbeddedPng& png, std::vector<unsigned long>& property)
{
    const unsigned char* data = png.bytes;
    // The signature's 8 bytes and a whole IHDR chunk: 12 bytes of framing around a body of 13.
    if (png.length < 8 + 25 || std::memcmp(data, pngSignature, 8) != 0)
        return false;
    std::uint32_t width = 0, height = 0;
    unsigned char colour = 0;
    Bytes compressed;
    for (std::size_t at = 8; at + 12 <= png.length;) {
        const std::uint32_t length = uint32At(data + at);
        // Compared by subtraction, which the loop's condition keeps from going below zero; adding
        // to a huge length could wrap.
        if (length > png.length - at - 12)
            return false;
        const unsigned char* type = data + at + 4;
        const unsigned char* body = data + at + 8;
        if (std::memcmp(type, "IHDR", 4) == 0 && length == 13) {
            width = uint32At(body);
            height = uint32At(body + 4);
            colour = body[9];
            if (body[8] != 8 || (colour != colourRgb && colour != colourRgba) || body[12] != 0)
                return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // The IDAT bodies together make one zlib stream, so they are joined before inflating.
            compressed.insert(compressed.end(), body, body + length);
        }
        at += 12 + length;
    }
    // Zero also means no IHDR was met. The upper limit keeps the rows to about 4 MB.
    if (width == 0 || height == 0 || width > 1024 || height > 1024)
        return false;

    const std::size_t channels = colour == colourRgba ? 4 : 3;
    const std::size_t stride = width * channels;
    // Each row has its filter's number in one byte before its pixels.
    Bytes rows((stride + 1) * height);
    uLongf size = static_cast<uLongf>(rows.size());
    if (uncompress(rows.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
        size != rows.size())
        return false;

    // Each row undoes its filter against the row above, already undone.
    property.push_back(width);
    property.push_back(height);
    Bytes previous(stride, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        unsigned char* row = rows.data() + y * (stride + 1) + 1;
        const unsigned char filter = row[-1];
        for (std::size_t i = 0; i < stride; ++i) {
            // The same channel one pixel back, already undone because the row is decoded in place.
            const int left = i >= channels ? row[i - channels] : 0;
            const int up = previous[i];
            const int upLeft = i >= channels ? previous[i - channels] : 0;
            const int predicted[] = {0, left, up, (left + up) / 2, paeth(left, up, upLeft)};
            if (filter > 4)
                return false;
            // The sum wraps at 256, as the filters need: 200 + 100 gives 44.
            row[i] = static_cast<unsigned char>(row[i] + predicted[filter]);
        }
        for (std::size_t x = 0; x < width; ++x) {
            const unsigned char* pixel = row + x * channels;
            const unsigned long alpha = channels == 4 ? pixel[3] : 255;
            property.push_back(alpha << 24 | static_cast<unsigned long>(pixel[0]) << 16 |
                               static_cast<unsigned long>(pixel[1]) << 8 | pixel[2]);
        }
        previous.assign(row, row + stride);
    }
    return true;
}

}  // namespace

// The icons follow one another, each as width, height and pixels. One failure empties the whole
// result, which also drops what appendPng had added before it failed.
std::vector<unsigned long> windowIconProperty()
{
    std::vector<unsigned long> property;
    for (std::size_t i = 0; i < embeddedIconCount; ++i)
        if (!appendPng(embeddedIcons[i], property))
            return {};
    return property;
}
