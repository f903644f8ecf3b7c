// PNG (RGB or RGBA) and animated PNG (APNG) files: the chunks, filtered rows and zlib streams of the format.
#include "png_writer.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

using Bytes = std::vector<unsigned char>;

// Most significant byte first, the order PNG keeps its integers in: 0x01020304 is appended as 1,
// 2, 3, 4.
void putUint32(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void putUint16(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

// A chunk: length, type, data, and the CRC of type and data.
void putChunk(Bytes& out, const char type[4], const Bytes& data)
{
    // The length counts the data alone, neither the type nor the CRC.
    putUint32(out, static_cast<std::uint32_t>(data.size()));
    // An offset, not a pointer, since the inserts below may move the buffer.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    putUint32(out, static_cast<std::uint32_t>(crc));
}

// Predicts a byte as whichever neighbour lies nearest to left + up - upLeft. With left 10, up 20
// and upLeft 12 the estimate is 18, the distances are 8, 2 and 6, and up is returned. Ties go to
// left, then up; a decoder settles them in that order, so changing it would corrupt pictures.
int paeth(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up),
              toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return left;
    return toUp <= toUpLeft ? up : upLeft;
}

// The picture's rows, each with the filter that leaves the smallest sum of magnitudes (the
// usual choice, which suits zlib), then compressed.
Bytes compressedRows(const unsigned char* pixels, int width, int height, int channels)
{
    const std::size_t stride = static_cast<std::size_t>(width) * channels;
    Bytes filtered;
    // Each row takes one byte more than its pixels, for the filter's number.
    filtered.reserve((stride + 1) * height);
    Bytes candidate(stride), best(stride);
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = pixels + y * stride;
        const unsigned char* above = y > 0 ? row - stride : nullptr;
        // Below zero means no filter has been tried, so filter 0 is accepted whatever its cost.
        long bestCost = -1;
        int bestFilter = 0;
        for (int filter = 0; filter < 5; ++filter) {
            long cost = 0;
            for (std::size_t i = 0; i < stride; ++i) {
                const std::size_t previous = static_cast<std::size_t>(channels);
                // The same channel of the pixel before, hence `channels` bytes back. Neighbours
                // outside the picture count as 0.
                const int left = i >= previous ? row[i - previous] : 0;
                const int up = above ? above[i] : 0;
                const int upLeft = above && i >= previous ? above[i - previous] : 0;
                // The position in this list is the filter number written to the file, so the order
                // is fixed. The sums are made in int, where left + up can reach 510 without
                // wrapping.
                const int predicted[] = {0, left, up, (left + up) / 2, paeth(left, up, upLeft)};
                // The difference wraps modulo 256: a byte of 3 predicted as 5 is stored as 254,
                // and a decoder adding 5 gets 3 again.
                candidate[i] = static_cast<unsigned char>(row[i] - predicted[filter]);
                // Read as signed, so that 254 costs 2, as the small step down it is.
                cost += std::abs(static_cast<signed char>(candidate[i]));
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                bestFilter = filter;
                // The buffers trade places without copying; the next filter overwrites all of
                // `candidate`.
                best.swap(candidate);
            }
        }
        filtered.push_back(static_cast<unsigned char>(bestFilter));
        filtered.insert(filtered.end(), best.begin(), best.end());
    }
    // The worst case for this input; compress2 then sets `size` to the length really used.
    uLongf size = compressBound(static_cast<uLong>(filtered.size()));
    Bytes out(size);
    // An empty result can stand for failure, because even a zlib stream of no data has a header
    // and a checksum.
    if (compress2(out.data(), &size, filtered.data(), static_cast<uLong>(filtered.size()), 9) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

Bytes compressedRows(const Image& picture)
{
    return compressedRows(picture.rgb.data(), picture.width, picture.height, 3);
}

// colourType 2 is RGB, 6 RGBA.
Bytes header(int width, int height, unsigned char colourType)
{
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes data;
    putUint32(data, static_cast<std::uint32_t>(width));
    putUint32(data, static_cast<std::uint32_t>(height));
    data.insert(data.end(), {8, colourType, 0, 0, 0});  // 8 bits a channel, deflate, no interlace
    putChunk(file, "IHDR", data);
    return file;
}

Bytes header(const Image& picture)
{
    return header(picture.width, picture.height, 2);
}

bool save(const Bytes& file, const std::string& path)
{
    // A failed open leaves the stream in a failed state, in which write does nothing, so the final
    // test reports it too.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

}  // namespace

bool writePng(const Image& picture, const std::string& path)
{
    Bytes file = header(picture);
    const Bytes rows = compressedRows(picture);
    // The file is built in memory and saved last, so a failure here leaves whatever is at `path`
    // untouched.
    if (rows.empty())
        return false;
    putChunk(file, "IDAT", rows);
    putChunk(file, "IEND", {});
    return save(file, path);
}

bool writePng(const RgbaImage& picture, const std::string& path)
{
    Bytes file = header(picture.width, picture.height, 6);
    const Bytes rows = compressedRows(picture.rgba.data(), picture.width, picture.height, 4);
    if (rows.empty())
        return false;
    putChunk(file, "IDAT", rows);
    putChunk(file, "IEND", {});
    return save(file, path);
}

bool writeAnimatedPng(const std::vector<Image>& pictures, int delayMs, const std::string& path)
{
    if (pictures.empty())
        return false;
    Bytes file = header(pictures.front());
    Bytes control;
    putUint32(control, static_cast<std::uint32_t>(pictures.size()));
    putUint32(control, 0);  // loop for ever
    // This has to come before IDAT for a reader to treat the file as animated.
    putChunk(file, "acTL", control);

    // IDAT takes no number: three pictures give fcTL 0, fcTL 1, fdAT 2, fcTL 3, fdAT 4.
    std::uint32_t sequence = 0;  // fcTL and fdAT chunks share one count
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const Image& picture = pictures[i];
        if (picture.width != pictures.front().width || picture.height != pictures.front().height)
            return false;
        Bytes frame;
        putUint32(frame, sequence++);
        putUint32(frame, static_cast<std::uint32_t>(picture.width));
        putUint32(frame, static_cast<std::uint32_t>(picture.height));
        putUint32(frame, 0);  // x offset
        putUint32(frame, 0);  // y offset
        // The field has 16 bits, so the delay must lie between 0 and 65535.
        putUint16(frame, static_cast<std::uint16_t>(delayMs));
        putUint16(frame, 1000);  // the delay is in milliseconds
        frame.insert(frame.end(), {0, 0});  // leave the frame as it is; replace, no blending
        putChunk(file, "fcTL", frame);

        const Bytes rows = compressedRows(picture);
        if (rows.empty())
            return false;
        if (i == 0) {
            putChunk(file, "IDAT", rows);  // the first frame is also the still picture
        } else {
            Bytes data;
            // An fdAT chunk is an IDAT's data with a sequence number in front.
            putUint32(data, sequence++);
            data.insert(data.end(), rows.begin(), rows.end());
            putChunk(file, "fdAT", data);
        }
    }
    putChunk(file, "IEND", {});
    return save(file, path);
}

// Neighbouring boxes share an edge, so each pixel of the part is counted once: 5 columns shrunk to
// 2 give boxes of columns 0 to 1 and 2 to 4.
Image shrunk(const Image& picture, const Geometry& part, int width, int height)
{
    Image small;
    small.width = width;
    small.height = height;
    small.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The source pixels this one stands for: a box of the part, its edges rounded down.
            const int left = part.x + x * part.width / width, right = part.x + (x + 1) * part.width / width;
            const int top = part.y + y * part.height / height, bottom = part.y + (y + 1) * part.height / height;
            // A part smaller than the result would give empty boxes, and a division by zero below.
            const int count = (right - left) * (bottom - top);
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int sy = top; sy < bottom; ++sy)
                    for (int sx = left; sx < right; ++sx)
                        sum += picture.rgb[(sy * static_cast<std::size_t>(picture.width) + sx) * 3 + channel];
                // Adding half the count rounds to the nearest: a sum of 10 over 4 pixels gives 3,
                // not 2.
                small.rgb[(y * static_cast<std::size_t>(width) + x) * 3 + channel] =
                    static_cast<unsigned char>((sum + count / 2) / count);
            }
        }
    return small;
}

// An odd last column or row is left out, so that each box is exactly 2 x 2: a 7 x 5 picture is
// read as 6 x 4 and becomes 3 x 2.
Image halfSize(const Image& picture)
{
    return shrunk(picture, {0, 0, picture.width / 2 * 2, picture.height / 2 * 2}, picture.width / 2,
                  picture.height / 2);
}
