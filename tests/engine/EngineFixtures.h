// Small content files the engine tests write for themselves (pictures, a bitmap font, a
// sprite sheet, a particle emitter), so every test is self-contained.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/TestHarness.h"
#include "engine/Texture.h"

namespace fixtures
{

// An off-screen harness with a folder of its own in the harness's documents directory.
struct Stage
{
    // Built before the constructor body runs, which needs it because dir is derived from the
    // harness's documents directory.
    eng::TestHarness h;
    std::string dir;
    Stage(int width, int height, const std::string& folder) : h(width, height, eng::Backend::Offscreen)
    {
        // Ends in a slash, so callers join names directly, as in dir + "a.png". A folder name that
        // is passed in needs no slash of its own.
        dir = h.documentsDir() + folder + "/";
        // Creates missing parent folders too and accepts a folder that already exists. The
        // constructor does not empty it, so a test should write the files it reads and not count
        // on a clean folder.
        std::filesystem::create_directories(dir);
    }
};

inline void writeText(const std::string& path, const std::string& text)
{
    // Binary mode keeps each \n a single byte on Windows as well, so the file holds exactly the
    // bytes of text. Opening also truncates, so a second call with the same path replaces the
    // file. The stream closes when the function returns, and a reader that opens the file
    // afterwards sees all of it.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A w x h PNG filled with one colour.
inline bool writeSolidPng(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b,
                          uint8_t a = 255)
{
    // Four bytes per pixel in the order r, g, b, a. The cast comes first so that the whole product
    // is computed in size_t and not in int.
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (size_t i = 0; i < px.size(); i += 4)
    {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return eng::saveImageRGBA(path, px.data(), w, h, eng::ImageFormat::PNG);
}

// A PNG whose pixel (x, y) is (x*8, y*8, 128, 255): every texel says where it came from.
inline bool writeGradientPng(const std::string& path, int w, int h)
{
    std::vector<uint8_t> px((size_t)w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &px[((size_t)y * w + x) * 4];
            // The cast keeps the low eight bits, so columns stay distinct up to x = 31 (31 * 8 =
            // 248) and x = 32 would wrap to 0. Rows behave the same way. The 32x32 sheet below
            // just fits; a larger picture would repeat its values and a pixel would no longer name
            // one texel.
            p[0] = (uint8_t)(x * 8);
            p[1] = (uint8_t)(y * 8);
            p[2] = 128;
            p[3] = 255;
        }
    return eng::saveImageRGBA(path, px.data(), w, h, eng::ImageFormat::PNG);
}

// A bitmap font "test.fnt" in dir: line height 20, glyphs A (advance 10), B (advance 12),
// space (advance 5), kerning A,B = -2; one 64x32 white page.
inline std::string writeFont(const std::string& dir)
{
    // The name must match the file entry of the page line below, which is given relative to the
    // folder of the .fnt. White glyph pixels make a tinted label show the tint itself.
    writeSolidPng(dir + "test_0.png", 64, 32, 255, 255, 255);
    // Tests derive their numbers from these metrics, so a change here changes them too. "AB" is 10
    // + 12 - 2 = 20 wide, and an A starts 1 pixel right of the pen and 2 below the line top.
    // scaleW and scaleH repeat the size of the page picture.
    writeText(dir + "test.fnt",
              "info face=\"Test\" size=20 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
              "padding=0,0,0,0 spacing=1,1\n"
              "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1 packed=0\n"
              "page id=0 file=\"test_0.png\"\n"
              "chars count=3\n"
              "char id=65 x=0 y=0 width=8 height=16 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n"
              "char id=66 x=10 y=0 width=10 height=16 xoffset=1 yoffset=2 xadvance=12 page=0 chnl=15\n"
              "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=5 page=0 chnl=15\n"
              "kernings count=1\n"
              "kerning first=65 second=66 amount=-2\n");
    return dir + "test.fnt";
}

// A sheet "sheet.plist" + "sheet.png" (32x32 gradient): frame_01 plain, frame_02 trimmed with
// an offset, frame_03 stored rotated.
inline std::string writeSheet(const std::string& dir)
{
    // A gradient rather than a flat colour, so that a drawn pixel tells which texel of which frame
    // it came from.
    writeGradientPng(dir + "sheet.png", 32, 32);
    // The frames are deliberately usable out of name order: frame_02 comes first, which lets a
    // test see that names are returned sorted. The offset and sourceColorRect of frame_02 agree:
    // (10 - 6) / 2 + 1 = 3 from the left, (8 - 4) / 2 + 1 = 3 from the top. The size of frame_03
    // is the upright one, 4 x 2, while in the picture it covers 2 x 4 texels.
    writeText(dir + "sheet.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>frames</key>
  <dict>
    <key>frame_02.png</key>
    <dict>
      <key>frame</key><string>{{8,0},{6,4}}</string>
      <key>offset</key><string>{1,-1}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{3,3},{6,4}}</string>
      <key>sourceSize</key><string>{10,8}</string>
    </dict>
    <key>frame_01.png</key>
    <dict>
      <key>frame</key><string>{{0,0},{8,8}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><false/>
      <key>sourceColorRect</key><string>{{0,0},{8,8}}</string>
      <key>sourceSize</key><string>{8,8}</string>
    </dict>
    <key>frame_03.png</key>
    <dict>
      <key>frame</key><string>{{16,0},{4,2}}</string>
      <key>offset</key><string>{0,0}</string>
      <key>rotated</key><true/>
      <key>sourceColorRect</key><string>{{0,0},{4,2}}</string>
      <key>sourceSize</key><string>{4,2}</string>
    </dict>
  </dict>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>textureFileName</key><string>sheet.png</string>
    <key>size</key><string>{32,32}</string>
  </dict>
</dict>
</plist>
)");
    return dir + "sheet.plist";
}

// An emitter: rate 10/s, life 1 s exactly, 50 max, given duration; texture dot.png.
inline std::string writeEmitter(const std::string& dir, const std::string& name, double duration,
                                int maxParticles = 50, double rate = 10.0, bool additive = true)
{
    // Rewritten by each call with the same content, so several emitters in one folder can share
    // it.
    writeSolidPng(dir + "dot.png", 4, 4, 255, 255, 255);
    char buf[4096];
    // The arguments fill the placeholders in order: maxParticles, duration, emissionRate,
    // blendFuncDestination. A new placeholder needs its argument at the same position. snprintf
    // cuts the text at the end of buf, so a much longer template needs a larger buffer or the
    // plist loses its closing tags. With the default rate of 10 and a life of 1 s about ten
    // particles live at once, well under the default limit of 50.
    std::snprintf(buf, sizeof buf, R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>maxParticles</key><integer>%d</integer>
  <key>duration</key><real>%g</real>
  <key>emissionRate</key><real>%g</real>
  <key>angle</key><real>90</real>
  <key>angleVariance</key><real>30</real>
  <key>speed</key><real>100</real>
  <key>speedVariance</key><real>20</real>
  <key>particleLifespan</key><real>1</real>
  <key>particleLifespanVariance</key><real>0</real>
  <key>sourcePositionx</key><real>0</real>
  <key>sourcePositiony</key><real>0</real>
  <key>sourcePositionVariancex</key><real>5</real>
  <key>sourcePositionVariancey</key><real>5</real>
  <key>emitterType</key><integer>0</integer>
  <key>gravityx</key><real>0</real>
  <key>gravityy</key><real>-50</real>
  <key>startParticleSize</key><real>8</real>
  <key>startParticleSizeVariance</key><real>2</real>
  <key>finishParticleSize</key><real>2</real>
  <key>startColorRed</key><real>1</real>
  <key>startColorGreen</key><real>0.5</real>
  <key>startColorBlue</key><real>0</real>
  <key>startColorAlpha</key><real>1</real>
  <key>finishColorRed</key><real>1</real>
  <key>finishColorGreen</key><real>0</real>
  <key>finishColorBlue</key><real>0</real>
  <key>finishColorAlpha</key><real>0</real>
  <key>blendFuncSource</key><integer>770</integer>
  <key>blendFuncDestination</key><integer>%d</integer>
  <key>textureFileName</key><string>dot.png</string>
</dict>
</plist>
)",
                  maxParticles, duration, rate, additive ? 1 : 771);
    writeText(dir + name, buf);
    // The name is used as given, so the caller supplies the extension.
    return dir + name;
}

} // namespace fixtures
