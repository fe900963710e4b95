// Procedural content for the engine demo: a 5x7 pixel font rendered into a .fnt page,
// rounded tiles and buttons, an 8-frame sprite sheet and two particle emitters.
#include "DemoContent.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "engine/Texture.h"

namespace demo
{

namespace
{

// 5x7 glyphs, one string of 7 rows of 5 columns each ('#' = lit).
struct GlyphBits
{
    char ch;
    // Rows run top to bottom with no separators, 35 characters in all, so the dot in column rx of
    // row ry is character ry * 5 + rx. In 'A' the first five characters, " ### ", are the top row
    // and the next five, "#   #", the second.
    const char* rows;
};
// The position in this table decides a glyph's cell in the font page, while ch becomes its id in
// the .fnt. A new glyph needs just a new entry, because the page height and the character count
// are computed from the table's size. There are no lower-case letters, so text for this font has
// to be upper case.
const GlyphBits kGlyphs[] = {
    {'A', " ### #   ##   #######   ##   ##   #"}, {'B', "#### #   ##### #   ##   ##   ##### "},
    {'C', " ### #   ##    #    #    #   # ### "}, {'D', "#### #   ##   ##   ##   ##   ##### "},
    {'E', "######    #### #    #    #    #####"}, {'F', "######    #### #    #    #    #    "},
    {'G', " ### #   ##    # ####   ##   # ### "}, {'H', "#   ##   #######   ##   ##   ##   #"},
    {'I', " ###   #    #    #    #    #   ### "}, {'J', "  ###   #    #    # #  # #  #  ##  "},
    {'K', "#   ##  # # #  ##   # #  #  # #   #"}, {'L', "#    #    #    #    #    #    #####"},
    {'M', "#   ### ### # ##   ##   ##   ##   #"}, {'N', "#   ###  ## # ##  ###   ##   ##   #"},
    {'O', " ### #   ##   ##   ##   ##   # ### "}, {'P', "#### #   ##   ##### #    #    #    "},
    {'Q', " ### #   ##   ##   ## # ##  #  ## #"}, {'R', "#### #   ##   ##### # #  #  # #   #"},
    {'S', " ### #   ##     ###     ##   # ### "}, {'T', "#####  #    #    #    #    #    #  "},
    {'U', "#   ##   ##   ##   ##   ##   # ### "}, {'V', "#   ##   ##   ##   # # #  # #   #  "},
    {'W', "#   ##   ##   ## # ## # ### ###   #"}, {'X', "#   ##   # # #   #   # # #   ##   #"},
    {'Y', "#   ##   # # #   #    #    #    #  "}, {'Z', "#####    #   #   #   #   #    #####"},
    {'0', " ### #   ##  ### # ###  ##   # ### "}, {'1', "  #   ##    #    #    #    #   ### "},
    {'2', " ### #   #    #  ##  #   #    #####"}, {'3', " ### #   #    #  ##     ##   # ### "},
    {'4', "   #   ##  # # #  # #####   #    # "}, {'5', "######    ####     #    ##   # ### "},
    {'6', " ### #    #    #### #   ##   # ### "}, {'7', "#####    #   #   #   #    #    #   "},
    {'8', " ### #   ##   # ### #   ##   # ### "}, {'9', " ### #   ##   # ####    #    # ### "},
    {'-', "                ###                "}, {'.', "                              ##   "},
    {'!', "  #    #    #    #    #         #  "}, {'/', "    #    #   #   #   #   #    #    "},
};

// Scales the whole font: with 3, a glyph is 15 x 21 pixels. The "size=21" in the .fnt header is
// typed by hand and has to follow if this changes.
const int kCell = 3; // pixels per font dot
const int kGlyphW = 5 * kCell, kGlyphH = 7 * kCell;

// Binary mode keeps the line ends as written on any platform. A file that could not be opened
// leaves the stream failed, so the one test at the end covers opening as well as writing.
bool writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return (bool)out;
}

// An RGBA picture in memory, four bytes a pixel, row 0 first. It starts zero-filled, so pixels
// that are not drawn stay fully transparent, which is what cuts out the rounded corners and the
// space around glyphs.
struct Canvas
{
    int w, h;
    std::vector<uint8_t> px;
    Canvas(int cw, int ch) : w(cw), h(ch), px((size_t)cw * ch * 4, 0) {}
    void set(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        // Pixels outside the canvas are dropped, so shapes may overlap the border. Those inside
        // are replaced, not blended, which makes the drawing order matter to callers.
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        // The cast comes first so that the product is computed in size_t. On a canvas 64 wide,
        // pixel (2, 1) starts at byte (64 + 2) * 4 = 264.
        uint8_t* p = &px[((size_t)y * w + x) * 4];
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    }
    bool save(const std::string& path) const
    {
        return eng::saveImageRGBA(path, px.data(), w, h, eng::ImageFormat::PNG);
    }
};

// A rounded rectangle with a vertical shade and a light rim.
void roundedRect(Canvas& c, int x0, int y0, int w, int h, int radius, int r, int g, int b)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Distance of the pixel's centre outside the box inset by radius on all sides, zero
            // within it. With w = 60 and radius = 12, x = 0 gives 11.5, x = 11 gives 0.5, and x =
            // 12 to 47 give 0. Only in the corners are dx and dy both above zero, and there d
            // becomes a circle's radius.
            float dx = std::fmax(0.f, std::fmax(radius - x - 0.5f, x + 0.5f - (w - radius)));
            float dy = std::fmax(0.f, std::fmax(radius - y - 0.5f, y + 0.5f - (h - radius)));
            float d = std::sqrt(dx * dx + dy * dy);
            // Coverage falls from 1 to 0 over one pixel around the curve: 0.5 at d = radius. Along
            // the straight sides d is at most radius - 0.5, so they stay fully opaque. The corner
            // pixel at radius 12 has d of about 16.3 and is skipped.
            float a = std::fmin(1.f, std::fmax(0.f, radius - d + 0.5f));
            if (a <= 0.f)
                continue;
            // Brightness runs from 1.15 at the top row down to about 0.8 at the bottom.
            float shade = 1.15f - 0.35f * (float)y / (float)h;
            // At radius 12 the rim is where d exceeds 9.5, which is the outer two pixels along a
            // straight side (11.5 and 10.5).
            bool rim = d > radius - 2.5f || y < 2;
            float k = rim ? 1.3f : shade;
            // The clamp is needed because brightening can pass 255, as 230 * 1.3 = 299 does for
            // the tile, and a float that large does not fit the cast to a byte.
            c.set(x0 + x, y0 + y, (uint8_t)std::fmin(255.f, r * k), (uint8_t)std::fmin(255.f, g * k),
                  (uint8_t)std::fmin(255.f, b * k), (uint8_t)(a * 255.f));
        }
}

// Fills a particle property list from the few values that differ between the effects. The spreads
// are shares of the main values: 30% of the speed, 25% of the life and 40% of the size, so a speed
// of 260 varies by 78. The end colour keeps 80% of the red but 30% of green and blue, so sparks
// redden as they fade out.
std::string emitter(double duration, int maxParticles, double rate, double life, double speed,
                    double angleVar, double gravityY, double startSize, double r, double g, double b)
{
    char buf[4096];
    // The arguments after the template must keep the order of its placeholders, which is not that
    // of the parameters: maxParticles, the only %d, comes before duration.
    std::snprintf(buf, sizeof buf, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><integer>%d</integer><key>duration</key><real>%g</real>
<key>emissionRate</key><real>%g</real><key>angle</key><real>90</real><key>angleVariance</key><real>%g</real>
<key>speed</key><real>%g</real><key>speedVariance</key><real>%g</real>
<key>particleLifespan</key><real>%g</real><key>particleLifespanVariance</key><real>%g</real>
<key>sourcePositionx</key><real>0</real><key>sourcePositiony</key><real>0</real>
<key>sourcePositionVariancex</key><real>6</real><key>sourcePositionVariancey</key><real>2</real>
<key>emitterType</key><integer>0</integer><key>gravityx</key><real>0</real><key>gravityy</key><real>%g</real>
<key>radialAcceleration</key><real>0</real><key>tangentialAcceleration</key><real>0</real>
<key>startParticleSize</key><real>%g</real><key>startParticleSizeVariance</key><real>%g</real>
<key>finishParticleSize</key><real>4</real><key>finishParticleSizeVariance</key><real>2</real>
<key>rotationStart</key><real>0</real><key>rotationEnd</key><real>180</real>
<key>startColorRed</key><real>%g</real><key>startColorGreen</key><real>%g</real><key>startColorBlue</key><real>%g</real>
<key>startColorAlpha</key><real>1</real><key>startColorVarianceRed</key><real>0.1</real>
<key>startColorVarianceGreen</key><real>0.1</real><key>startColorVarianceBlue</key><real>0.1</real>
<key>finishColorRed</key><real>%g</real><key>finishColorGreen</key><real>%g</real><key>finishColorBlue</key><real>%g</real>
<key>finishColorAlpha</key><real>0</real>
<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</integer>
<key>textureFileName</key><string>spark.png</string>
</dict></plist>
)",
                  maxParticles, duration, rate, angleVar, speed, speed * 0.3, life, life * 0.25, gravityY,
                  startSize, startSize * 0.4, r, g, b, r * 0.8, g * 0.3, b * 0.3);
    return buf;
}

} // namespace

// File names are appended straight to dir, so it must end with a separator. The paths in out are
// filled in even if a write fails, so the caller has to check the result before using them.
bool writeContent(const std::string& dir, Content& out)
{
    // Collected with &=, which does not short-circuit: after one failure the remaining files are
    // still written, and the result stays false.
    bool ok = true;

    // Font page: glyphs in a row grid, white with a dark drop shadow baked in.
    const int perRow = 10, pad = 2;
    const int n = (int)(sizeof kGlyphs / sizeof kGlyphs[0]);
    // The extra kCell makes room for the shadow, which is one dot right and down, and pad keeps
    // neighbours apart: 15 + 2 + 3 = 20 by 21 + 2 + 3 = 26 pixels.
    const int cellW = kGlyphW + pad + kCell, cellH = kGlyphH + pad + kCell;
    // The row count is rounded up: 40 glyphs at 10 per row give 4 rows and a 200 x 104 page, and a
    // 41st would add a row.
    Canvas page(perRow * cellW, ((n + perRow - 1) / perRow) * cellH);
    std::string fnt =
        "info face=\"DemoPixel\" size=21 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 "
        "aa=1 padding=0,0,0,0 spacing=2,2\n";
    fnt += "common lineHeight=" + std::to_string(kGlyphH + 9) + " base=" + std::to_string(kGlyphH) +
           " scaleW=" + std::to_string(page.w) + " scaleH=" + std::to_string(page.h) + " pages=1 packed=0\n";
    fnt += "page id=0 file=\"demo_font_0.png\"\n";
    // One more than the table, for the space, which has no picture and is written separately with
    // only an advance of 15 / 2 + 4 = 11.
    fnt += "chars count=" + std::to_string(n + 1) + "\n";
    fnt += "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=" +
           std::to_string(kGlyphW / 2 + 4) + " page=0 chnl=15\n";
    for (int i = 0; i < n; ++i)
    {
        // Glyph 13, 'N', goes to column 3 of row 1, at pixel (60, 26).
        int gx = (i % perRow) * cellW, gy = (i / perRow) * cellH;
        const char* rows = kGlyphs[i].rows;
        // Since set replaces pixels, the white pass must come second. A dot's shadow lands exactly
        // on the dot diagonally below it, and with the passes swapped it would darken that dot
        // where it is lit.
        for (int pass = 0; pass < 2; ++pass) // shadow first, then the glyph
            for (int ry = 0; ry < 7; ++ry)
                for (int rx = 0; rx < 5; ++rx)
                {
                    size_t idx = (size_t)ry * 5 + rx;
                    // A string shorter than 35 characters is not read past its end; its missing
                    // dots count as unlit.
                    if (idx >= std::char_traits<char>::length(rows) || rows[idx] != '#')
                        continue;
                    for (int sy = 0; sy < kCell; ++sy)
                        for (int sx = 0; sx < kCell; ++sx)
                        {
                            int off = pass == 0 ? kCell : 0;
                            if (pass == 0)
                                page.set(gx + rx * kCell + sx + off, gy + ry * kCell + sy + off, 20, 20, 40,
                                         200);
                            else
                                page.set(gx + rx * kCell + sx, gy + ry * kCell + sy, 255, 255, 255, 255);
                        }
                }
        char line[160];
        // The rectangle is one dot larger than the glyph both ways, 18 x 24, so that it takes in
        // the shadow but not the 2 pixels of padding.
        std::snprintf(
            line, sizeof line,
            "char id=%d x=%d y=%d width=%d height=%d xoffset=0 yoffset=4 xadvance=%d page=0 chnl=15\n",
            (int)kGlyphs[i].ch, gx, gy, kGlyphW + kCell, kGlyphH + kCell, kGlyphW + 3);
        fnt += line;
    }
    // The pair is 'A' followed by 'V', drawn 3 pixels closer together.
    fnt += "kernings count=1\nkerning first=65 second=86 amount=-3\n";
    ok &= page.save(dir + "demo_font_0.png");
    ok &= writeFile(dir + "demo_font.fnt", fnt);
    out.font = dir + "demo_font.fnt";

    // Tiles and buttons.
    Canvas tile(64, 64);
    roundedRect(tile, 2, 2, 60, 60, 12, 230, 230, 235);
    ok &= tile.save(dir + "tile.png");
    out.tile = dir + "tile.png";
    // slot points into the caller's Content, so the loop below fills in the paths itself. The 160
    // x 56 size is also relied on in main.cpp, which centres button texts at (80, 28).
    struct Btn
    {
        const char* name;
        int r, g, b;
        std::string* slot;
    } btns[] = {
        {"button_up.png", 60, 150, 230, &out.buttonUp},
        {"button_down.png", 30, 90, 170, &out.buttonDown},
        {"button_off.png", 110, 110, 120, &out.buttonOff},
    };
    for (auto& b : btns)
    {
        Canvas c(160, 56);
        roundedRect(c, 0, 0, 160, 56, 18, b.r, b.g, b.b);
        ok &= c.save(dir + b.name);
        *b.slot = dir + b.name;
    }

    // Sprite sheet: 8 frames of a spinning bar, 32 x 32 each, in a 128 x 64 sheet.
    Canvas sheet(128, 64);
    std::string frames;
    for (int f = 0; f < 8; ++f)
    {
        // Four frames to a row: f = 5 goes to column 1 of row 1, at (32, 32).
        int ox = (f % 4) * 32, oy = (f / 4) * 32;
        // Eight steps of 22.5 degrees make half a turn. That is enough for a loop, since a bar
        // turned by 180 degrees covers the same pixels as at 0.
        float ang = (float)f / 8.f * 3.14159265f;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
            {
                // 15.5 is the middle of pixels 0 to 31. The offset is then turned into the bar's
                // own axes, so plain limits along and across it, 14 and 4, describe it at any
                // angle.
                float dx = x - 15.5f, dy = y - 15.5f;
                float along = dx * std::cos(ang) + dy * std::sin(ang);
                float across = -dx * std::sin(ang) + dy * std::cos(ang);
                if (std::fabs(along) < 14.f && std::fabs(across) < 4.f)
                    sheet.set(ox + x, oy + y, 255, (uint8_t)(120 + f * 16), 40, 255);
                else if (dx * dx + dy * dy < 16.f)
                    sheet.set(ox + x, oy + y, 255, 255, 255, 255);
            }
        char entry[512];
        // Names count from 1 and are zero-padded, spin_01 to spin_08, so their text order is also
        // the frame order.
        std::snprintf(entry, sizeof entry,
                      "<key>spin_%02d.png</key><dict><key>frame</key><string>{{%d,%d},{32,32}}</string>"
                      "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                      "<key>sourceColorRect</key><string>{{0,0},{32,32}}</string>"
                      "<key>sourceSize</key><string>{32,32}</string></dict>\n",
                      f + 1, ox, oy);
        frames += entry;
    }
    ok &= sheet.save(dir + "spin.png");
    ok &= writeFile(
        dir + "spin.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>\n" +
            frames +
            "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
            "<key>textureFileName</key><string>spin.png</string><key>size</key><string>{128,64}</string>"
            "</dict></dict></plist>\n");
    out.sheet = dir + "spin.plist";

    // A soft spark and two emitters.
    Canvas spark(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            // Maps pixel centres to between -1 and 1. Alpha falls with the distance from the
            // middle and is squared for a softer edge: halfway out it is 0.25, stored as 63, and
            // beyond distance 1 it is 0.
            float dx = (x + 0.5f) / 16.f - 1.f, dy = (y + 0.5f) / 16.f - 1.f;
            float a = std::fmax(0.f, 1.f - std::sqrt(dx * dx + dy * dy));
            spark.set(x, y, 255, 255, 255, (uint8_t)(a * a * 255.f));
        }
    ok &= spark.save(dir + "spark.png");
    // The particle limits leave headroom: the fountain has at most about 120 * (1.6 + 0.4) = 240
    // alive against 300, and the burst emits 600 * 0.3 = 180 against 200.
    ok &= writeFile(dir + "fountain.plist", emitter(-1, 300, 120, 1.6, 260, 18, -300, 22, 0.35, 0.7, 1.0));
    ok &= writeFile(dir + "burst.plist", emitter(0.3, 200, 600, 0.8, 240, 180, -100, 26, 1.0, 0.75, 0.2));
    out.fountain = dir + "fountain.plist";
    out.burst = dir + "burst.plist";
    return ok;
}

} // namespace demo
