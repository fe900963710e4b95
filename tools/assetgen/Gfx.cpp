// Drawing toolkit of the content generator (see Gfx.h).
#include "Gfx.h"

#include <cairo-ft.h>
#include <zlib.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace ag
{

// Takes red, green and blue from bits 16, 8 and 0 and ignores anything above bit 23, so alpha
// comes only from the second argument. 0xffc703 gives 1.0, 199/255 = 0.78 and 3/255 = 0.01.
Color Hex(unsigned rgb, double a)
{
    return Color{((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, a};
}
// Linear blend in which t = 0 returns a and t = 1 returns b, alpha included. Nothing clamps t, so
// a value outside 0 to 1 overshoots the two colours.
Color Mix(const Color& a, const Color& b, double t)
{
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color Lighten(const Color& c, double t)
{
    // The white end takes the alpha of c, so the blend changes the colour and leaves the
    // transparency as it was. Darken does the same with black.
    return Mix(c, Color{1, 1, 1, c.a}, t);
}
Color Darken(const Color& c, double t)
{
    return Mix(c, Color{0, 0, 0, c.a}, t);
}
Color WithAlpha(const Color& c, double a)
{
    return Color{c.r, c.g, c.b, a};
}
void SetColor(cairo_t* cr, const Color& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

namespace pal
{
const Color kWhite = Hex(0xffffff), kBlack = Hex(0x000000), kInk = Hex(0x1d2340), kNavy = Hex(0x002e6d),
            kGold = Hex(0xffc703), kGoldDark = Hex(0xc77800), kPurple = Hex(0x8a4fe0),
            kPurpleDark = Hex(0x4a1f8f), kSky = Hex(0x7fd3ff), kSkyDeep = Hex(0x2f8fe8),
            kGrass = Hex(0x7ed957), kGrassDark = Hex(0x3f9a3a), kCream = Hex(0xfff6e0), kWood = Hex(0xc98a4b),
            kWoodDark = Hex(0x7a4a22), kCoral = Hex(0xff6f61);
}

// ---------------------------------------------------------------------------------------------
// Canvas

Canvas::Canvas(int w, int h) : m_w(std::max(1, w)), m_h(std::max(1, h))
{
    // ARGB32 keeps each pixel as one native-endian 32-bit word with the colours premultiplied by
    // alpha. Desaturate and Darken depend on that layout when they take pixels apart with shifts.
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_w, m_h);
    m_cr = cairo_create(m_surface);
    cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_BEST);
}

// Takes over the caller's reference to the surface, which the destructor drops. The size is only
// recorded here, since the surface already exists with dimensions of its own.
Canvas::Canvas(cairo_surface_t* vectorSurface, int w, int h)
    : m_surface(vectorSurface), m_cr(cairo_create(vectorSurface)), m_w(std::max(1, w)), m_h(std::max(1, h))
{
}

// Finishing makes cairo write out whatever it still holds, so the statuses are read afterwards to
// catch errors from that last write too. Nothing can be drawn on the canvas after this call.
bool Canvas::Finish()
{
    cairo_surface_finish(m_surface);
    return cairo_status(m_cr) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
}

Canvas::~Canvas()
{
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

namespace
{

uint32_t ReadBe32(const unsigned char* p)
{
    // The casts come before the shifts because a byte promotes to signed int, and 0x80 or more
    // shifted by 24 would not fit in one.
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

void AppendBe32(std::string& out, uint32_t v)
{
    const char bytes[4] = {(char)(v >> 24), (char)(v >> 16), (char)(v >> 8), (char)v};
    out.append(bytes, 4);
}

// Lays out one PNG chunk: body length, four-letter type, body, checksum. The length counts the
// body alone, while the checksum covers type and body, which is why the CRC is started on the type
// and then carried on over the body.
void AppendChunk(std::string& out, const char* type, const unsigned char* body, size_t length)
{
    AppendBe32(out, (uint32_t)length);
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(body), length);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, body, (uInt)length);
    AppendBe32(out, (uint32_t)crc);
}

// Cairo hands the file over in pieces of its own choosing, so each call appends to the string that
// SavePng passed as the closure.
cairo_status_t CollectPng(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// cairo's PNG with every row stored unfiltered, the same pixels: libpng's adaptive filters
// pick Paeth and average for most rows of drawn artwork, which the game's start-up then spends
// most of a picture's decoding on undoing (3 of the 6 ms of the 768 by 1024 logo background),
// while unfiltered rows compress smaller here (14.8 MB for all the pictures, against 16.4). The
// other chunks stay as cairo wrote them. False when cairo's file is not what it should be.
bool StoreUnfiltered(const std::string& png, std::string& out)
{
    const unsigned char* d = reinterpret_cast<const unsigned char*>(png.data());
    const size_t size = png.size();
    // 33 bytes are the 8-byte signature plus a whole IHDR chunk (4 length, 4 type, 13 body, 4
    // CRC). This makes the fixed offsets read below, up to 28, lie inside the data.
    if (size < 33 || std::memcmp(d + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t w = ReadBe32(d + 16), h = ReadBe32(d + 20);
    const int depth = d[24], colour = d[25], interlace = d[28];
    // Samples per pixel for each PNG colour type, with 0 for an unknown type. As only 8-bit depth
    // is accepted below, this is also the bytes per pixel, the distance the filters look back to
    // the pixel on the left.
    const int channels = colour == 0 || colour == 3 ? 1
                         : colour == 2              ? 3
                         : colour == 4              ? 2
                         : colour == 6              ? 4
                                                    : 0;
    if (depth != 8 || interlace != 0 || channels == 0 || w == 0 || h == 0)
        return false;
    std::string compressed;
    // The picture data may be split over several IDAT chunks that form one zlib stream, so their
    // bodies are joined before unpacking. Each step skips 12 bytes of length, type and CRC plus
    // the body.
    for (size_t at = 8; at + 12 <= size;)
    {
        const uint32_t length = ReadBe32(d + at);
        // Compared with what is left rather than by adding to the offset. The loop condition keeps
        // the subtraction from wrapping, and because every length is checked here, the second walk
        // over the same chunks needs no check.
        if (length > size - at - 12)
            return false;
        if (std::memcmp(d + at + 4, "IDAT", 4) == 0)
            compressed.append(reinterpret_cast<const char*>(d + at + 8), length);
        at += 12 + (size_t)length;
    }
    const size_t rowBytes = (size_t)w * channels;
    // Each row is preceded by one filter byte, so 768 pixels of 3 channels take 2305 bytes a row.
    std::vector<unsigned char> raw((rowBytes + 1) * h);
    uLongf rawSize = (uLongf)raw.size();
    // rawSize goes in as the room available and comes back as the bytes produced. A stream that is
    // too long fails the call, and one that is too short fails the size comparison.
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                   (uLong)compressed.size()) != Z_OK ||
        rawSize != raw.size())
        return false;
    // Undo each row's filter in place, then mark it unfiltered.
    for (uint32_t y = 0; y < h; ++y)
    {
        unsigned char* row = raw.data() + y * (rowBytes + 1);
        // Points at the pixels of the row above, past its filter byte. The first row has none
        // above it, and its missing neighbours count as 0, as do those left of the first pixel.
        const unsigned char* up = y > 0 ? row - (rowBytes + 1) + 1 : nullptr;
        const int type = row[0];
        unsigned char* px = row + 1;
        // Must run left to right and top to bottom: the filters predict from restored bytes, and
        // a, b and c are read from the same buffer after those bytes have been put back.
        for (size_t i = 0; i < rowBytes; ++i)
        {
            const int a = i >= (size_t)channels ? px[i - channels] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= (size_t)channels ? up[i - channels] : 0;
            int predicted = 0;
            switch (type)
            {
            case 0:
                break;
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) >> 1;
                break;
            case 4:
            {
                // Paeth picks whichever neighbour lies closest to a + b - c, ties going to a, then
                // b. With a = 10, b = 20, c = 12 the target is 18, the distances are 8, 2 and 6,
                // and b is chosen.
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default:
                return false;
            }
            // The cast wraps the sum modulo 256, as PNG filtering requires: 250 + 10 gives 4.
            px[i] = (unsigned char)(px[i] + predicted);
        }
        row[0] = 0;
    }
    // compressBound is the worst case for this input, so the buffer cannot be too small. compress2
    // then lowers packedSize to the bytes really used, and only those go into the chunk.
    uLongf packedSize = compressBound((uLong)raw.size());
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), (uLong)raw.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    out.assign(png, 0, 8);
    bool written = false;
    // Second walk over the chunks: all but IDAT are copied whole, CRC included. The new data takes
    // the place of the first IDAT and later ones are dropped, which keeps the chunk order valid.
    for (size_t at = 8; at + 12 <= size;)
    {
        const uint32_t length = ReadBe32(d + at);
        if (std::memcmp(d + at + 4, "IDAT", 4) != 0)
            out.append(png, at, 12 + (size_t)length);
        else if (!written)
        {
            AppendChunk(out, "IDAT", packed.data(), packedSize);
            written = true;
        }
        at += 12 + (size_t)length;
    }
    return written;
}

} // namespace

// The whole file is built in memory before the target is opened, so a failure in encoding or
// refiltering leaves a file already at that path untouched.
bool Canvas::SavePng(const std::string& path)
{
    cairo_surface_flush(m_surface);
    std::string png, unfiltered;
    if (cairo_surface_write_to_png_stream(m_surface, CollectPng, &png) != CAIRO_STATUS_SUCCESS ||
        !StoreUnfiltered(png, unfiltered))
        return false;
    // A short write fails the picture, as it fails cairo's own writer.
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(unfiltered.data(), 1, unfiltered.size(), file) == unfiltered.size();
    // fclose stands first so that it runs even after a short write. It can also fail by itself,
    // when buffered bytes are written only at closing.
    return std::fclose(file) == 0 && ok;
}

void Canvas::Draw(const Canvas& src, double x, double y, double scale, double alpha)
{
    cairo_save(m_cr);
    // Moving before scaling keeps x and y in the caller's units. At scale 0.5 a source 200 wide
    // covers x to x + 100.
    cairo_translate(m_cr, x, y);
    cairo_scale(m_cr, scale, scale);
    // The source is fixed to the transform in force at this call, so it has to follow the
    // translate and scale. The filter belongs to that source pattern and so can only be set after
    // it.
    cairo_set_source_surface(m_cr, src.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(m_cr, alpha);
    cairo_restore(m_cr);
}

// Blends each pixel toward a grey by amount (0 to 1), then multiplies colour and alpha alike by
// dim, so a dim below 1 also makes the picture more transparent. It edits pixels directly and
// therefore needs an image surface.
void Canvas::Desaturate(double amount, double dim)
{
    cairo_surface_flush(m_surface);
    unsigned char* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < m_h; ++y)
    {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < m_w; ++x)
        {
            uint32_t p = row[x];
            double a = (p >> 24) & 255, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            double l = 0.3 * r + 0.59 * g + 0.11 * b;
            // Lift toward a light grey so disabled parts read as "switched off", not dark.
            double grey = (l * 0.6 + a * 0.4 * 0.75);
            // The channels are premultiplied, so the grey is scaled by alpha as well and runs from
            // 0.3a for black to 0.9a for white, never above alpha. Opaque red has l = 76.5 and a
            // grey of 45.9 + 76.5 = 122.4, so amount 1 and dim 1 store 122 in all three channels.
            r = (r + (grey - r) * amount) * dim;
            g = (g + (grey - g) * amount) * dim;
            b = (b + (grey - b) * amount) * dim;
            a *= dim;
            auto c = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)); };
            row[x] = (c(a) << 24) | (c(r) << 16) | (c(g) << 8) | c(b);
        }
    }
    // Tells cairo that the pixels changed behind its back. It pairs with the flush above, which
    // completes pending drawing before the memory is touched.
    cairo_surface_mark_dirty(m_surface);
}

// Scales the colours and keeps alpha, so the shape stays as opaque as it was. The factor must lie
// in 0 to 1: there is no clamp, and a channel pushed past 255 would run into the bits of its
// neighbour.
void Canvas::Darken(double factor)
{
    cairo_surface_flush(m_surface);
    unsigned char* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    for (int y = 0; y < m_h; ++y)
    {
        uint32_t* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < m_w; ++x)
        {
            uint32_t p = row[x];
            uint32_t r = static_cast<uint32_t>(((p >> 16) & 255) * factor);
            uint32_t g = static_cast<uint32_t>(((p >> 8) & 255) * factor);
            uint32_t b = static_cast<uint32_t>((p & 255) * factor);
            row[x] = (p & 0xff000000u) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(m_surface);
}

// ---------------------------------------------------------------------------------------------
// Paths

void PathRoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Half the shorter side is the largest radius whose corners do not overlap. A 100 by 20 box
    // asked for radius 30 gets 10 and becomes a pill.
    r = std::min({r, w / 2, h / 2});
    // Without a new sub-path, cairo would join the first arc to the current point with a line.
    // Between the arcs that same joining is wanted, as it draws the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void PathStar(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotDeg)
{
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i)
    {
        // Tips and notches alternate at half the tip spacing, 36 degrees for 5 points. Vertex 0 is
        // a tip at rotDeg, and since y grows downward, -90 points it straight up.
        double a = (rotDeg + i * 180.0 / points) * M_PI / 180.0;
        double r = (i % 2) ? inner : outer;
        double x = cx + std::cos(a) * r, y = cy + std::sin(a) * r;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void PathPolygon(cairo_t* cr, double cx, double cy, double radius, int sides, double rotDeg, double round)
{
    cairo_new_sub_path(cr);
    if (round <= 0)
    {
        for (int i = 0; i < sides; ++i)
        {
            double a = (rotDeg + i * 360.0 / sides) * M_PI / 180.0;
            double x = cx + std::cos(a) * radius, y = cy + std::sin(a) * radius;
            if (i == 0)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
        }
        cairo_close_path(cr);
        return;
    }
    // Rounded corners: arcs tangent to both edges at each vertex.
    double half = M_PI / sides;
    // radius * cos(half) is the distance from the centre to the middle of a side, and the corner
    // radius is held to 90% of it. For a hexagon of radius 100 that is 86.6, so the cap is 77.9.
    double rc = std::min(round, radius * std::cos(half) * 0.9);
    double d = rc / std::sin(M_PI / 2 - half); // centre of corner arc, distance from vertex
    for (int i = 0; i < sides; ++i)
    {
        double a = (rotDeg + i * 360.0 / sides) * M_PI / 180.0;
        double ccx = cx + std::cos(a) * (radius - d), ccy = cy + std::sin(a) * (radius - d);
        cairo_arc(cr, ccx, ccy, rc, a - (M_PI / 2 - half), a + (M_PI / 2 - half));
    }
    cairo_close_path(cr);
}

void PathHeart(cairo_t* cr, double cx, double cy, double s)
{
    cairo_new_sub_path(cr);
    // Starts at the bottom tip, runs up the left lobe to the notch and returns down the right lobe
    // with mirrored control points. At s = 100 the tip lies 45 below cy and the notch 30 above it.
    cairo_move_to(cr, cx, cy + s * 0.45);
    cairo_curve_to(cr, cx - s * 0.9, cy - s * 0.15, cx - s * 0.45, cy - s * 0.75, cx, cy - s * 0.3);
    cairo_curve_to(cr, cx + s * 0.45, cy - s * 0.75, cx + s * 0.9, cy - s * 0.15, cx, cy + s * 0.45);
    cairo_close_path(cr);
}

void PathCircle(cairo_t* cr, double cx, double cy, double r)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void PathScallop(cairo_t* cr, double cx, double cy, double r, int bumps, double depth)
{
    cairo_new_sub_path(cr);
    const int steps = bumps * 16;
    for (int i = 0; i <= steps; ++i)
    {
        double a = 2 * M_PI * i / steps - M_PI / 2;
        // The absolute cosine repeats once per bump, so the radius swings between r - depth at the
        // creases and r at the crests. With r = 50 and depth = 6 that is 44 to 50, drawn with 16
        // short lines per bump.
        double rr = r - depth + depth * std::fabs(std::cos(a * bumps / 2.0));
        double x = cx + std::cos(a) * rr, y = cy + std::sin(a) * rr;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// ---------------------------------------------------------------------------------------------
// Shadows and fills

static void BoxBlurA8(unsigned char* data, int w, int h, int stride, int radius)
{
    // A radius of 0 would average each pixel with itself, so the mask is left as it is.
    if (radius < 1)
        return;
    std::vector<unsigned char> tmp(static_cast<size_t>(std::max(w, h)));
    // Three box blurs in a row come close to a Gaussian falloff, where a single one would leave
    // visible straight ramps.
    for (int pass = 0; pass < 3; ++pass)
    {
        for (int y = 0; y < h; ++y)
        {
            unsigned char* row = data + y * stride;
            int sum = 0;
            // Fills the window for x = 0. Positions outside the row repeat the edge pixel, here
            // and in the sliding step, so the sum always holds 2 * radius + 1 values.
            for (int x = -radius; x <= radius; ++x)
                sum += row[std::clamp(x, 0, w - 1)];
            for (int x = 0; x < w; ++x)
            {
                tmp[x] = static_cast<unsigned char>(sum / (2 * radius + 1));
                // Slides the window by one: the pixel entering on the right is added and the one
                // leaving on the left taken off, so the cost does not grow with the radius. Both
                // come from row, which stays unchanged until the finished line is copied back from
                // tmp.
                sum += row[std::min(x + radius + 1, w - 1)] - row[std::max(x - radius, 0)];
            }
            std::memcpy(row, tmp.data(), w);
        }
        for (int x = 0; x < w; ++x)
        {
            int sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += data[std::clamp(y, 0, h - 1) * stride + x];
            for (int y = 0; y < h; ++y)
            {
                tmp[y] = static_cast<unsigned char>(sum / (2 * radius + 1));
                sum += data[std::min(y + radius + 1, h - 1) * stride + x] -
                       data[std::max(y - radius, 0) * stride + x];
            }
            for (int y = 0; y < h; ++y)
                data[y * stride + x] = tmp[y];
        }
    }
}

// Draws the path's silhouette, shifted by dx and dy in the caller's units, as a blurred patch of
// colour. Image canvases blur an alpha mask, vector ones stack translucent outlines. The path
// function may be called many times and on another context, so it must set up whatever it needs
// itself.
void SoftShadow(Canvas& c, const PathFn& path, double dx, double dy, double blur, const Color& color)
{
    if (c.IsVector())
    {
        // No pixels to blur: the silhouette widened in rings, each adding a little of the colour,
        // so the shadow is densest inside and fades over the blur's width, at any scale.
        const int rings = 10;
        cairo_t* cr = c.cr();
        cairo_save(cr);
        cairo_translate(cr, dx, dy);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        for (int i = rings; i >= 1; --i)
        {
            // Each ring carries a tenth of the alpha. At 0.35 that is 0.035, and deep inside the
            // shape the ten fills build up to 1 - 0.965^10, about 0.30.
            SetColor(cr, WithAlpha(color, color.a / rings));
            cairo_new_path(cr);
            path(cr);
            // Set after path() because a path function may change the line width itself, as the
            // one for outlined text in DrawText does. Widths fall from blur to a tenth of it, and
            // half of each lies outside the outline.
            cairo_set_line_width(cr, blur * i / rings);
            cairo_stroke_preserve(cr);
            cairo_fill(cr);
        }
        cairo_restore(cr);
        return;
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, c.w(), c.h());
    cairo_t* m = cairo_create(mask);
    cairo_matrix_t mat;
    // The mask has a context of its own, so it copies the canvas transform to make the path land
    // on the same pixels. The offset comes after it and is therefore scaled and rotated along with
    // the drawing.
    cairo_get_matrix(c.cr(), &mat);
    cairo_set_matrix(m, &mat);
    cairo_translate(m, dx, dy);
    path(m);
    // Blur only around what was drawn: most shadows are small on a large picture.
    double x0, y0, x1, y1;
    cairo_fill_extents(m, &x0, &y0, &x1, &y1);
    bool known = x1 > x0 && y1 > y0;
    if (known)
    {
        // The extents are in user units and the transform may rotate, so all four corners are
        // converted and the box is taken around them. Two opposite corners would not be enough.
        double xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1};
        double dx0 = 1e9, dy0 = 1e9, dx1 = -1e9, dy1 = -1e9;
        for (int i = 0; i < 4; ++i)
        {
            cairo_user_to_device(m, &xs[i], &ys[i]);
            dx0 = std::min(dx0, xs[i]);
            dy0 = std::min(dy0, ys[i]);
            dx1 = std::max(dx1, xs[i]);
            dy1 = std::max(dy1, ys[i]);
        }
        x0 = dx0;
        y0 = dy0;
        x1 = dx1;
        y1 = dy1;
    }
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    cairo_fill(m);
    cairo_destroy(m);
    cairo_surface_flush(mask);
    unsigned char* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    if (!known)
    {
        // The path function stroked by itself: find what it painted.
        int bx0 = c.w(), by0 = c.h(), bx1 = -1, by1 = -1;
        for (int y = 0; y < c.h(); ++y)
            for (int x = 0; x < c.w(); ++x)
                if (data[y * stride + x])
                {
                    bx0 = std::min(bx0, x);
                    bx1 = std::max(bx1, x);
                    by0 = std::min(by0, y);
                    by1 = std::max(by1, y);
                }
        x0 = bx0;
        y0 = by0;
        // The far edges are exclusive, hence the + 1. If nothing was painted the box comes out
        // inverted, from the canvas size down to 0, and the blur is then either skipped below or
        // runs over an empty mask.
        x1 = bx1 + 1;
        y1 = by1 + 1;
    }
    int radius = static_cast<int>(blur / 2 + 0.5);
    // Each of the three blur passes spreads the mask by one radius, so the region grows by three
    // plus 2 pixels of slack. A blur of 8 gives radius 4 and margin 14; a blur below 1 gives
    // radius 0 and a hard shadow.
    int margin = radius * 3 + 2;
    int rx0 = std::clamp(static_cast<int>(std::floor(x0)) - margin, 0, c.w());
    int ry0 = std::clamp(static_cast<int>(std::floor(y0)) - margin, 0, c.h());
    int rx1 = std::clamp(static_cast<int>(std::ceil(x1)) + margin, 0, c.w());
    int ry1 = std::clamp(static_cast<int>(std::ceil(y1)) + margin, 0, c.h());
    if (rx1 > rx0 && ry1 > ry0)
        BoxBlurA8(data + ry0 * stride + rx0, rx1 - rx0, ry1 - ry0, stride, radius);
    cairo_surface_mark_dirty(mask);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    // The mask is already in device pixels, so the canvas transform must not be applied a second
    // time. The colour is then painted through the mask's alpha, still within the caller's clip.
    cairo_identity_matrix(cr);
    SetColor(cr, color);
    cairo_mask_surface(cr, mask, 0, 0);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

// y0 and y1 are positions in user units, not fractions of the shape. Parts of the path above y0 or
// below y1 take the plain end colour. The context keeps its own reference to the pattern, so it
// can be released right after the fill.
void FillVGrad(cairo_t* cr, const PathFn& path, double y0, double y1, const Color& top, const Color& bottom)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_new_path(cr);
    path(cr);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void FillRadial(cairo_t* cr, const PathFn& path, double cx, double cy, double r, const Color& inner,
                const Color& outer)
{
    // The blend starts at radius 0 in the centre and reaches outer at r. Anything in the path
    // beyond r is filled with outer.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
    cairo_new_path(cr);
    path(cr);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The line is centred on the path, so half the width falls on each side. There is no save and
// restore here: colour, width, join and cap stay set on the context afterwards.
void Stroke(cairo_t* cr, const PathFn& path, double width, const Color& color)
{
    cairo_new_path(cr);
    path(cr);
    SetColor(cr, color);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// Builds the piece from back to front: optional shadow, a dark rim filling the whole shape, a
// lighter body, then a white sheen. y0 and y1 should be the shape's top and bottom, since the
// gradients and the shadow size are worked out from them.
void GlossyShape(Canvas& c, const PathFn& path, double y0, double y1, const Color& base, double rim,
                 bool shadow)
{
    cairo_t* cr = c.cr();
    double h = y1 - y0;
    // The shadow grows with the piece but has a minimum: a height of 100 gives offset 5 and blur
    // 8, a height of 20 gives 2 and 3.
    if (shadow)
        SoftShadow(c, path, 0, std::max(2.0, h * 0.05), std::max(3.0, h * 0.08), Hex(0x10183a, 0.35));
    // Rim: the darker edge that makes the piece pop off any background.
    FillVGrad(cr, path, y0, y1, Darken(base, 0.25), Darken(base, 0.5));
    // Body, inset by the rim.
    cairo_save(cr);
    cairo_new_path(cr);
    path(cr);
    // Clipping uses up the path, which is why it is built again before every fill and stroke. The
    // clip lasts until the restore at the end.
    cairo_clip(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    Color top = Lighten(base, 0.35), bottom = Darken(base, 0.12);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 0.55, base.r, base.g, base.b, base.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    if (c.IsVector())
    {
        // A vector file has no operator to cut with: body and sheen over the whole shape, then
        // the rim's band drawn again over their edge (the clip keeps it inside the shape).
        cairo_new_path(cr);
        path(cr);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_pattern_t* s = cairo_pattern_create_linear(0, y0, 0, y0 + h * 0.55);
        cairo_pattern_add_color_stop_rgba(s, 0, 1, 1, 1, 0.55);
        cairo_pattern_add_color_stop_rgba(s, 1, 1, 1, 1, 0.0);
        cairo_new_path(cr);
        path(cr);
        cairo_set_source(cr, s);
        cairo_fill(cr);
        cairo_pattern_destroy(s);
        cairo_pattern_t* edge = cairo_pattern_create_linear(0, y0, 0, y1);
        Color edgeTop = Darken(base, 0.25), edgeBottom = Darken(base, 0.5);
        cairo_pattern_add_color_stop_rgba(edge, 0, edgeTop.r, edgeTop.g, edgeTop.b, edgeTop.a);
        cairo_pattern_add_color_stop_rgba(edge, 1, edgeBottom.r, edgeBottom.g, edgeBottom.b, edgeBottom.a);
        cairo_new_path(cr);
        path(cr);
        cairo_set_source(cr, edge);
        // The stroke is centred on the outline and the clip removes its outer half, so twice the
        // rim leaves one rim's width inside. A rim of 4 is stroked at 8.
        cairo_set_line_width(cr, rim * 2);
        cairo_stroke(cr);
        cairo_pattern_destroy(edge);
        cairo_restore(cr);
        return;
    }
    // The body is drawn in a group so the rim can be cut out of it (DEST_OUT) before it lands.
    cairo_push_group(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_new_path(cr);
    path(cr);
    // DEST_OUT erases what the group holds under the stroke. Without the group it would also erase
    // the rim and the background beneath. Popping the group brings back the normal operator for
    // the paint that follows.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, rim * 2);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    // Sheen: a light wash over the top part, fading out halfway down.
    cairo_pattern_t* s = cairo_pattern_create_linear(0, y0, 0, y0 + h * 0.55);
    cairo_pattern_add_color_stop_rgba(s, 0, 1, 1, 1, 0.55);
    cairo_pattern_add_color_stop_rgba(s, 1, 1, 1, 1, 0.0);
    cairo_push_group(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_set_source(cr, s);
    cairo_fill(cr);
    cairo_new_path(cr);
    path(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // Cuts deeper than the body's edge so a strip of body shows around the sheen. With rim 4 and
    // height 100 the width is 14, which removes 7 inside the outline, 3 more than the rim.
    cairo_set_line_width(cr, rim * 2 + h * 0.06);
    cairo_stroke(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_pattern_destroy(s);
    cairo_restore(cr);
}

void GlossyPanel(Canvas& c, double x, double y, double w, double h, double r, const Color& base, double rim,
                 bool shadow)
{
    GlossyShape(
        c, [=](cairo_t* cr) { PathRoundRect(cr, x, y, w, h, r); }, y, y + h, base, rim, shadow);
}

// ---------------------------------------------------------------------------------------------
// Text

const char* FacePath(Face f)
{
    switch (f)
    {
    case Face::Display:
        return "/usr/share/fonts/truetype/lato/Lato-Black.ttf";
    case Face::Condensed:
        return "/usr/share/fonts/truetype/open-sans/OpenSans-CondBold.ttf";
    case Face::Rounded:
        return "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
    // Uses the same file as Rounded, so both faces give the same letters.
    case Face::RoundedBold:
        return "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
    }
    return "";
}

namespace
{
// Each worker thread has its own FreeType library and faces: FreeType faces are not thread-safe.
struct ThreadFonts
{
    FT_Library lib = nullptr;
    // Both arrays are indexed by the Face value, so that value must stay below 4. Another face
    // needs larger arrays and a longer destructor loop as well as its case in FacePath.
    FT_Face faces[4] = {};
    cairo_font_face_t* cfaces[4] = {};
    ThreadFonts() { FT_Init_FreeType(&lib); }
    ~ThreadFonts()
    {
        for (int i = 0; i < 4; ++i)
        {
            if (cfaces[i])
                cairo_font_face_destroy(cfaces[i]);
        }
        // Faces are released by cairo's user data destroy callbacks; the library may still be
        // referenced by cached scaled fonts, so it is left to process exit.
    }
    // Opens a face on first use and hands out the same one afterwards; the caller does not own it.
    // A failed open returns null and is not remembered, so the next call tries, and reports,
    // again.
    cairo_font_face_t* Get(Face f)
    {
        int i = static_cast<int>(f);
        if (!cfaces[i])
        {
            if (FT_New_Face(lib, FacePath(f), 0, &faces[i]) != 0)
            {
                std::fprintf(stderr, "assetgen: cannot open font %s\n", FacePath(f));
                return nullptr;
            }
            cfaces[i] = cairo_ft_font_face_create_for_ft_face(faces[i], 0);
            static cairo_user_data_key_t key;
            // Cairo does not own the FreeType face it was given. Attaching it as user data closes
            // it only when the last reference to the cairo face goes, which may be later than the
            // destructor above if cairo still has it cached. The key is static because its address
            // is what identifies the entry.
            cairo_font_face_set_user_data(cfaces[i], &key, faces[i],
                                          [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
        }
        return cfaces[i];
    }
};
thread_local ThreadFonts t_fonts;

std::vector<std::string> SplitLines(const std::string& s)
{
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string line;
    while (std::getline(ss, line))
        out.push_back(line);
    // An empty text still yields one empty line, so DrawText can take lines.size() - 1 without
    // wrapping below zero. A newline at the very end adds no extra line.
    if (out.empty())
        out.push_back("");
    return out;
}

void SetFont(cairo_t* cr, const TextStyle& st)
{
    cairo_font_face_t* f = t_fonts.Get(st.face);
    // If the font could not be opened the context keeps the face it had, and the text is still set
    // at the requested size.
    if (f)
        cairo_set_font_face(cr, f);
    cairo_set_font_size(cr, st.size);
}
} // namespace

// Width of the widest line by its advance, plus the outline on both sides. The tiny surface exists
// only to give cairo a context to measure with, so no canvas transform affects the result.
double MeasureText(const std::string& text, const TextStyle& style)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    cairo_t* cr = cairo_create(s);
    SetFont(cr, style);
    double w = 0;
    for (const std::string& line : SplitLines(text))
    {
        cairo_text_extents_t e;
        cairo_text_extents(cr, line.c_str(), &e);
        w = std::max(w, e.x_advance);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return w + style.stroke * 2;
}

// Draws the lines centred on cx and cy, in the order shadow, outline, fill. The style is taken by
// value because it is shrunk here when the text is too wide. The result is the widest advance
// after shrinking, without the outline that MeasureText adds.
double DrawText(Canvas& c, const std::string& text, double cx, double cy, TextStyle st)
{
    if (st.maxWidth > 0)
    {
        double w = MeasureText(text, st);
        if (w > st.maxWidth)
        {
            // Size, outline and shadow offset shrink together so the proportions hold. A measured
            // width of 310 with maxWidth 155 halves all three.
            double k = st.maxWidth / w;
            st.size *= k;
            st.stroke *= k;
            st.shadowDy *= k;
        }
    }
    cairo_t* cr = c.cr();
    cairo_save(cr);
    SetFont(cr, st);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    std::vector<std::string> lines = SplitLines(text);
    double pitch = st.size * st.lineGap;
    double total = pitch * (lines.size() - 1);
    // Cap height centring: looks right for the upper-case words the game draws.
    double capH = st.size * 0.72;
    double maxW = 0;
    auto path = [&](cairo_t* ctx)
    {
        // The font is set again here because SoftShadow runs this on its mask's context, which
        // knows nothing of the font chosen on the canvas.
        SetFont(ctx, st);
        for (size_t i = 0; i < lines.size(); ++i)
        {
            cairo_text_extents_t e;
            cairo_text_extents(ctx, lines[i].c_str(), &e);
            double x = cx - e.x_advance / 2;
            // Places the baseline. At size 40 with lineGap 1.2 the pitch is 48 and the cap height
            // 28.8, so two lines sit at cy - 9.6 and cy + 38.4, and the capitals span 38.4 either
            // side of cy.
            double y = cy - total / 2 + i * pitch + capH / 2;
            cairo_move_to(ctx, x, y);
            cairo_text_path(ctx, lines[i].c_str());
        }
    };
    for (const std::string& line : lines)
    {
        cairo_text_extents_t e;
        cairo_text_extents(cr, line.c_str(), &e);
        maxW = std::max(maxW, e.x_advance);
    }
    if (st.shadowDy > 0)
    {
        auto shadowPath = [&](cairo_t* ctx)
        {
            path(ctx);
            if (st.stroke > 0)
            {
                // The shadow follows the outlined letters.
                cairo_set_line_width(ctx, st.stroke * 2);
                cairo_set_line_join(ctx, CAIRO_LINE_JOIN_ROUND);
                // Paints the outline straight away but keeps the path, so SoftShadow can still
                // measure and fill the letters.
                cairo_stroke_preserve(ctx);
            }
        };
        SoftShadow(c, shadowPath, 0, st.shadowDy, std::max(1.5, st.shadowDy * 0.8), st.shadowColor);
    }
    // Drawn at twice the width and before the fill, which then covers the inner half. The letters
    // keep their weight and st.stroke shows around them.
    if (st.stroke > 0)
    {
        cairo_new_path(cr);
        path(cr);
        SetColor(cr, st.strokeColor);
        cairo_set_line_width(cr, st.stroke * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    path(cr);
    // A second colour with any alpha turns on the gradient, which runs from the top of the first
    // line's capitals to the last baseline. All lines share this one blend instead of each
    // repeating it.
    if (st.fill2.a > 0)
    {
        cairo_pattern_t* p =
            cairo_pattern_create_linear(0, cy - total / 2 - capH / 2, 0, cy + total / 2 + capH / 2);
        cairo_pattern_add_color_stop_rgba(p, 0, st.fill.r, st.fill.g, st.fill.b, st.fill.a);
        cairo_pattern_add_color_stop_rgba(p, 1, st.fill2.r, st.fill2.g, st.fill2.b, st.fill2.a);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    else
    {
        SetColor(cr, st.fill);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    return maxW;
}

} // namespace ag
