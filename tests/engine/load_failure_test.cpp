// Damaged content of each kind: every loader refuses it without aborting and reports the file
// and the reason, once on stderr and in the list the host reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "EngineFixtures.h"
#include "engine/Engine.h"
#include "engine/LoadReport.h"

using namespace eng;

namespace
{

// Opening shared by the XML cases; each appends its own dict and the closing plist tag.
const char* kPlistHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";

// The font of the fixtures with one line put in place of the A glyph's.
std::string fontWithGlyphLine(const std::string& line)
{
    return "common lineHeight=20 base=16 scaleW=64 scaleH=32 pages=1 packed=0\n"
           "page id=0 file=\"test_0.png\"\n" +
           line + "\n";
}

// Runs one table of damaged files through the font, sheet, particle and picture loaders. Every
// load must return failure, add an entry to the failure list that names the file and the reason,
// and print the file's name on stderr.
TEST(LoadFailures, EachDamagedFileIsRefusedAndNamedWithItsReason)
{
    TestHarness h{320, 480, Backend::Offscreen};
    const std::string dir = h.documentsDir() + "damaged/";
    std::filesystem::create_directories(dir);
    // The page that the glyph fonts refer to really exists at the size they state, so those cases
    // can fail only because of their glyph line.
    fixtures::writeSolidPng(dir + "test_0.png", 64, 32, 255, 255, 255);
    // Dropping the NUL from the particle case's texture name would leave "dot.png". As that
    // picture exists, such a loader would find it, and the case would show the mistake.
    fixtures::writeSolidPng(dir + "dot.png", 4, 4, 255, 255, 255);

    // The NUL is added as a one-character std::string, because text taken from a plain literal
    // ends at its first NUL and the rest would be lost.
    const std::string nulInString = std::string(kPlistHead) +
                                    "<dict><key>frames</key><dict><key>a.png</key>" +
                                    "<dict><key>frame</key><string>{{0,0},{4,4}}" + std::string(1, '\0') +
                                    "</string></dict></dict></dict></plist>\n";
    const struct
    {
        const char* name;
        const char* file;
        // A std::string, not a char pointer, so that content with zero bytes keeps its full
        // length; the binary sheet passes its length of 52 for the same reason.
        std::string content; // "" with missing set: no file at all
        bool missing;
        std::function<bool(const std::string&)> load; // true when it loaded
        // A fragment of the expected message, searched for as a substring, so the wording around
        // it may change without breaking the case.
        const char* reason;
    } cases[] = {
        {"missing font", "none.fnt", "", true,
         [](const std::string& p) { return BitmapLabel::create("A", p) != nullptr; }, "no such file"},
        {"garbage font", "garbage.fnt", "\x89PNG garbage", false,
         [](const std::string& p) { return BitmapLabel::create("A", p) != nullptr; }, "no common line"},
        {"font with a huge glyph id", "huge_id.fnt",
         fontWithGlyphLine("char id=1e300 x=0 y=0 width=8 height=8"), false,
         [](const std::string& p) { return BitmapLabel::create("A", p) != nullptr; }, "line 3: id="},
        {"font with a huge advance", "huge_advance.fnt",
         fontWithGlyphLine("char id=65 x=0 y=0 width=8 height=8 xadvance=99999999999"), false,
         [](const std::string& p) { return BitmapLabel::create("A", p) != nullptr; }, "xadvance="},
        {"font whose glyph lies outside its page", "outside.fnt",
         fontWithGlyphLine("char id=65 x=60 y=0 width=8 height=8"), false,
         [](const std::string& p) { return BitmapLabel::create("A", p) != nullptr; },
         "lies outside its page"},
        {"font with a missing page", "no_page.fnt",
         "common lineHeight=20 base=16\npage id=0 file=\"missing_0.png\"\n", false,
         [](const std::string& p) { return BitmapLabel::create("A", p) != nullptr; }, "missing_0.png"},
        {"missing sheet", "none.plist", "", true,
         [](const std::string& p) { return SpriteFrameCache::getInstance()->addSpriteFramesWithFile(p); },
         "no such file"},
        {"garbage sheet", "garbage.plist", "garbage", false,
         [](const std::string& p) { return SpriteFrameCache::getInstance()->addSpriteFramesWithFile(p); },
         "not a property list"},
        {"sheet with a NUL inside a string", "nul.plist", nulInString, false,
         [](const std::string& p) { return SpriteFrameCache::getInstance()->addSpriteFramesWithFile(p); },
         "NUL"},
        {"binary sheet with a NUL inside a key", "nul_key.plist",
         std::string("bplist00\xd1\x01\x02\x53\x61\x00\x62\x51\x78\x08\x0b\x0f\x00\x00\x00\x00\x00\x00"
                     "\x01\x01\x00\x00\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
                     "\x00\x00\x00\x00\x00\x11",
                     52),
         false,
         [](const std::string& p) { return SpriteFrameCache::getInstance()->addSpriteFramesWithFile(p); },
         "NUL"},
        {"particle file with a NUL inside a string", "nul_particles.plist",
         std::string(kPlistHead) + "<dict><key>maxParticles</key><integer>5</integer>" +
             "<key>textureFileName</key><string>dot" + std::string(1, '\0') +
             ".png</string></dict></plist>\n",
         false, [](const std::string& p) { return ParticleSystem::create(p) != nullptr; }, "NUL"},
        {"particle file with a huge count", "huge.plist",
         std::string(kPlistHead) + "<dict><key>maxParticles</key><real>1e300</real></dict></plist>\n", false,
         [](const std::string& p) { return ParticleSystem::create(p) != nullptr; }, "maxParticles"},
        {"missing picture", "none.png", "", true,
         [](const std::string& p) { return TextureCache::getInstance()->addImage(p) != nullptr; },
         "no such file"},
        {"garbage picture", "garbage.png", "not a picture", false,
         [](const std::string& p) { return TextureCache::getInstance()->addImage(p) != nullptr; },
         "not a picture"},
    };
    for (const auto& c : cases)
    {
        const std::string path = dir + c.file;
        if (!c.missing)
            fixtures::writeText(path, c.content);
        // Emptied before each load, so that an entry left by the previous case cannot satisfy the
        // checks of this one.
        clearLoadFailures();
        // The capture encloses just the load and is closed before the checks, so a failed
        // assertion cannot leave stderr captured.
        testing::internal::CaptureStderr();
        const bool loaded = c.load(path);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(loaded) << c.name;
        // An empty list ends the whole test here and the remaining cases do not run, while the
        // other checks report and go on.
        ASSERT_FALSE(loadFailures().empty()) << c.name;
        const std::string said = describeLoadFailures();
        EXPECT_NE(said.find(c.file), std::string::npos) << c.name << ": " << said;
        // The reason is looked for only in the failure list; on stderr the check is just for the
        // file's name.
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.name << ": " << said;
        EXPECT_NE(err.find(c.file), std::string::npos) << c.name << ": " << err;
    }
    // The list outlasts the test body, so it is emptied to keep these deliberate failures out of
    // later tests.
    clearLoadFailures();
}

// A number that does not fit the wanted type gives the caller's default instead. 1e300 is beyond
// both int and float, whose largest value is about 3.4e38, so asInt(-1) gives -1 and asFloat(2)
// gives 2.
TEST(LoadFailures, LargeRealsConvertSafely)
{
    PlistValue huge = PlistValue::makeReal(1e300);
    EXPECT_EQ(huge.asInt(-1), -1);
    EXPECT_FLOAT_EQ(huge.asFloat(2.f), 2.f);
    // Numbers held as strings follow the same rule: -1e30 is below the int range, so the default 7
    // comes back.
    EXPECT_EQ(PlistValue::makeString("-1e30").asInt(7), 7);
    // In range, the fraction is cut off and not rounded: 42.9 gives 42, not 43.
    EXPECT_EQ(PlistValue::makeReal(42.9).asInt(), 42);
    // NaN compares false with every bound, so a range check must be written to reject it; here the
    // default 3 is returned.
    EXPECT_EQ(PlistValue::makeString("nan").asInt(3), 3);
}

} // namespace
