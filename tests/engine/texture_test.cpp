// Textures from files: the structure check at load, decoding on first use, one copy in
// memory after upload, and the spares that purges set aside for reuse.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>

#include "EngineFixtures.h"
#include "engine/Engine.h"

using namespace eng;

namespace
{

// The 64 by 64 window matches the size that sceneShowing scales a picture to. The tests reach the
// harness as st.h and put their files under st.dir.
struct TextureStage : fixtures::Stage
{
    TextureStage() : Stage(64, 64, "tex") {}
};

std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncating matters because the tests write shorter contents over the same name; an old tail
// would change what is tested. The stream closes on return, so the bytes are in the file before
// the next load.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

// PNG stores numbers with the high byte first: 00 00 01 02 is 258. The bytes are widened before
// shifting, so a top byte above 127 does not overflow an int. The caller must make sure that four
// bytes exist at `at`.
uint32_t readBig32(const std::vector<uint8_t>& b, size_t at)
{
    return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
}

// Recomputes the CRC of the chunk starting at `at`, so a changed chunk still passes it.
void fixChunkCrc(std::vector<uint8_t>& b, size_t at)
{
    // A chunk is a 4-byte length, a 4-byte type, the body and a 4-byte CRC. The CRC covers type
    // and body but not the length, so the loop runs from at + 4 to at + 8 + length; the result
    // goes in right behind, high byte first. For a 13-byte header at offset 8 it reads bytes
    // 12..28 and writes 29..32.
    const uint32_t length = readBig32(b, at);
    uint32_t crc = 0xffffffffu;
    for (size_t i = at + 4; i < at + 8 + length; ++i)
    {
        crc ^= b[i];
        // The mask is all ones when the lowest bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    for (int i = 0; i < 4; ++i)
        b[at + 8 + length + i] = (uint8_t)(crc >> (24 - 8 * i));
}

// Offset of the first chunk of a type.
size_t findChunk(const std::vector<uint8_t>& b, const char* type)
{
    // Starts after the 8-byte signature and steps over length, type, body and CRC: a 13-byte
    // header at 8 leads to the next chunk at 33. The bound leaves out a tail too short to be a
    // chunk.
    for (size_t at = 8; at + 12 <= b.size(); at += 12 + readBig32(b, at))
        if (std::memcmp(&b[at + 4], type, 4) == 0)
            return at;
    // 0 can mean "not found" because the signature is there, so no chunk starts at 0.
    return 0;
}

// A scene showing one sprite of the picture over the whole window.
Scene* sceneShowing(const std::string& file)
{
    Scene* scene = Scene::create();
    Sprite* s = Sprite::create(file);
    // A picture that fails to load gives an empty scene, so a caller sees a black window instead
    // of a crash.
    if (!s)
        return scene;
    s->setAnchorPoint(Vec2(0, 0));
    // One factor, taken from the width, serves both directions, so only a square picture fills the
    // window: 8 by 8 is drawn 8 times larger, and 8 by 4 covers just the lower half.
    s->setScale(64.f / s->getContentSize().width);
    scene->addChild(s);
    return scene;
}

} // namespace

// Each damaged copy derived from the good file differs from it in one known way, and the good file
// is checked first, so a refusal can be put down to the damage. Every case must fail in the
// structure check with the right reason, and also when loaded directly and through the cache.
TEST(Textures, DamagedPngFilesAreRefusedWhenTheyLoad)
{
    TextureStage st;
    ASSERT_TRUE(fixtures::writeGradientPng(st.dir + "good.png", 8, 4));
    const std::vector<uint8_t> good = readBytes(st.dir + "good.png");
    ASSERT_GT(good.size(), 60u);
    int w = 0, h = 0;
    std::string reason;
    ASSERT_TRUE(checkPngStructure(good.data(), good.size(), w, h, reason)) << reason;
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);

    // Flips one bit in a copy and leaves the checksum as it was. Byte 18 is part of the width in
    // the header. Position size - 16 is the first byte of the checksum standing before the 12-byte
    // end chunk, so there the stored value changes instead of the body.
    auto flipped = [&](size_t at)
    {
        std::vector<uint8_t> b = good;
        b[at] ^= 0x40;
        return b;
    };
    auto withSize = [&](uint32_t width, uint32_t height)
    {
        // A header for another size, its checksum made right so only the size is wrong.
        std::vector<uint8_t> b = good;
        // Signature, length and type take 16 bytes, so the width is at 16..19 and the height at
        // 20..23, both with the high byte first.
        for (int i = 0; i < 4; ++i)
        {
            b[16 + i] = (uint8_t)(width >> (24 - 8 * i));
            b[20 + i] = (uint8_t)(height >> (24 - 8 * i));
        }
        fixChunkCrc(b, 8);
        return b;
    };
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        // Matched as a part of the reported reason, so the message may say more around it.
        const char* reason;
    } cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a PNG file"},
        {"empty", {}, "not a PNG file"},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), "cut short"},
        {"cut in the data", std::vector<uint8_t>(good.begin(), good.end() - 20), "cut short"},
        {"no end chunk", std::vector<uint8_t>(good.begin(), good.end() - 12), "cut short"},
        {"flipped header byte", flipped(18), "damaged (checksum)"},
        {"flipped data byte", flipped(good.size() - 16), "damaged (checksum)"},
        {"zero width", withSize(0, 4), "out of range"},
        {"huge", withSize(100000, 100000), "out of range"},
    };
    for (const Case& c : cases)
    {
        // Cleared so that the reason left by the case before cannot satisfy the search below.
        reason.clear();
        EXPECT_FALSE(checkPngStructure(c.bytes.data(), c.bytes.size(), w, h, reason)) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
        writeBytes(st.dir + "bad.png", c.bytes);
        EXPECT_EQ(Texture2D::createWithFile(st.dir + "bad.png"), nullptr) << c.name;
        // The same path is used for each case, so a failed load must not leave an entry behind
        // that the next call would return.
        EXPECT_EQ(TextureCache::getInstance()->addImage(st.dir + "bad.png"), nullptr) << c.name;
    }

    // Damage that only decoding can find (image data garbled under a valid checksum): the
    // picture loads, then draws nothing and says so; nothing crashes.
    std::vector<uint8_t> garbled = good;
    const size_t idat = findChunk(garbled, "IDAT");
    ASSERT_GT(idat, 0u);
    // Begins past length and type and leaves them alone: the length is read again on each pass,
    // and overwriting it would move the end of the loop.
    for (size_t i = idat + 8; i < idat + 8 + readBig32(garbled, idat); ++i)
        garbled[i] = 0xff;
    fixChunkCrc(garbled, idat);
    writeBytes(st.dir + "garbled.png", garbled);
    Texture2D* t = TextureCache::getInstance()->addImage(st.dir + "garbled.png");
    ASSERT_NE(t, nullptr);
    st.h.run(sceneShowing(st.dir + "garbled.png"));
    EXPECT_EQ(st.h.pixelAt(4, 4), Color4B(0, 0, 0, 255));
    // A failed decode counts as done. The texture stays usable as an object but has no pixels,
    // which the next line checks.
    EXPECT_FALSE(t->isPending());
    EXPECT_TRUE(t->getPixels().empty());
}

TEST(Textures, DecodedOnFirstUseAndKeptOnlyByTheRendererAfterUpload)
{
    TextureStage st;
    ASSERT_TRUE(fixtures::writeGradientPng(st.dir + "g.png", 8, 8));
    Texture2D* t = TextureCache::getInstance()->addImage(st.dir + "g.png");
    ASSERT_NE(t, nullptr);
    // The checks down to isPending have to come before the scene runs, because drawing the picture
    // is what makes it decode.
    EXPECT_EQ(t->getContentSizeInPixels(), Size(8, 8)) << "the size comes from the header";
    EXPECT_FALSE(t->hasPixelsInMemory()) << "nothing decoded before it is needed";
    EXPECT_TRUE(t->isPending());

    st.h.run(sceneShowing(st.dir + "g.png"));
    EXPECT_FALSE(t->isPending());
    EXPECT_TRUE(t->hasBackendCopy());
    EXPECT_FALSE(t->hasPixelsInMemory()) << "the renderer's copy is the only decoded one";
    // Texel (3, 5) of the picture covers window pixels 24..31 across, 40..47 down.
    EXPECT_EQ(st.h.pixelAt(27, 63 - 43), Color4B(24, 40, 128, 255));

    // Asked for pixels, it decodes them again from the file bytes it kept.
    EXPECT_EQ(t->getPixel(3, 5), Color4B(24, 40, 128, 255));
    std::vector<uint8_t> copy;
    // 8 by 8 pixels of four bytes: 256. The texture no longer has its pixels in memory here, so
    // they must be produced anew.
    ASSERT_TRUE(t->copyPixels(copy));
    EXPECT_EQ(copy.size(), 8u * 8u * 4u);
}

TEST(Textures, PictureShowsAgainOnANewRendererWithoutTheFile)
{
    // Declared outside the block so that the texture outlives the first stage, its renderer and
    // its folder.
    RefPtr<Texture2D> kept;
    std::string path;
    {
        TextureStage st;
        path = st.dir + "g.png";
        ASSERT_TRUE(fixtures::writeGradientPng(path, 8, 8));
        // Made without the cache, so this reference is what keeps the texture alive once the scene
        // is gone.
        kept = RefPtr<Texture2D>(Texture2D::createWithFile(path));
        ASSERT_TRUE(kept);
        Scene* scene = Scene::create();
        Sprite* s = Sprite::createWithTexture(kept.get());
        s->setAnchorPoint(Vec2(0, 0));
        s->setScale(8.f);
        scene->addChild(s);
        st.h.run(scene);
        // With no decoded pixels left, the second renderer can only get the picture from what the
        // texture itself has kept.
        EXPECT_FALSE(kept->hasPixelsInMemory());
    } // the renderer and the documents folder (with the file) are gone
    // Created after the first stage has been destroyed, so the two harnesses do not exist side by
    // side.
    TestHarness h2(64, 64, Backend::Offscreen);
    Scene* scene = Scene::create();
    Sprite* s = Sprite::createWithTexture(kept.get());
    s->setAnchorPoint(Vec2(0, 0));
    s->setScale(8.f);
    scene->addChild(s);
    h2.run(scene);
    EXPECT_EQ(h2.pixelAt(27, 63 - 43), Color4B(24, 40, 128, 255));
}

// Goes through both kinds of purge: without a screen the textures are freed, with one they become
// spares. Later addImage calls then settle each spare, by taking it back or, for the file that
// changed, by dropping it.
TEST(Textures, PurgeSetsTexturesAsideAndTakesTheSameOnesBack)
{
    TextureStage st;
    TextureCache* tc = TextureCache::getInstance();
    ASSERT_TRUE(fixtures::writeSolidPng(st.dir + "shown.png", 4, 4, 10, 20, 30));
    ASSERT_TRUE(fixtures::writeSolidPng(st.dir + "unused.png", 4, 4, 40, 50, 60));
    ASSERT_TRUE(fixtures::writeSolidPng(st.dir + "changed.png", 4, 4, 70, 80, 90));
    // With no screen up, nothing would ever settle a spare: a purge frees.
    ASSERT_NE(tc->addImage(st.dir + "unused.png"), nullptr);
    // The cache holds one texture here, so the zeros below mean that it was freed and not just
    // moved among the spares.
    TextureCache::purgeSharedTextureCache();
    EXPECT_EQ(tc->size(), 0u);
    EXPECT_EQ(tc->spareCount(), 0u);

    st.h.run(sceneShowing(st.dir + "shown.png"));
    Texture2D* shown = tc->addImage(st.dir + "shown.png");
    Texture2D* unused = tc->addImage(st.dir + "unused.png");
    Texture2D* changed = tc->addImage(st.dir + "changed.png");
    // Holds the old texture through the reload. It also makes the later pointer comparison sound:
    // while this object lives, a new one cannot get its address.
    RefPtr<Texture2D> changedHeld(changed);

    TextureCache::purgeSharedTextureCache();
    EXPECT_EQ(tc->size(), 0u);
    // A lookup by key does not see the spares and does not bring them back; only addImage does
    // that below.
    EXPECT_EQ(tc->textureForKey(st.dir + "shown.png"), nullptr);
    EXPECT_EQ(tc->spareCount(), 3u);

    // A file rewritten since is read again; the others come back as they were, never
    // decoded a second time (the one on screen stays shared).
    ASSERT_TRUE(fixtures::writeSolidPng(st.dir + "changed.png", 6, 6, 1, 2, 3));
    // Comparing pointers proves that the very same object returned; a fresh load of the same file
    // would have equal pixels too.
    EXPECT_EQ(tc->addImage(st.dir + "shown.png"), shown);
    EXPECT_EQ(tc->addImage(st.dir + "unused.png"), unused);
    Texture2D* reread = tc->addImage(st.dir + "changed.png");
    ASSERT_NE(reread, nullptr);
    EXPECT_NE(reread, changed);
    EXPECT_EQ(reread->getPixel(0, 0), Color4B(1, 2, 3, 255));
    // The file now holds (1, 2, 3), so the old colour can only come from what the held texture
    // kept.
    EXPECT_EQ(changedHeld->getPixel(0, 0), Color4B(70, 80, 90, 255)) << "where it is held, the old one lives";
    EXPECT_EQ(tc->spareCount(), 0u);
}

TEST(Textures, SparesNothingUsesAreFreedOverTheBudgetAndWhenTheScreenChanges)
{
    TextureStage st;
    TextureCache* tc = TextureCache::getInstance();
    const char* names[] = {"a.png", "b.png", "c.png", "d.png"};
    for (const char* n : names)
        ASSERT_TRUE(fixtures::writeSolidPng(st.dir + n, 16, 16, 200, 100, 50));
    st.h.run(sceneShowing(st.dir + "a.png"));
    // Asking for the pixels forces the decode. 16 by 16 by 4 bytes is 1024 for each texture, which
    // makes the budget of 2048 below exactly two.
    for (const char* n : names)
        tc->addImage(st.dir + n)->getPixels(); // decoded: each counts 1 KB
    tc->setSpareBudget(2048);
    TextureCache::purgeSharedTextureCache();
    // a is on screen and always kept; of b, c and d two fit the budget.
    EXPECT_EQ(tc->spareCount(), 3u);

    // The next screen shows d: it returns to the cache; a (no longer shown) and the other
    // spare are freed.
    Texture2D* d = tc->addImage(st.dir + "d.png");
    // Purged a second time so that d is among the spares, not in the cache, when the next scene
    // asks for it.
    TextureCache::purgeSharedTextureCache();
    ASSERT_EQ(tc->size(), 0u);
    st.h.run(sceneShowing(st.dir + "d.png"));
    // The count is checked one step after the new scene is up, when a has left the screen and
    // nothing needs the last spares.
    st.h.step();
    EXPECT_EQ(tc->spareCount(), 0u);
    // The same pointer shows that d came back from the spares and was not loaded again.
    EXPECT_EQ(tc->textureForKey(st.dir + "d.png"), d);
    EXPECT_EQ(tc->size(), 1u);
    // The cache is a shared object, so the tiny budget would otherwise carry over into later
    // tests.
    tc->setSpareBudget(16u << 20);
}

namespace
{

const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// A PNG written by hand: the given colour type and depth, each row under the filter
// filters[row % 5], stored (uncompressed) deflate blocks, optional PLTE and tRNS.
struct PngSpec
{
    // Colour is the PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGBA.
    // encodePng counts whole bytes per pixel, so depth must be 8 or 16.
    int width = 0, height = 0, colour = 6, depth = 8;
    // Must hold height * width * bytes per pixel; encodePng indexes it without checking.
    std::vector<uint8_t> samples; // rows of raw samples, no filter byte
    // The palette is RGB triples. The meaning of transparency depends on the colour type: one
    // alpha per palette entry, or for RGB a 16-bit value per channel naming the colour to be
    // see-through.
    std::vector<uint8_t> palette, transparency;
};

void putBig32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back((uint8_t)(v >> (8 * i)));
}

void putChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& body)
{
    // Remembers where the chunk starts. The CRC is first written as zero to make room, then
    // fixChunkCrc, which writes in place, fills it in.
    const size_t at = file.size();
    putBig32(file, (uint32_t)body.size());
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), body.begin(), body.end());
    putBig32(file, 0);
    fixChunkCrc(file, at);
}

std::vector<uint8_t> encodePng(const PngSpec& s)
{
    const int channels = s.colour == 6 ? 4 : s.colour == 2 ? 3 : s.colour == 4 ? 2 : 1;
    // Filters work on bytes, looking one whole pixel back. 16-bit RGBA has 4 * 16 / 8 = 8 bytes a
    // pixel, so a row 7 wide is 56 bytes.
    const size_t bpp = (size_t)channels * s.depth / 8, rowBytes = (size_t)s.width * bpp;
    std::vector<uint8_t> filtered;
    for (int y = 0; y < s.height; ++y)
    {
        const uint8_t* row = &s.samples[y * rowBytes];
        const uint8_t* up = y > 0 ? row - rowBytes : nullptr;
        // Takes the five filter types in turn, so a picture needs at least five rows to use them
        // all.
        const int type = y % 5;
        filtered.push_back((uint8_t)type);
        for (size_t i = 0; i < rowBytes; ++i)
        {
            // a is the byte one pixel to the left, b the one above, c the one above left; outside
            // the picture they count as 0. They are raw samples, not filtered ones, because a
            // decoder has the restored bytes at hand. Being ints, a + b may pass 255 before it is
            // halved.
            const int a = i >= bpp ? row[i - bpp] : 0, b = up ? up[i] : 0,
                      c = (up && i >= bpp) ? up[i - bpp] : 0;
            int predictor = 0;
            if (type == 1)
                predictor = a;
            else if (type == 2)
                predictor = b;
            else if (type == 3)
                predictor = (a + b) / 2;
            else if (type == 4)
            {
                // The Paeth filter takes the neighbour nearest to a + b - c. With a 10, b 20, c 12
                // the target is 18, the distances are 8, 2 and 6, and b is chosen. Ties must go to
                // a, then b, then c, as a decoder resolves them the same way.
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                predictor = (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
            }
            // The difference wraps modulo 256: 5 with predictor 10 is stored as 251, and adding 10
            // gives 5 again.
            filtered.push_back((uint8_t)(row[i] - predictor));
        }
    }
    // zlib stream of stored blocks, with its Adler-32.
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block has a 16-bit length, so it holds 65535 bytes at most. The test on at == 0
    // lets empty input through once, because a stream still needs a final block.
    for (size_t at = 0; at < filtered.size() || at == 0; at += 65535)
    {
        const size_t n = std::min<size_t>(65535, filtered.size() - at);
        // The first byte marks the last block; then come the length and its complement, low byte
        // first. 174 bytes make 1, 0xAE, 0x00, 0x51, 0xFF.
        z.push_back(at + n >= filtered.size() ? 1 : 0);
        z.push_back((uint8_t)(n & 0xff));
        z.push_back((uint8_t)(n >> 8));
        z.push_back((uint8_t)(~n & 0xff));
        z.push_back((uint8_t)((~n >> 8) & 0xff));
        z.insert(z.end(), filtered.begin() + at, filtered.begin() + at + n);
        if (n == 0)
            break;
    }
    // The checksum is taken over the filtered bytes, not over the block headers. Both sums stay
    // below 65521, so each fits in its 16 bits.
    uint32_t a1 = 1, a2 = 0;
    for (uint8_t v : filtered)
    {
        a1 = (a1 + v) % 65521;
        a2 = (a2 + a1) % 65521;
    }
    putBig32(z, a2 << 16 | a1);

    std::vector<uint8_t> file(kPng, kPng + 8);
    std::vector<uint8_t> header;
    putBig32(header, (uint32_t)s.width);
    putBig32(header, (uint32_t)s.height);
    // After depth and colour type come compression, filter method and interlacing, all 0: the
    // standard methods, rows in plain order.
    header.insert(header.end(), {(uint8_t)s.depth, (uint8_t)s.colour, 0, 0, 0});
    putChunk(file, "IHDR", header);
    // The order of the chunks matters: palette before transparency, and both before the image
    // data.
    if (!s.palette.empty())
        putChunk(file, "PLTE", s.palette);
    if (!s.transparency.empty())
        putChunk(file, "tRNS", s.transparency);
    putChunk(file, "IDAT", z);
    putChunk(file, "IEND", {});
    return file;
}

} // namespace

TEST(Textures, EveryKindOfPngDecodesToTheSamePixels)
{
    TextureStage st;
    const int w = 7, h = 6; // odd sizes, and every row filter used
    // Wraps to a byte: sample(3, 2, 1) = 111 + 106 + 91 + 42 = 350, stored as 94. The product term
    // makes steps differ from row to row, so mixed-up rows or filters show.
    auto sample = [](int x, int y, int c) { return (uint8_t)(x * 37 + y * 53 + c * 91 + x * y * 7); };
    struct Case
    {
        const char* name;
        PngSpec spec;
        // The expected pixel for x and y, with y counted from the top. The functions capture by
        // reference, but use only `sample`, which outlives the list, and not the spec of their
        // block.
        std::function<Color4B(int, int)> expected;
    };
    std::vector<Case> cases;
    {
        PngSpec s;
        s.width = w, s.height = h, s.colour = 6;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    s.samples.push_back(sample(x, y, c));
        cases.push_back({"RGBA", s, [&](int x, int y) {
                             return Color4B(sample(x, y, 0), sample(x, y, 1), sample(x, y, 2),
                                            sample(x, y, 3));
                         }});
    }
    {
        PngSpec s;
        s.width = w, s.height = h, s.colour = 2;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    s.samples.push_back(x == 2 && y == 3 ? 9 : sample(x, y, c));
        // Channels of a sampled pixel lie 91 apart modulo 256, so they are never equal, and the
        // planted pixel (2, 3) is the only one that matches this colour.
        s.transparency = {0, 9, 0, 9, 0, 9}; // the colour (9, 9, 9) is see-through
        cases.push_back({"RGB with a transparent colour", s,
                         [&](int x, int y)
                         {
                             if (x == 2 && y == 3)
                                 return Color4B(9, 9, 9, 0);
                             return Color4B(sample(x, y, 0), sample(x, y, 1), sample(x, y, 2), 255);
                         }});
    }
    {
        PngSpec s;
        s.width = w, s.height = h, s.colour = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                s.samples.push_back(sample(x, y, 0));
        cases.push_back({"grey", s,
                         [&](int x, int y)
                         {
                             uint8_t v = sample(x, y, 0);
                             return Color4B(v, v, v, 255);
                         }});
    }
    {
        PngSpec s;
        s.width = w, s.height = h, s.colour = 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                s.samples.push_back(sample(x, y, 0));
                s.samples.push_back(sample(x, y, 1));
            }
        cases.push_back({"grey with alpha", s,
                         [&](int x, int y)
                         {
                             uint8_t v = sample(x, y, 0);
                             return Color4B(v, v, v, sample(x, y, 1));
                         }});
    }
    {
        PngSpec s;
        s.width = w, s.height = h, s.colour = 3;
        for (int i = 0; i < 5; ++i)
            s.palette.insert(s.palette.end(), {(uint8_t)(i * 50), (uint8_t)(200 - i * 30), (uint8_t)(i * 7)});
        // Shorter than the palette on purpose; a decoder must treat the missing entries as 255.
        s.transparency = {255, 128, 0}; // entries 3 and 4 stay opaque
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                s.samples.push_back((uint8_t)((x + y) % 5));
        cases.push_back({"palette", s,
                         [&](int x, int y)
                         {
                             int i = (x + y) % 5;
                             uint8_t alpha = i == 0 ? 255 : i == 1 ? 128 : i == 2 ? 0 : 255;
                             return Color4B((uint8_t)(i * 50), (uint8_t)(200 - i * 30), (uint8_t)(i * 7),
                                            alpha);
                         }});
    }
    {
        // 16 bits a sample: left to the general decoder, which keeps the high byte.
        PngSpec s;
        s.width = w, s.height = h, s.colour = 6, s.depth = 16;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c)
                    s.samples.insert(s.samples.end(), {sample(x, y, c), 0x80});
        cases.push_back({"RGBA, 16 bits", s, [&](int x, int y) {
                             return Color4B(sample(x, y, 0), sample(x, y, 1), sample(x, y, 2),
                                            sample(x, y, 3));
                         }});
    }
    for (const Case& c : cases)
    {
        const std::string path = st.dir + "kind.png";
        writeBytes(path, encodePng(c.spec));
        // Loaded directly and not through the cache, because each case reuses the same file name.
        RefPtr<Texture2D> t(Texture2D::createWithFile(path));
        ASSERT_TRUE(t) << c.name;
        ASSERT_EQ(t->getContentSizeInPixels(), Size((float)w, (float)h)) << c.name;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(t->getPixel(x, y), c.expected(x, y)) << c.name << " at " << x << "," << y;

        // Uploaded (the other pixel order, straight into the renderer), it shows the same.
        Scene* scene = Scene::create();
        Sprite* s = Sprite::createWithTexture(t.get());
        s->setAnchorPoint(Vec2(0, 0));
        scene->addChild(s);
        st.h.run(scene);
        const Color4B want = c.expected(3, 2);
        // A see-through pixel would be blended with the window's black, so only opaque ones are
        // compared. At (3, 2) those are the RGB, grey and palette cases; the RGBA alpha there is
        // 532 - 512 = 20.
        if (want.a == 255)
        {
            EXPECT_EQ(st.h.pixelAt(3, h - 1 - 2), want) << c.name << " drawn"; // y up from the bottom
        }
    }
}
