// File writers of the content generator (see Writers.h).
#include "Writers.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <tuple>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ag
{

// The error_code form reports failure instead of throwing. A directory that already exists is no
// error, so calling this repeatedly for the same path is fine.
bool EnsureDir(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return !ec;
}

// Writes under a temporary name beside the target and then renames it, so the target itself is
// never opened for writing. Binary mode keeps line ends as given on each platform.
bool WriteTextFile(const std::string& path, const std::string& text)
{
    std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f)
            return false;
        f << text;
        if (!f.good())
            return false;
    }
    // The block above has closed the stream by now, which flushes its buffer; the rename must not
    // come earlier.
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

// Printable ASCII, codes 32 to 126, so 95 characters starting with the space. Both the glyph list
// and the kerning pairs are built from it.
std::string FontCharset()
{
    std::string s;
    for (int c = 32; c < 127; ++c)
        s.push_back(static_cast<char>(c));
    return s;
}

// ---------------------------------------------------------------------------------------------
// Bitmap fonts

namespace
{

// One channel of coverage from 0 to 1, row by row. get returns 0 outside the picture, so blurring
// and shifting can read past the rim; at does no check and needs valid coordinates.
struct Plane
{
    int w = 0, h = 0;
    std::vector<float> a;
    Plane(int w_, int h_) : w(w_), h(h_), a(static_cast<size_t>(w_) * h_, 0.f) {}
    float& at(int x, int y) { return a[static_cast<size_t>(y) * w + x]; }
    float get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0.f;
        return a[static_cast<size_t>(y) * w + x];
    }
};

// Round outline: the coverage grown by a disc of the given radius (anti-aliased edge).
Plane Dilate(const Plane& p, int radius)
{
    // Same size as the input, so the caller must have left a margin for the growth.
    Plane out(p.w, p.h);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
        {
            float m = 0;
            for (int dy = -radius - 1; dy <= radius + 1; ++dy)
                for (int dx = -radius - 1; dx <= radius + 1; ++dx)
                {
                    float v = p.get(x + dx, y + dy);
                    // The weight k is at most 1, so a value no larger than the present maximum
                    // cannot raise it; this spares the square root for most offsets.
                    if (v <= m)
                        continue;
                    float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    // Full weight up to the radius, then a fall to 0 over one pixel. With radius
                    // 2, a distance of 2 gives 1, 2.24 gives about 0.76 and 3 gives 0.
                    float k = std::clamp(radius + 0.5f - d + 0.5f, 0.f, 1.f);
                    m = std::max(m, v * k);
                }
            out.at(x, y) = m;
        }
    return out;
}

// A finished character cell. Offsets and advance go into the description file, x and y are its
// place on the page and stay 0 for characters without pixels.
struct Glyph
{
    int code = 0;
    int w = 0, h = 0;
    int xoff = 0, yoff = 0, adv = 0;
    int x = 0, y = 0;
    std::vector<uint32_t> rgba; // straight alpha, 0xAARRGGBB
};

} // namespace

// Renders each character with outline and shadow into its own cell, packs the cells on one page
// and writes the PNG, then the text description. Any failure fills err, which must not be null,
// and returns false.
bool WriteBitmapFont(const std::string& dir, const FontSpec& spec, std::string* err)
{
    FT_Library lib;
    if (FT_Init_FreeType(&lib) != 0)
    {
        *err = "FreeType init failed";
        return false;
    }
    FT_Face face;
    if (FT_New_Face(lib, FacePath(spec.face), 0, &face) != 0)
    {
        *err = std::string("cannot open font ") + FacePath(spec.face);
        FT_Done_FreeType(lib);
        return false;
    }
    // Width 0 tells FreeType to use the same value as the height, given in pixels.
    FT_Set_Pixel_Sizes(face, 0, spec.size);
    const int st = spec.stroke, sh = spec.shadow;
    const int sx = sh / 2, sy = sh; // shadow falls down and slightly right
    // FreeType metrics are in 1/64 pixel, so the shift gives whole pixels. The descender is
    // negative, so subtracting it adds height: ascender 30, descender -8 and stroke 2 give a line
    // height of 42.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(face->size->metrics.descender >> 6);
    const int lineHeight = ascender - descender + st * 2;
    const int base = ascender + st;

    std::vector<Glyph> glyphs;
    for (char ch : FontCharset())
    {
        unsigned code = static_cast<unsigned char>(ch);
        // The face has a single glyph slot that the next load overwrites, so pixels and metrics
        // are copied out within this pass.
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        {
            *err = "glyph missing: " + std::to_string(code);
            FT_Done_Face(face);
            FT_Done_FreeType(lib);
            return false;
        }
        FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        Glyph out;
        out.code = static_cast<int>(code);
        // Adding 32 before the shift rounds to the nearest pixel: 1000 is 15.6 pixels and becomes
        // 16. The stroke widens the step so that neighbouring outlines get room.
        out.adv = static_cast<int>((g->advance.x + 32) >> 6) + st;
        // The space has no bitmap but still moves the pen, so it is kept with size 0 and its
        // advance.
        if (bm.width == 0 || bm.rows == 0)
        {
            out.w = out.h = 0;
            out.xoff = out.yoff = 0;
            glyphs.push_back(std::move(out));
            continue;
        }
        // Room for the outline plus one pixel for its soft edge on all sides; the shadow needs
        // more only at the right and bottom.
        int pad = st + 1;
        int w = static_cast<int>(bm.width) + pad * 2 + sx;
        int h = static_cast<int>(bm.rows) + pad * 2 + sy;
        Plane fill(w, h);
        // FreeType renders one byte of coverage per pixel in this mode. Rows are pitch bytes
        // apart, which may exceed the width.
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x)
                fill.at(static_cast<int>(x) + pad, static_cast<int>(y) + pad) =
                    bm.buffer[y * bm.pitch + x] / 255.f;
        Plane outline = st > 0 ? Dilate(fill, st) : fill;
        out.w = w;
        out.h = h;
        // The cell starts pad pixels before the ink, so the offset moves back by as much to leave
        // the ink where the font wants it.
        out.xoff = g->bitmap_left - pad;
        out.yoff = base - g->bitmap_top - pad + st;
        out.rgba.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                float f = fill.get(x, y);
                // Without a stroke the outline plane is just the fill, so it must not be counted
                // as an outline; it still serves as the shape that casts the shadow.
                float s = st > 0 ? outline.get(x, y) : 0.f;
                // Reading up and left of the pixel moves the shadow down and right.
                float d = sh > 0 ? outline.get(x - sx, y - sy) * 0.85f : 0.f;
                float back = s + (1 - s) * d; // black layers: outline over shadow
                float a = f + (1 - f) * back; // white fill over them
                // The colour is the share of white in the total coverage, and the test avoids
                // dividing by zero. A fill of 0.5 over a full outline gives alpha 1 and white 0.5,
                // stored as 0xFF808080.
                float white = a > 0 ? f / a : 0.f;
                uint32_t A = static_cast<uint32_t>(std::lround(std::clamp(a, 0.f, 1.f) * 255));
                uint32_t V = static_cast<uint32_t>(std::lround(std::clamp(white, 0.f, 1.f) * 255));
                out.rgba[static_cast<size_t>(y) * w + x] = (A << 24) | (V << 16) | (V << 8) | V;
            }
        glyphs.push_back(std::move(out));
    }
    // Kerning pairs among letters and digits, when the face has a kerning table.
    std::vector<std::tuple<int, int, int>> kerns;
    // Tries all 62 x 62 ordered pairs, since the distance for A before V need not be that for V
    // before A.
    if (FT_HAS_KERNING(face))
    {
        std::string alnum;
        for (char ch : FontCharset())
            if (std::isalnum(static_cast<unsigned char>(ch)))
                alnum.push_back(ch);
        for (char a : alnum)
            for (char b : alnum)
            {
                FT_Vector k;
                FT_UInt ga = FT_Get_Char_Index(face, static_cast<unsigned char>(a));
                FT_UInt gb = FT_Get_Char_Index(face, static_cast<unsigned char>(b));
                if (FT_Get_Kerning(face, ga, gb, FT_KERNING_DEFAULT, &k) == 0)
                {
                    // Again 1/64 pixel, rounded: -64 becomes -1. Pairs that round to 0 are left
                    // out, as they would only lengthen the file.
                    int amount = static_cast<int>((k.x + 32) >> 6);
                    if (amount != 0)
                        kerns.emplace_back(static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                           amount);
                }
            }
    }
    // Kerning was the last use of the face; the glyphs hold their own pixels. The error exits
    // above free both handles as well.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    // Shelf packing, tallest first; 2 pixels between glyphs so filtering never bleeds.
    std::vector<Glyph*> order;
    // Pointers into glyphs, so that vector must not grow from here on. Sorting them leaves glyphs
    // in character order for the description file.
    order.reserve(glyphs.size());
    for (Glyph& g : glyphs)
        order.push_back(&g);
    // The stable sort keeps equal heights in character order, so the page layout is repeatable.
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->h > b->h; });
    int x = 1, y = 1, shelf = 0;
    for (Glyph* g : order)
    {
        if (g->w == 0)
            continue;
        // Starts a new shelf when the cell and its right margin do not fit: at x = 240 a cell 20
        // wide needs 261 and would overrun a page of 256.
        if (x + g->w + 1 > spec.pageW)
        {
            x = 1;
            y += shelf + 2;
            shelf = 0;
        }
        // There is only one page, so running out of height is an error rather than a reason to
        // begin another.
        if (y + g->h + 1 > spec.pageH)
        {
            *err = "font page too small for " + spec.name;
            return false;
        }
        g->x = x;
        g->y = y;
        x += g->w + 2;
        shelf = std::max(shelf, g->h);
    }
    Canvas page(spec.pageW, spec.pageH);
    // Cairo must finish its own drawing before the memory is touched, and be told through
    // mark_dirty afterwards, or it may work from stale contents.
    cairo_surface_flush(page.surface());
    unsigned char* data = cairo_image_surface_get_data(page.surface());
    int stride = cairo_image_surface_get_stride(page.surface());
    for (const Glyph& g : glyphs)
    {
        for (int yy = 0; yy < g.h; ++yy)
        {
            uint32_t* row = reinterpret_cast<uint32_t*>(data + (g.y + yy) * stride);
            for (int xx = 0; xx < g.w; ++xx)
            {
                uint32_t p = g.rgba[static_cast<size_t>(yy) * g.w + xx];
                uint32_t a = p >> 24, v = p & 255;
                // The added 127 rounds the division to the nearest value: white 128 at alpha 128
                // is stored as 64.
                uint32_t pv = (v * a + 127) / 255; // cairo stores premultiplied colour
                row[g.x + xx] = (a << 24) | (pv << 16) | (pv << 8) | pv;
            }
        }
    }
    cairo_surface_mark_dirty(page.surface());
    std::string pageName = spec.name + "_0.png";
    if (!page.SavePng(dir + "/" + pageName))
    {
        *err = "cannot write " + pageName;
        return false;
    }
    std::ostringstream f;
    f << "info face=\"" << spec.name << "\" size=" << spec.size << " bold=1 italic=0 charset=\"\" unicode=1"
      << " stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=2,2 outline=" << spec.stroke << "\n";
    f << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << spec.pageW
      << " scaleH=" << spec.pageH << " pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n";
    f << "page id=0 file=\"" << pageName << "\"\n";
    // Counts the characters without pixels too, since each of them has a line below.
    f << "chars count=" << glyphs.size() << "\n";
    for (const Glyph& g : glyphs)
    {
        f << "char id=" << g.code << " x=" << g.x << " y=" << g.y << " width=" << g.w << " height=" << g.h
          << " xoffset=" << g.xoff << " yoffset=" << g.yoff << " xadvance=" << g.adv << " page=0 chnl=15\n";
    }
    // The section is left out altogether when no pair needs a correction.
    if (!kerns.empty())
    {
        f << "kernings count=" << kerns.size() << "\n";
        for (const auto& [a, b, amount] : kerns)
            f << "kerning first=" << a << " second=" << b << " amount=" << amount << "\n";
    }
    if (!WriteTextFile(dir + "/" + spec.name + ".fnt", f.str()))
    {
        *err = "cannot write " + spec.name + ".fnt";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sprite sheets

namespace
{
// The part of a frame that is kept, in frame pixels with y down. It is at least 1 x 1.
struct Trim
{
    int x = 0, y = 0, w = 1, h = 1;
};

// Finds the smallest box around the visible pixels, then adjusts it so that the sheet can give its
// centre offset in whole pixels.
Trim TrimFrame(const Canvas& c)
{
    cairo_surface_t* s = c.surface();
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    int x0 = c.w(), y0 = c.h(), x1 = -1, y1 = -1;
    for (int y = 0; y < c.h(); ++y)
    {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        // Alpha of 2 or less counts as empty, so the faint tail of a blur does not enlarge the
        // box.
        for (int x = 0; x < c.w(); ++x)
            if ((row[x] >> 24) > 2)
            {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    Trim t;
    if (x1 < 0)
    {
        // Empty frame: keep one transparent pixel in the middle.
        t.x = c.w() / 2;
        t.y = c.h() / 2;
        t.w = 1 + ((c.w() & 1) ? 0 : 0);
        t.h = 1;
    }
    else
    {
        t = Trim{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }
    // Keep the centre offset a whole number: widen by one pixel where the parity needs it.
    if (((2 * t.x + t.w - c.w()) & 1) != 0)
    {
        if (t.x + t.w < c.w())
            ++t.w;
        else if (t.x > 0)
        {
            --t.x;
            ++t.w;
        }
    }
    if (((2 * t.y + t.h - c.h()) & 1) != 0)
    {
        if (t.y + t.h < c.h())
            ++t.h;
        else if (t.y > 0)
        {
            --t.y;
            ++t.h;
        }
    }
    return t;
}

std::string Rect(int x, int y, int w, int h)
{
    return "{{" + std::to_string(x) + "," + std::to_string(y) + "},{" + std::to_string(w) + "," +
           std::to_string(h) + "}}";
}
std::string Pt(int x, int y)
{
    return "{" + std::to_string(x) + "," + std::to_string(y) + "}";
}
} // namespace

// Trims the frames, packs them in their given order, copies them onto one texture and describes
// each so that it can be placed as if untrimmed. The PNG is written before the plist that names
// it.
bool WriteSpriteSheet(const std::string& dir, const std::string& name, const Frames& frames, std::string* err)
{
    if (frames.empty())
    {
        *err = "sheet without frames: " + name;
        return false;
    }
    std::vector<Trim> trims;
    long area = 0;
    int maxW = 0;
    for (const auto& f : frames)
    {
        trims.push_back(TrimFrame(*f));
        // Each frame is charged with its 2 pixel gap, in the area and in maxW, so a shelf holding
        // just the widest frame still fits.
        area += static_cast<long>(trims.back().w + 2) * (trims.back().h + 2);
        maxW = std::max(maxW, trims.back().w + 2);
    }
    int width = 64;
    // Doubles the width until a square of that side has a quarter more area than the frames need.
    // Ten frames of 62 x 62 need 40960, with the reserve 51200, so 128 is too small and 256 is
    // taken.
    while (width < maxW || static_cast<long>(width) * width < area * 5 / 4)
        width *= 2;
    width = std::max(width, maxW);
    // Shelf packing in frame order (frames of one effect are much alike, so this packs well).
    std::vector<std::pair<int, int>> pos(frames.size());
    int x = 1, y = 1, shelf = 0;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (x + trims[i].w + 1 > width)
        {
            x = 1;
            y += shelf + 2;
            shelf = 0;
        }
        pos[i] = {x, y};
        x += trims[i].w + 2;
        shelf = std::max(shelf, trims[i].h);
    }
    // The height follows from the packing and is not rounded to a power of two.
    int height = y + shelf + 1;
    Canvas tex(width, height);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        cairo_t* cr = tex.cr();
        cairo_save(cr);
        // The whole frame is the source, shifted so that its trimmed part falls on the cell. The
        // clip keeps the rest out; without it the source operator would also wipe the frames
        // already placed.
        cairo_rectangle(cr, pos[i].first, pos[i].second, trims[i].w, trims[i].h);
        cairo_clip(cr);
        cairo_set_source_surface(cr, frames[i]->surface(), pos[i].first - trims[i].x,
                                 pos[i].second - trims[i].y);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    if (!tex.SavePng(dir + "/" + name + ".png"))
    {
        *err = "cannot write " + name + ".png";
        return false;
    }
    std::ostringstream p;
    p << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n\t<key>frames</key>\n\t<dict>\n";
    for (size_t i = 0; i < frames.size(); ++i)
    {
        char fname[160];
        // Frame names count from 1 with four digits, for example boom_0001.png for a sheet named
        // boom, so sorting by name gives playing order.
        std::snprintf(fname, sizeof fname, "%s_%04zu.png", name.c_str(), i + 1);
        const Trim& t = trims[i];
        int W = frames[i]->w(), H = frames[i]->h();
        // Distance from the frame's centre to the box's centre, with y up, hence the swapped
        // signs. For a 100 x 100 frame and a box at (10, 20) of 32 x 40 this is (-24, 10). Both
        // divisions are exact thanks to the widening in TrimFrame.
        int ox = (2 * t.x + t.w - W) / 2;
        int oy = (H - (2 * t.y + t.h)) / 2;
        p << "\t\t<key>" << fname << "</key>\n\t\t<dict>\n"
          << "\t\t\t<key>frame</key>\n\t\t\t<string>" << Rect(pos[i].first, pos[i].second, t.w, t.h)
          << "</string>\n"
          << "\t\t\t<key>offset</key>\n\t\t\t<string>" << Pt(ox, oy) << "</string>\n"
          << "\t\t\t<key>rotated</key>\n\t\t\t<false/>\n"
          << "\t\t\t<key>sourceColorRect</key>\n\t\t\t<string>" << Rect(t.x, t.y, t.w, t.h) << "</string>\n"
          << "\t\t\t<key>sourceSize</key>\n\t\t\t<string>" << Pt(W, H) << "</string>\n"
          << "\t\t</dict>\n";
    }
    p << "\t</dict>\n\t<key>metadata</key>\n\t<dict>\n"
      << "\t\t<key>format</key>\n\t\t<integer>2</integer>\n"
      << "\t\t<key>size</key>\n\t\t<string>" << Pt(width, height) << "</string>\n"
      << "\t\t<key>textureFileName</key>\n\t\t<string>" << name << ".png</string>\n"
      << "\t</dict>\n</dict>\n</plist>\n";
    if (!WriteTextFile(dir + "/" + name + ".plist", p.str()))
    {
        *err = "cannot write " + name + ".plist";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Particle systems

bool WriteParticlePlist(const std::string& path, const std::map<std::string, double>& values,
                        const std::string& texture, std::string* err)
{
    // The map is sorted by key, so equal values give an identical file whatever the order of
    // insertion.
    std::ostringstream p;
    p << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& [key, v] : values)
    {
        p << "\t<key>" << key << "</key>\n";
        // Whole numbers become integer entries, so 90 is written as 90 and 0.5 as a real. The
        // limit keeps the cast well inside the range of long long; larger values take the real
        // form with six significant digits.
        if (v == std::floor(v) && std::fabs(v) < 1e9)
            p << "\t<integer>" << static_cast<long long>(v) << "</integer>\n";
        else
        {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.6g", v);
            p << "\t<real>" << buf << "</real>\n";
        }
    }
    p << "\t<key>textureFileName</key>\n\t<string>" << texture << "</string>\n";
    p << "</dict>\n</plist>\n";
    if (!WriteTextFile(path, p.str()))
    {
        *err = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace ag
