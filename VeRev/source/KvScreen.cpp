// Library start-up, scale factors, placement and the small screen helpers.
// Depends on the engine's director, caches and render texture, the host bridge (model
// string), the sound manager, the HTTP library's global initialisation and the HTTP client's shutdown.

#include "KvScreen.h"

#include "KvFile.h"
#include "KvHostBridge.h"
#include "KvLog.h"
#include "KvRandom.h"
#include "KvSoundManager.h"
#include "KvUtils.h"
#include "VeRev.h"
#include "net/KvHttpClient.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace VeRev;

namespace
{

// One row of the model table. The raw string is the lookup key, while name and code are what
// KvLookupModel hands back. The pointers refer to string literals, so nothing here is owned or
// freed.
struct SModelEntry
{
    const char* raw;
    const char* name;
    unsigned int code;
};

// Exact matches; "AFT..." (code 49) is handled by prefix in KvLookupModel.
const SModelEntry kModelTable[] = {
    {"Kindle Fire", "Kindle Fire 1st Gen", 30},
    {"KFOT", "Kindle Fire 2nd Gen", 31},
    {"KFTT", "Kindle Fire HD 7", 32},
    {"KFSOWI", "Kindle Fire HD 7 2nd Gen", 33},
    {"KFJWI", "Kindle Fire HD 8.9 wifi", 34},
    {"KFJWA", "Kindle Fire HD 8.9 wan", 35},
    {"KFTHWI", "Kindle Fire HDX 7 wifi", 36},
    {"KFTHWA", "Kindle Fire HDX 7 wan", 37},
    {"KFAPWI", "Kindle Fire HDX 8.9 wifi", 38},
    {"KFAPWA", "Kindle Fire HDX 8.9 wan", 39},
    {"KFASWI", "Kindle Fire HD 7 (2014)", 40},
    {"KFMEWI", "Kindle Fire HD 8 (2015)", 41},
    {"KFARWI", "Kindle Fire HD 6 (2014)", 42},
    {"KFSAWA", "Kindle Fire HDX 8.9 wan (2014)", 43},
    {"KFSAWI", "Kindle Fire HDX 8.9 wifi (2014)", 44},
    {"KFFOWI", "Kindle Fire 7 (2015)", 45},
    {"KFTBWI", "Kindle Fire HD 10 (2015)", 46},
    {"KFGIWI", "Kindle Fire HD 8 (2016)", 47},
};
// Must stay equal to the code in the "Kindle Fire" row, because VeRevSetAndroidPlatform and
// KvGetWinSize both compare against it to apply that model's fixed height.
constexpr unsigned int kModelCodeFirstGen = 30;
// Tiled over the bars around the picture when the window has another shape than the design.
const char* const kBackdropPicture = "assets/images/hi/desktop_backdrop.png";
constexpr unsigned int kModelCodeFireTV = 49;
constexpr unsigned int kModelCodeOther = 50;

// A separate flag marks the override as set, so every long value, 0 included, can serve as a seed.
bool s_bSeedOverride = false;
long s_nSeedOverride = 0;

// Copies text into a fixed buffer, cutting it to size - 1 characters and terminating it. A null
// source gives an empty string. The "%s" format keeps percent signs in the text from being read as
// conversions.
void copyText(char* dst, size_t size, const char* src)
{
    std::snprintf(dst, size, "%s", src ? src : "");
}

} // namespace

// Takes effect only at the next VeRevInit, which reads the value once when it seeds srand48.
// Calling it later does not reseed a running generator.
void KvSetRandomSeedOverride(long seed)
{
    s_bSeedOverride = true;
    s_nSeedOverride = seed;
}

void KvClearRandomSeedOverride()
{
    s_bSeedOverride = false;
}

// Tries the table first, by exact and case-sensitive match, then the "AFT" prefix. "KFTT" gives
// "Kindle Fire HD 7" and 32, "AFTB" gives "Amazon Fire TV" and 49, and a null model gives an empty
// name and 50. Either output may be null and is then skipped; a name too long for nameSize is cut.
void KvLookupModel(const char* rawModel, char* nameOut, int nameSize, unsigned int* codeOut)
{
    const char* raw = rawModel ? rawModel : "";
    const char* name = raw;
    unsigned int code = kModelCodeOther;
    bool found = false;
    for (const SModelEntry& e : kModelTable)
    {
        if (std::strcmp(raw, e.raw) == 0)
        {
            name = e.name;
            code = e.code;
            found = true;
            break;
        }
    }
    if (!found && std::strncmp(raw, "AFT", 3) == 0)
    {
        name = "Amazon Fire TV";
        code = kModelCodeFireTV;
    }
    if (nameOut && nameSize > 0)
        copyText(nameOut, static_cast<size_t>(nameSize), name);
    if (codeOut)
        *codeOut = code;
}

// The order matters: the log opens first, the window shape is set before the device query reads
// the window size, and the scale factors come after that query because they divide its content
// size by the design size. A failed HTTP start does not change the result; it is only remembered
// in g_bCurlValid.
bool VeRevInit(int designWidth, int designHeight)
{
    g_nOriginalWidth = designWidth;
    g_nOriginalHeight = designHeight;

    DebugInitialize();

    // Seeding has to come before KvRandInit, which fills its tables from lrand48. With the same
    // override seed both generators therefore start in the same state on each run.
    srand48(s_bSeedOverride ? s_nSeedOverride : static_cast<long>(KvGetTimeInSeconds()));
    KvRandInit();

    // Starting values only: the device query below replaces the four sizes with the window's own.
    // The false flag makes KvSetContentScale take its first branch.
    g_bIsLowRes = false;
    g_nWidth = g_nContentWidth = designWidth;
    g_nHeight = g_nContentHeight = designHeight;
    // A design taller than wide, such as 768 by 1024, exchanges the low-resolution width and
    // height.
    if (designWidth < designHeight)
    {
        int w = g_nWidthLowRes;
        g_nWidthLowRes = g_nHeightLowRes;
        g_nHeightLowRes = w;
    }
    g_szDeviceModelName[0] = '\0';

    // The screens are laid out for this shape: a window of any other shows the whole picture
    // boxed, with the backdrop in the bars, and the scale factors below see the box.
    eng::Director* director = eng::Director::getInstance();
    director->setDesignShape(designWidth, designHeight);
    director->setBackdrop(kBackdropPicture);

    VeRevSetAndroidPlatform();

    CKvFile::GetCachePath();
    CKvFile::GetDocPath();
    CKvFile::GetDownloadContentPath();

    KvSetContentScale(designWidth, designHeight);

    CKvSoundManager::SharedSoundManager()->Init();

    // Kept so that VeRevShutdown calls GlobalCleanup only after a successful GlobalInit.
    g_bCurlValid = CKvHttpClient::GlobalInit();
    return true;
}

void VeRevShutdown()
{
    // The HTTP transport ends first (aborting a transfer in flight), then its library.
    CKvHttpClient::destroyInstance();
    if (g_bCurlValid)
        CKvHttpClient::GlobalCleanup();
    // Cleared so that a repeated shutdown does not clean the HTTP library up a second time.
    g_bCurlValid = false;
    CKvSoundManager::SharedSoundManager()->Shutdown();
    DebugShutdown();
}

void VeRevSetAndroidPlatform()
{
    copyText(g_szPlatformName, sizeof(g_szPlatformName), "Android");

    eng::Director* director = eng::Director::getInstance();
    eng::Size points = director->getWinSize();
    eng::Size pixels = director->getWinSizeInPixels();
    // Nodes are placed and sized in points. On a high-DPI screen the engine draws each point
    // with several pixels; the content size is taken in points too, so that the scale
    // factors below map the design onto the window and not onto a multiple of it.
    // (The renderer's pixels per point: more than the pictures' own factor where the window
    // draws at the screen's density, as the page does on a high-density screen.)
    const eng::Renderer* renderer = director->getRenderer();
    float dpi = renderer ? renderer->contentScale() : director->getContentScaleFactor();
    // Turns pixels into points: 1536 by 2048 pixels at a factor of 2 become 768 by 1024. The test
    // also keeps a factor of 0 from being divided by.
    if (dpi > 0.0f && dpi != 1.0f)
    {
        pixels.width /= dpi;
        pixels.height /= dpi;
    }
    g_nWidth = static_cast<int>(points.width);
    g_nHeight = static_cast<int>(points.height);
    // Adding 0.5 rounds to the nearest whole point, so a quotient of 767.9 gives 768 and not 767.
    g_nContentWidth = static_cast<int>(pixels.width + 0.5f);
    g_nContentHeight = static_cast<int>(pixels.height + 0.5f);

    char model[sizeof(g_szDeviceModelName)] = "";
    if (!CKvHostBridge::GetStaticStringField(KV_HOST_BUILD_CLASS, "MODEL", KV_SIG_STRING, model,
                                             static_cast<int>(sizeof(model))))
    {
        // Without a model the rest of the query is skipped; start-up goes on.
        g_szDeviceModelName[0] = '\0';
        g_szModelName[0] = '\0';
        g_uModelName = 0;
        return;
    }
    copyText(g_szDeviceModelName, sizeof(g_szDeviceModelName), model);
    KvLookupModel(g_szDeviceModelName, g_szModelName, static_cast<int>(sizeof(g_szModelName)), &g_uModelName);

    // This model gets a fixed height in place of the measured one: 580 when the window is wider
    // than high, otherwise 1004. It is set before the centre is computed, so g_nContentCenterY
    // becomes 290 or 502.
    if (g_uModelName == kModelCodeFirstGen)
    {
        int h = g_nWidth > g_nHeight ? 580 : 1004;
        g_nHeight = g_nContentHeight = h;
    }
    g_nContentCenterX = g_nContentWidth / 2;
    g_nContentCenterY = g_nContentHeight / 2;
    // During start-up KvSetContentScale replaces these content factors. The position factors are
    // reset to 1 because that function multiplies them instead of assigning them.
    g_fContentScaleX = g_fContentScaleY = director->getContentScaleFactor();
    g_fPosScaleX = g_fPosScaleY = 1.0f;
}

// Both design sizes must be non-zero, as they are divisors. A content width of 1536 over a design
// width of 768 gives 2. The position factors are multiplied by the result, so a second call
// without a reset to 1 in between compounds them: 2 becomes 4.
void KvSetContentScale(int designWidth, int designHeight)
{
    float sx = static_cast<float>(g_nContentWidth) / static_cast<float>(designWidth);
    float sy = static_cast<float>(g_nContentHeight) / static_cast<float>(designHeight);
    if (!g_bIsLowRes)
    {
        g_fContentScaleX = sx;
        g_fContentScaleY = sy;
        g_fPosScaleX *= sx;
        g_fPosScaleY *= sy;
        g_fCommonScaleX = sx;
        g_fCommonScaleY = sy;
    }
    else
    {
        // Here the scaling is split in two: common goes from design to low resolution, content
        // from low resolution to the window. Their product equals sx and sy, the factor the
        // positions use.
        g_fContentScaleX = static_cast<float>(g_nContentWidth) / static_cast<float>(g_nWidthLowRes);
        g_fContentScaleY = static_cast<float>(g_nContentHeight) / static_cast<float>(g_nHeightLowRes);
        g_fPosScaleX *= sx;
        g_fPosScaleY *= sy;
        g_fCommonScaleX = static_cast<float>(g_nWidthLowRes) / static_cast<float>(designWidth);
        g_fCommonScaleY = static_cast<float>(g_nHeightLowRes) / static_cast<float>(designHeight);
    }
}

// Scales the design position to whole points, then flips y, since the design counts down from the
// top and the engine up from the bottom. With g_nHeight 512 and a factor of 0.5, y = 101 scales to
// 51 and lands at 461. The scale factors must be set beforehand.
void KvSetNodePosAnchor(eng::Node* node, int x, int y, float anchorX, float anchorY)
{
    if (!node)
        return;
    node->setAnchorPoint(eng::Vec2(anchorX, anchorY));
    int px = KvRoundScaled(static_cast<float>(x), g_fPosScaleX);
    int py = g_nHeight - KvRoundScaled(static_cast<float>(y), g_fPosScaleY);
    node->setPosition(eng::Vec2(static_cast<float>(px), static_cast<float>(py)));
}

void KvSetNodePosAnchorScaleCommon(eng::Node* node, int x, int y, float anchorX, float anchorY, float scaleX,
                                   float scaleY)
{
    if (!node)
        return;
    KvSetNodePosAnchor(node, x, y, anchorX, anchorY);
    node->setScaleX(scaleX * g_fCommonScaleX);
    node->setScaleY(scaleY * g_fCommonScaleY);
}

void KvSetNodePosAnchorScaleContent(eng::Node* node, int x, int y, float anchorX, float anchorY, float scaleX,
                                    float scaleY)
{
    if (!node)
        return;
    KvSetNodePosAnchor(node, x, y, anchorX, anchorY);
    node->setScaleX(scaleX * g_fContentScaleX);
    node->setScaleY(scaleY * g_fContentScaleY);
}

// Using the horizontal factor for both axes keeps the node's proportions when the window stretches
// the design unevenly; the YY variant does the same with the vertical factor.
void KvSetNodePosAnchorScaleContentXX(eng::Node* node, int x, int y, float anchorX, float anchorY,
                                      float scale)
{
    if (!node)
        return;
    KvSetNodePosAnchor(node, x, y, anchorX, anchorY);
    node->setScaleX(scale * g_fContentScaleX);
    node->setScaleY(scale * g_fContentScaleX);
}

void KvSetNodePosAnchorScaleContentYY(eng::Node* node, int x, int y, float anchorX, float anchorY,
                                      float scale)
{
    if (!node)
        return;
    KvSetNodePosAnchor(node, x, y, anchorX, anchorY);
    node->setScaleX(scale * g_fContentScaleY);
    node->setScaleY(scale * g_fContentScaleY);
}

float KvFitNodeWidth(eng::Node* node, float scale, float maxWidth)
{
    if (!node)
        return 0.f;
    const float width = node->getContentSize().width * scale;
    // A node 400 wide at scale 1 with a maxWidth of 300 gets 0.75; one that fits keeps its scale.
    // The test for a positive width prevents a division by zero when maxWidth is negative.
    const float fitted = width > maxWidth && width > 0.f ? scale * maxWidth / width : scale;
    node->setScale(fitted);
    return fitted;
}

void KvSetMenuEnabled(eng::Menu* menu, bool enabled)
{
    if (!menu)
        return;
    // Copy: an item's setEnabled may not touch the child list, but be safe about it.
    std::vector<eng::Node*> children = menu->getChildren();
    // Children that are not menu items are passed over and keep their state.
    for (eng::Node* child : children)
        if (auto* item = dynamic_cast<eng::MenuItem*>(child))
            item->setEnabled(enabled);
    menu->setEnabled(enabled);
}

// The flags are bits and may be combined: 3 purges sprite frames and textures but leaves the
// fonts.
void KvPurgeData(int flags)
{
    if (flags & kKvPurgeSpriteFrames)
        eng::SpriteFrameCache::purgeSharedSpriteFrameCache();
    if (flags & kKvPurgeTextures)
        eng::TextureCache::purgeSharedTextureCache();
    if (flags & kKvPurgeFonts)
        eng::BitmapLabel::purgeCachedData();
}

// For the first-generation model the height is the fixed one chosen in VeRevSetAndroidPlatform, so
// that callers measure the same area the layout uses.
eng::Size KvGetWinSize()
{
    eng::Size size = eng::Director::getInstance()->getWinSize();
    if (g_uModelName == kModelCodeFirstGen)
        size.height = static_cast<float>(g_nContentHeight);
    return size;
}

// Gives up without a message on a null name, another extension, no running scene, or a render
// texture that cannot be created or begun, so callers cannot tell from the call whether a picture
// was written.
void KvSaveScreenshot(const char* fileName)
{
    if (!fileName)
        return;
    const char* ext = CKvFile::GetExt(fileName);
    eng::ImageFormat format;
    if (std::strcmp(ext, "jpg") == 0)
        format = eng::ImageFormat::JPEG;
    else if (std::strcmp(ext, "png") == 0)
        format = eng::ImageFormat::PNG;
    else
        return;

    eng::Director* director = eng::Director::getInstance();
    eng::Node* scene = director->getRunningScene();
    if (!scene)
        return;
    eng::Size size = KvGetWinSize();
    int w = static_cast<int>(size.width);
    int h = static_cast<int>(size.height);
    eng::RefPtr<eng::RenderTexture> texture(eng::RenderTexture::create(w, h));
    if (!texture)
        return;
    texture->setPosition(eng::Vec2(static_cast<float>(w) / 2.0f, static_cast<float>(h) / 2.0f));
    if (!texture->begin())
        return;
    // The scene is drawn into the texture only between begin and end, and end must run before the
    // picture is saved.
    scene->visit();
    texture->end();
    // No separator is added here, so the documents path has to end with one.
    std::string path = std::string(CKvFile::GetDocPath()) + fileName;
    texture->saveToFile(path, format);
}

// The text is copied, so the caller may release its own string afterwards. Each call overwrites
// the previous error.
void KvSetLastError(int code, const char* text)
{
    g_nLastErrorValue = code;
    copyText(g_szLastErrorStr, sizeof(g_szLastErrorStr), text);
}

// Reading does not clear the error; the same code and text come back until KvSetLastError is
// called again. The copy includes the terminator.
int KvGetLastError(char* buffer)
{
    if (buffer)
        std::memcpy(buffer, g_szLastErrorStr, std::strlen(g_szLastErrorStr) + 1);
    return g_nLastErrorValue;
}
