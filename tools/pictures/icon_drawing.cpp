// Draws the icon from cut-out bodies: sampled finely, outlined through a distance map, and
// averaged down to the icon's pixels.
#include "icon_drawing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int samples = 4;  // sample points per icon pixel, across and down
// Colours are kept to steps of this much (of 255): a body's shading becomes a few flat bands,
// which PNG's filters and zlib store in far fewer bytes than a smooth gradient.
constexpr int colourStep = 24;
constexpr unsigned char outlineColour[3] = {24, 24, 24};

// A cut-out's colour and coverage at a point given in its own pixels, bilinearly between the
// four nearest, weighted by their coverage; false where it covers nothing.
bool sample(const RgbaImage& body, double x, double y, double colour[3], double& coverage)
{
    const int left = static_cast<int>(std::floor(x - 0.5)), top = static_cast<int>(std::floor(y - 0.5));
    const double across = x - 0.5 - left, down = y - 0.5 - top;
    double sum[4] = {0, 0, 0, 0};
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
            const int px = left + dx, py = top + dy;
            if (px < 0 || py < 0 || px >= body.width || py >= body.height)
                continue;
            const double weight = (dx ? across : 1 - across) * (dy ? down : 1 - down);
            const unsigned char* pixel = &body.rgba[(static_cast<std::size_t>(py) * body.width + px) * 4];
            const double alpha = pixel[3] / 255.0 * weight;
            for (int c = 0; c < 3; ++c)
                sum[c] += pixel[c] * alpha;
            sum[3] += alpha;
        }
    coverage = sum[3];
    if (coverage <= 0)
        return false;
    for (int c = 0; c < 3; ++c)
        colour[c] = sum[c] / coverage;
    return true;
}

}  // namespace

RgbaImage cutOut(const Image& frame, const Geometry& part, double lift)
{
    int left = part.x + part.width, right = part.x, top = part.y + part.height, bottom = part.y;
    for (int y = part.y; y < part.y + part.height; ++y)
        for (int x = part.x; x < part.x + part.width; ++x) {
            const Rgb c = frame.at(x, y);
            if (c.red + c.green + c.blue > 0) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
    RgbaImage body;
    if (right <= left || bottom <= top)
        return body;
    body.width = right - left;
    body.height = bottom - top;
    body.rgba.assign(static_cast<std::size_t>(body.width) * body.height * 4, 0);
    for (int y = 0; y < body.height; ++y)
        for (int x = 0; x < body.width; ++x) {
            const Rgb c = frame.at(left + x, top + y);
            if (c.red + c.green + c.blue == 0)
                continue;
            unsigned char* pixel = &body.rgba[(static_cast<std::size_t>(y) * body.width + x) * 4];
            const int channels[3] = {c.red, c.green, c.blue};
            for (int i = 0; i < 3; ++i)
                pixel[i] = static_cast<unsigned char>(std::lround(255.0 * std::pow(channels[i] / 255.0, lift)));
            pixel[3] = 255;
        }
    return body;
}

RgbaImage drawIcon(const std::vector<Placement>& bodies, int size, double outline, const unsigned char* background)
{
    // The fine grid: each point's colour and coverage, the bodies laid over one another.
    const int fine = size * samples;
    std::vector<double> colour(static_cast<std::size_t>(fine) * fine * 3, 0.0), cover(static_cast<std::size_t>(fine) * fine, 0.0);
    for (const Placement& placed : bodies) {
        const RgbaImage& body = *placed.body;
        const double scale = placed.width * fine / body.width;  // fine points per cut-out pixel
        const double left = placed.left * fine, top = placed.top * fine;
        for (int y = 0; y < fine; ++y)
            for (int x = 0; x < fine; ++x) {
                double c[3], coverage = 0;
                if (!sample(body, (x + 0.5 - left) / scale, (y + 0.5 - top) / scale, c, coverage))
                    continue;
                const std::size_t at = static_cast<std::size_t>(y) * fine + x;
                for (int i = 0; i < 3; ++i)
                    colour[at * 3 + i] = c[i] * coverage + colour[at * 3 + i] * (1 - coverage);
                cover[at] = coverage + cover[at] * (1 - coverage);
            }
    }

    // The distance of every point to the nearest covered one, in fine points (a chamfer map,
    // within a few per cent of the true distance), for the outline.
    const double far = 1e9;
    std::vector<double> distance(cover.size());
    for (std::size_t i = 0; i < cover.size(); ++i)
        distance[i] = cover[i] >= 0.5 ? 0 : far;
    const double straight = 1.0, diagonal = std::sqrt(2.0);
    const auto relax = [&](int x, int y, int dx, int dy, double step) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= fine || ny >= fine)
            return;
        double& here = distance[static_cast<std::size_t>(y) * fine + x];
        here = std::min(here, distance[static_cast<std::size_t>(ny) * fine + nx] + step);
    };
    for (int y = 0; y < fine; ++y)
        for (int x = 0; x < fine; ++x) {
            relax(x, y, -1, 0, straight);
            relax(x, y, 0, -1, straight);
            relax(x, y, -1, -1, diagonal);
            relax(x, y, 1, -1, diagonal);
        }
    for (int y = fine - 1; y >= 0; --y)
        for (int x = fine - 1; x >= 0; --x) {
            relax(x, y, 1, 0, straight);
            relax(x, y, 0, 1, straight);
            relax(x, y, 1, 1, diagonal);
            relax(x, y, -1, 1, diagonal);
        }

    // Each icon pixel the mean of its fine points: body over outline over the background.
    RgbaImage icon;
    icon.width = icon.height = size;
    icon.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
    const double reach = outline * samples;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const std::size_t at = static_cast<std::size_t>(y * samples + sy) * fine + x * samples + sx;
                    double c[3] = {0, 0, 0}, alpha = 0;
                    const double ring = distance[at] <= reach ? 1.0 : 0.0;
                    for (int i = 0; i < 3; ++i)
                        c[i] = colour[at * 3 + i] * cover[at] + outlineColour[i] * ring * (1 - cover[at]);
                    alpha = cover[at] + ring * (1 - cover[at]);
                    if (background) {
                        for (int i = 0; i < 3; ++i)
                            c[i] += background[i] * (1 - alpha);
                        alpha = 1;
                    }
                    for (int i = 0; i < 3; ++i)
                        sum[i] += c[i];
                    sum[3] += alpha;
                }
            unsigned char* pixel = &icon.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            if (sum[3] <= 0)
                continue;  // transparent, and black, which compresses best
            for (int i = 0; i < 3; ++i)
                pixel[i] = static_cast<unsigned char>(
                    std::min(255L, std::lround(sum[i] / sum[3] / colourStep) * colourStep));
            pixel[3] = static_cast<unsigned char>(std::lround(255.0 * sum[3] / (samples * samples)));
        }
    return icon;
}

RgbaImage onPanel(const RgbaImage& icon, const unsigned char panel[3])
{
    RgbaImage shown = icon;
    for (std::size_t at = 0; at < shown.rgba.size(); at += 4) {
        const double alpha = icon.rgba[at + 3] / 255.0;
        for (int i = 0; i < 3; ++i)
            shown.rgba[at + i] = static_cast<unsigned char>(std::lround(icon.rgba[at + i] * alpha + panel[i] * (1 - alpha)));
        shown.rgba[at + 3] = 255;
    }
    return shown;
}

RgbaImage enlarged(const RgbaImage& picture, int scale)
{
    RgbaImage big;
    big.width = picture.width * scale;
    big.height = picture.height * scale;
    big.rgba.resize(static_cast<std::size_t>(big.width) * big.height * 4);
    for (int y = 0; y < big.height; ++y)
        for (int x = 0; x < big.width; ++x)
            for (int i = 0; i < 4; ++i)
                big.rgba[(static_cast<std::size_t>(y) * big.width + x) * 4 + i] =
                    picture.rgba[(static_cast<std::size_t>(y / scale) * picture.width + x / scale) * 4 + i];
    return big;
}
