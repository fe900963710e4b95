// Small helpers for the framework tests: library globals back to their start values, a
// registered host model, and pictures, sheets and particle files written on the fly.
#pragma once

#include "KvFile.h"
#include "KvHostBridge.h"
#include "VeRev.h"

#include "engine/PropertyList.h"
#include "engine/Texture.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tqtest
{

// The library globals as they are before start-up.
inline void ResetVeRevGlobals()
{
    using namespace VeRev;
    // Original, current and content size start out equal, so the scales below are 1 and the centre
    // is half the size: 1024 / 2 = 512 and 768 / 2 = 384. These values depend on each other and
    // have to be changed together.
    g_nOriginalWidth = 1024;
    g_nOriginalHeight = 768;
    g_nWidth = g_nContentWidth = 1024;
    g_nHeight = g_nContentHeight = 768;
    g_nContentCenterX = 512;
    g_nContentCenterY = 384;
    g_nWidthLowRes = 480;
    g_nHeightLowRes = 320;
    g_fPosScaleX = g_fPosScaleY = 1.0f;
    g_fContentScaleX = g_fContentScaleY = 1.0f;
    g_fCommonScaleX = g_fCommonScaleY = 1.0f;
    g_bIsLowRes = false;
    // A terminator in the first character empties each string; the bytes behind it stay as they
    // were.
    g_szDeviceModelName[0] = g_szModelName[0] = '\0';
    g_uModelName = 0;
    g_nLastErrorValue = 0;
    g_szLastErrorStr[0] = '\0';
}

// The host's "android/os/Build" "MODEL" field.
inline void RegisterModel(const std::string& model)
{
    // The lambda owns a copy of the name, so the field can still be read after the caller's string
    // is gone.
    CKvHostBridge::RegisterStaticField(KV_HOST_BUILD_CLASS, "MODEL", KV_SIG_STRING,
                                       [model] { return model; });
}

// A w by h PNG of one colour.
inline bool WritePng(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b)
{
    // Four bytes per pixel in the order red, green, blue, alpha, with no padding between rows: a
    // 12 by 4 picture takes 192 bytes.
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (size_t i = 0; i < px.size(); i += 4)
    {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = 255;
    }
    return eng::saveImageRGBA(path, px.data(), w, h, eng::ImageFormat::PNG);
}

// A sprite sheet dir/base.plist + dir/base.png whose frames are 4 by 4 cells in a row,
// listed in the given (not necessarily sorted) order.
inline std::string WriteSheet(const std::string& dir, const std::string& base,
                              const std::vector<std::string>& frames)
{
    int n = static_cast<int>(frames.size());
    // One row of cells makes the picture 4 * n wide, so three frames give 12 by 4.
    WritePng(dir + "/" + base + ".png", 4 * n, 4, 200, 100, 50);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                      "<plist version=\"1.0\"><dict><key>frames</key><dict>\n";
    // Cell i starts at x = 4 * i, so the third name gets {{8,0},{4,4}}. The position follows the
    // order of the vector, not that of the names. Names go into the XML unescaped, so they must
    // not contain characters such as & or <.
    for (int i = 0; i < n; ++i)
    {
        xml += "<key>" + frames[static_cast<size_t>(i)] + "</key><dict>";
        xml += "<key>frame</key><string>{{" + std::to_string(4 * i) + ",0},{4,4}}</string>";
        xml += "<key>offset</key><string>{0,0}</string><key>rotated</key><false/>";
        xml += "<key>sourceColorRect</key><string>{{0,0},{4,4}}</string>";
        xml += "<key>sourceSize</key><string>{4,4}</string></dict>\n";
    }
    // The size and texture name written here repeat what WritePng was given above, so the two
    // places must change together.
    xml += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
           "<key>textureFileName</key><string>" +
           base +
           ".png</string>"
           "<key>size</key><string>{" +
           std::to_string(4 * n) + ",4}</string></dict></dict></plist>\n";
    std::string path = dir + "/" + base + ".plist";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is returned.
    std::ofstream(path) << xml;
    return path;
}

// A small particle emitter file.
inline std::string WriteParticles(const std::string& dir, const std::string& name)
{
    std::string path = dir + "/" + name;
    // Written through a temporary stream as in WriteSheet, so the file is complete when the path
    // is returned.
    std::ofstream(path)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>maxParticles</key><integer>20</integer><key>duration</key><real>-1</real>"
           "<key>particleLifespan</key><real>0.5</real><key>speed</key><real>40</real>"
           "<key>angle</key><real>90</real><key>angleVariance</key><real>180</real>"
           "<key>emitterType</key><integer>0</integer>"
           "<key>startParticleSize</key><real>8</real><key>finishParticleSize</key><real>2</real>"
           "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>1</real>"
           "<key>startColorBlue</key><real>1</real><key>startColorAlpha</key><real>1</real>"
           "<key>blendFuncSource</key><integer>770</integer><key>blendFuncDestination</key><integer>1</"
           "integer>"
           "</dict></plist>\n";
    return path;
}

} // namespace tqtest
