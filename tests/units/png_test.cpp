// The PNG writer behind the README's pictures and the icon: what it writes must decode to the
// very pixels it was given, still, with alpha or animated, with every chunk's CRC right and
// the animation's chunks in order.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "png_writer.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Checks the PNG writer by reading its files back with an independent small decoder and comparing
// the result with the source pixels. picture makes repeatable input, the writer puts it in a
// scratch file, chunksOf splits that file into chunks, and pixelsOf undoes the compression and the
// row filters. A chunk here keeps its four-letter type and its data, without the length and CRC
// that surround them in the file. The halving of an image is checked in memory, with no file.
struct Chunk {
    std::string type;
    Bytes data;
};

// PNG stores its integers with the highest byte first: 00 00 01 2C is 300. Each shifted byte is
// widened to unsigned 32 bits first, because a top byte of 0x80 or more shifted by 24 would not
// fit a signed int.
std::uint32_t uint32At(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// The file's chunks, each checked against its CRC.
std::vector<Chunk> chunksOf(const std::string& path)
{
    // Binary mode keeps the bytes as they are on every platform. If the file can't be opened, the
    // vector is empty, the signature check fails and no chunks are returned.
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size test comes first so that the eight-byte range is not formed on a shorter file.
    EXPECT_TRUE(file.size() >= 8 && Bytes(file.begin(), file.begin() + 8) == signature);
    std::vector<Chunk> chunks;
    // The first chunk starts after the 8-byte signature. Length, type and CRC take 4 bytes each,
    // so even a chunk without data needs 12. IHDR, with 13 bytes of data, is followed by a chunk
    // at 8 + 25 = 33.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = uint32At(&file[at]);
        const unsigned char* type = &file[at + 4];
        // The CRC covers the type and the data but not the length field, hence the start at type
        // and the 4 extra bytes.
        EXPECT_EQ(crc32(0L, type, length + 4), uint32At(type + 4 + length));
        chunks.push_back({std::string(type, type + 4), Bytes(type + 4, type + 4 + length)});
        at += 12 + length;
    }
    return chunks;
}

// Returns whichever neighbour, left (a), above (b) or above left (c), lies nearest to a + b - c.
// For 10, 20 and 12 the estimate is 18, the distances are 8, 2 and 6, and the result is 20. Ties
// go to a, then b; the order is part of the format, and changing it would decode wrong pixels.
int paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Inflates and unfilters one image's data, as a PNG reader does: 3 channels (RGB) or 4 (RGBA).
Bytes pixelsOf(const Bytes& compressed, int width, int height, int channels = 3)
{
    // Filters work on bytes, so the left neighbour is the same channel one pixel back: 3 or 4
    // bytes away, not 1.
    const std::size_t stride = static_cast<std::size_t>(width) * channels, left = channels;
    // Each row is preceded by one filter byte. A 16 x 9 RGB picture has a stride of 48 and
    // inflates to 49 * 9 = 441 bytes.
    Bytes raw((stride + 1) * height);
    uLongf size = static_cast<uLongf>(raw.size());
    // size goes in as the room available and comes out as the bytes written. Data that is too long
    // fails the status check; data that is too short is caught by the size check after it.
    EXPECT_EQ(uncompress(raw.data(), &size, compressed.data(), static_cast<uLong>(compressed.size())), Z_OK);
    EXPECT_EQ(size, raw.size());
    Bytes pixels(stride * height);
    for (int y = 0; y < height; ++y) {
        const int filter = raw[y * (stride + 1)];
        EXPECT_LE(filter, 4);
        for (std::size_t i = 0; i < stride; ++i) {
            // Neighbours come from pixels already decoded, not from the filtered bytes, so rows
            // must run from the top and bytes from the left. Those outside the picture count as 0.
            const int a = i >= left ? pixels[y * stride + i - left] : 0;
            const int b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
            const int c = y > 0 && i >= left ? pixels[(y - 1) * stride + i - left] : 0;
            // Indexed by the filter number: none, sub, up, average and Paeth. The average is taken
            // in int, so 200 and 100 give 150 without wrapping.
            const int predicted[] = {0, a, b, (a + b) / 2, paeth(a, b, c)};
            // The cast gives the format's arithmetic modulo 256: 250 + 10 is stored as 4.
            pixels[y * stride + i] = static_cast<unsigned char>(raw[y * (stride + 1) + 1 + i] + predicted[filter]);
        }
    }
    return pixels;
}

// Pictures that make every filter win somewhere: flat, ramps across and down, noise, one pixel.
Image picture(int width, int height, int kind)
{
    Image image;
    image.width = width;
    image.height = height;
    // The fixed seed makes the noise repeatable, so a second call with the same size and kind
    // gives the same picture.
    std::srand(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                // kind picks one entry and must be 0 to 4. Entries outside a byte wrap when
                // stored: on row 0 the third gives 0, 255 and 254.
                const int values[] = {40, x * 3 + channel, y * 5 - channel, std::rand() % 256,
                                      (x * y + channel * 90) % 256};
                image.rgb.push_back(static_cast<unsigned char>(values[kind]));
            }
    return image;
}

std::string scratchFile(const char* name) { return ::testing::TempDir() + name; }

TEST(PngWriter, StillPicturesDecodeToTheirOwnPixels)
{
    // Wide and tall sizes expose swapped dimensions, and a single pixel has no neighbours at all.
    const struct {
        int width, height, kind;
    } cases[] = {{16, 9, 0}, {37, 20, 1}, {20, 37, 2}, {31, 17, 3}, {64, 48, 4}, {1, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", kind " + std::to_string(c.kind));
        const Image image = picture(c.width, c.height, c.kind);
        const std::string path = scratchFile("still.png");
        ASSERT_TRUE(writePng(image, path));
        const std::vector<Chunk> chunks = chunksOf(path);
        // An assertion that stops the test, because the lines below index the chunks.
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(uint32At(&chunks[0].data[0]), std::uint32_t(c.width));
        EXPECT_EQ(uint32At(&chunks[0].data[4]), std::uint32_t(c.height));
        EXPECT_EQ(chunks[0].data[9], 2) << "colour type";
        EXPECT_EQ(chunks[1].type, "IDAT");
        EXPECT_EQ(chunks[2].type, "IEND");
        EXPECT_EQ(pixelsOf(chunks[1].data, c.width, c.height), image.rgb);
        std::remove(path.c_str());
    }
}

TEST(PngWriter, PicturesWithAlphaDecodeToTheirOwnPixels)
{
    // The icon's files: colour type 6, four channels a pixel, alpha not premultiplied.
    const struct {
        int width, height, kind;
    } cases[] = {{16, 16, 0}, {24, 24, 3}, {33, 7, 4}, {1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", kind " + std::to_string(c.kind));
        const Image colours = picture(c.width, c.height, c.kind);
        RgbaImage image;
        image.width = c.width;
        image.height = c.height;
        for (std::size_t at = 0; at < colours.rgb.size(); at += 3) {
            image.rgba.insert(image.rgba.end(), colours.rgb.begin() + static_cast<long>(at),
                              colours.rgb.begin() + static_cast<long>(at + 3));
            // Alpha varies with the byte offset: 0 for the first pixel, 21 for the second. The
            // first is fully transparent, yet its colour must still survive.
            image.rgba.push_back(static_cast<unsigned char>(at * 7 % 256));
        }
        const std::string path = scratchFile("alpha.png");
        ASSERT_TRUE(writePng(image, path));
        const std::vector<Chunk> chunks = chunksOf(path);
        ASSERT_EQ(chunks.size(), 3u);
        EXPECT_EQ(chunks[0].type, "IHDR");
        EXPECT_EQ(uint32At(&chunks[0].data[0]), std::uint32_t(c.width));
        EXPECT_EQ(chunks[0].data[8], 8) << "bits a channel";
        EXPECT_EQ(chunks[0].data[9], 6) << "colour type";
        EXPECT_EQ(chunks[1].type, "IDAT");
        EXPECT_EQ(pixelsOf(chunks[1].data, c.width, c.height, 4), image.rgba);
        std::remove(path.c_str());
    }
}

TEST(PngWriter, AnimationHoldsEveryFrameInOrderAndLoops)
{
    const std::vector<Image> frames = {picture(24, 12, 1), picture(24, 12, 3), picture(24, 12, 4)};
    const std::string path = scratchFile("animated.png");
    ASSERT_TRUE(writeAnimatedPng(frames, 83, path));
    const std::vector<Chunk> chunks = chunksOf(path);

    std::vector<std::string> types;
    std::vector<Bytes> images;
    // Frame controls and later frame data share one numbering, while IDAT has no number. With
    // three frames, the fcTL chunks carry 0, 1 and 3 and the fdAT chunks 2 and 4.
    std::uint32_t expectedSequence = 0;
    for (const Chunk& chunk : chunks) {
        types.push_back(chunk.type);
        if (chunk.type == "acTL") {
            EXPECT_EQ(uint32At(&chunk.data[0]), frames.size());
            EXPECT_EQ(uint32At(&chunk.data[4]), 0u) << "loops for ever";
        } else if (chunk.type == "fcTL") {
            EXPECT_EQ(uint32At(&chunk.data[0]), expectedSequence++);
            EXPECT_EQ(uint32At(&chunk.data[4]), 24u);
            EXPECT_EQ(uint32At(&chunk.data[8]), 12u);
            // The delay is a fraction of a second in two 16-bit numbers, high byte first: 83/1000
            // is 83 milliseconds.
            EXPECT_EQ(chunk.data[20] << 8 | chunk.data[21], 83) << "delay numerator";
            EXPECT_EQ(chunk.data[22] << 8 | chunk.data[23], 1000) << "delay denominator";
        } else if (chunk.type == "IDAT") {
            images.push_back(chunk.data);
        } else if (chunk.type == "fdAT") {
            EXPECT_EQ(uint32At(&chunk.data[0]), expectedSequence++);
            // An fdAT chunk is its 4-byte sequence number followed by the same kind of compressed
            // data as IDAT. With the number dropped, pixelsOf can read both.
            images.emplace_back(chunk.data.begin() + 4, chunk.data.end());
        }
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "acTL", "fcTL", "IDAT", "fcTL", "fdAT", "fcTL",
                                               "fdAT", "IEND"}));
    ASSERT_EQ(images.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(pixelsOf(images[i], 24, 12), frames[i].rgb) << "frame " << i;

    // Both frames have 288 pixels, so comparing pixel counts alone would not tell them apart.
    EXPECT_FALSE(writeAnimatedPng({frames[0], picture(12, 24, 1)}, 83, path)) << "frames of two sizes";
    EXPECT_FALSE(writeAnimatedPng({}, 83, path));
    std::remove(path.c_str());
}

TEST(PngWriter, HalfSizeAveragesEachBlockOfFour)
{
    Image image;
    image.width = 4;
    image.height = 2;
    // Two rows of four pixels. The left block's blue is 0 + 255 + 4 + 255 = 514, a quarter of
    // which is 128.5; the right block's red is 10 + 20 + 30 + 41 = 101, giving 25.25.
    image.rgb = {0, 0, 0, 4, 8, 255, 10, 10, 10, 20, 20, 20,
                 0, 0, 4, 4, 8, 255, 30, 30, 30, 41, 40, 40};
    const Image half = halfSize(image);
    EXPECT_EQ(half.width, 2);
    EXPECT_EQ(half.height, 1);
    EXPECT_EQ(half.rgb, (Bytes{2, 4, 129, 25, 25, 25}));  // 128.5 rounds up, 25.25 down
}

}  // namespace
