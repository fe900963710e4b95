// Fuzzes the bitmap-font (.fnt) reader: the input as font text over a page it is given, and
// as a .fnt file beside a real page picture; a font that loads lays out a few lines.

#include "FuzzCommon.h"

#include "engine/Label.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

static void LayOut(eng::BitmapFont* font)
{
    if (!font)
        return;
    font->measureLine("AB CD");
    eng::BitmapLabel::createWithFont("TILE QUILL\nab", font, 60.f, eng::TextAlignment::Center);
    eng::BitmapLabel::createWithFont("A", font, 0.f, eng::TextAlignment::Right);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static eng::Texture2D* s_page = []
    {
        std::vector<uint8_t> px(64 * 64 * 4, 255);
        eng::Texture2D* page = eng::Texture2D::createWithRGBA(px.data(), 64, 64);
        page->retain();
        eng::saveImageRGBA(fuzz::ScratchDir() + "page_0.png", px.data(), 64, 64, eng::ImageFormat::PNG);
        return page;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    LayOut(eng::BitmapFont::createWithText(text, {s_page}, &error));

    const std::string path = fuzz::ScratchDir() + "font.fnt";
    fuzz::WriteFile(path, data, size);
    LayOut(eng::BitmapFont::create(path, &error));
    eng::AutoreleasePool::getInstance()->clear();
    eng::TextureCache::getInstance()->removeAllTextures();
    return 0;
}
