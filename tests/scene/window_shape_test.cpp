// The game screen in windows of any shape: the whole picture boxed in the window, laid out
// exactly as in the design window (scaled), the top bar, board and phrase box apart.
#include "SceneFixture.h"

#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <algorithm>
#include <map>
#include <string>

namespace
{

using scenefx::SceneFixture;

// The screen's parts, each the union of its pictures' rectangles in design units (origin
// top-left, y down), found by the pictures they show.
struct Parts
{
    // Keyed by the part names of kPictures. A part with no visible picture has no entry, so has()
    // must be asked before operator[], which would silently insert an empty rectangle.
    std::map<std::string, eng::Rect> rects;
    bool has(const std::string& part) const { return rects.count(part) > 0; }
};

const struct
{
    const char* part;
    // Matched as a substring of the texture path, so a prefix such as buttons/btn_menu_dash_ takes
    // in every picture whose path contains it. Rows with the same part add to one rectangle.
    const char* picture;
} kPictures[] = {
    {"top bar", "dash_nobars.png"},
    {"top bar", "buttons/btn_menu_dash_"},
    {"top bar", "dash_booster_window.png"},
    {"board", "board/board_background"},
    {"phrase box", "window_category_box.png"},
};

// Works on edges because a Rect stores origin and size: spans 10 to 30 and 20 to 50 give origin 10
// and width 40.
eng::Rect unite(const eng::Rect& a, const eng::Rect& b)
{
    float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
    return eng::Rect(x0, y0, x1 - x0, y1 - y0);
}

// A node's own flag is not enough, since a hidden ancestor hides its whole subtree; the walk
// therefore goes up to the root.
bool reallyVisible(const eng::Node* n)
{
    for (; n; n = n->getParent())
        if (!n->isVisible())
            return false;
    return true;
}

// Appends to outside without clearing it, so the caller passes a fresh, non-null string for each
// window.
Parts collect(SceneFixture& fx, std::string* outside)
{
    Parts parts;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // Dividing both axes by the width's factor keeps a stretch visible: a picture scaled
    // differently in height would miss its reference rectangle.
    const float unit = win.width / 768.f; // scene points per design unit, both axes
    for (eng::Node* n : fx.harness().findAll([](eng::Node* n) { return dynamic_cast<eng::Sprite*>(n); }))
    {
        auto* sprite = static_cast<eng::Sprite*>(n);
        // Pictures that are not drawn must not widen a part's union.
        if (!sprite->getTexture() || !reallyVisible(sprite) || sprite->getDisplayedOpacity() == 0)
            continue;
        const std::string& path = sprite->getTexture()->getPath();
        for (const auto& p : kPictures)
        {
            if (path.find(p.picture) == std::string::npos)
                continue;
            eng::Rect r = sprite->worldBoundingBox();
            // Half a point of tolerance absorbs rounding. Only pictures listed in kPictures get
            // this far.
            if (r.getMinX() < -0.5f || r.getMinY() < -0.5f || r.getMaxX() > win.width + 0.5f ||
                r.getMaxY() > win.height + 0.5f)
                *outside += path + " ";
            // Scene y points up and design y down, so the top edge, getMaxY, becomes the design's
            // minimum y. At unit 1 and height 1024, a picture from 924 to 1024 gets y 0 and height
            // 100.
            eng::Rect design(r.getMinX() / unit, (win.height - r.getMaxY()) / unit, r.size.width / unit,
                             r.size.height / unit);
            auto found = parts.rects.find(p.part);
            if (found == parts.rects.end())
                parts.rects.emplace(p.part, design);
            else
                found->second = unite(found->second, design);
        }
    }
    return parts;
}

} // namespace

TEST(WindowShape, TheWholeScreenFitsEveryWindowLaidOutAsDesigned)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures are not built";
    // Filled in a block of its own so that the design window's fixture is gone before the loop
    // builds the next one; the rectangles are plain values and outlive it.
    Parts reference;
    {
        SceneFixture fx(1, 0, eng::Backend::Null, 99, 768, 1024);
        ASSERT_TRUE(fx.Start());
        std::string outside;
        reference = collect(fx, &outside);
        ASSERT_TRUE(reference.has("top bar") && reference.has("board") && reference.has("phrase box"));
        EXPECT_EQ(outside, "");
        // Apart from top to bottom: the bar, then the board, then the phrase box.
        EXPECT_LE(reference.rects["top bar"].getMaxY(), reference.rects["board"].getMinY() + 1.f);
        EXPECT_LE(reference.rects["board"].getMaxY(), reference.rects["phrase box"].getMinY() + 1.f);
        EXPECT_LE(reference.rects["phrase box"].getMaxY(), 1024.f);
    }
    const struct
    {
        // Shapes on both sides of 3:4, one exactly 3:4 (360x480), and one that misses it narrowly
        // (601x803).
        int w, h;
    } windows[] = {{1200, 700}, {1920, 1080}, {600, 1200}, {1366, 768}, {1024, 768},
                   {800, 2000}, {2560, 1080}, {601, 803},  {360, 480}};
    for (const auto& w : windows)
    {
        SCOPED_TRACE(std::to_string(w.w) + "x" + std::to_string(w.h));
        SceneFixture fx(1, 0, eng::Backend::Null, 99, w.w, w.h);
        ASSERT_TRUE(fx.Start());
        eng::Director* d = eng::Director::getInstance();
        // The box lies inside the window with the design's shape.
        const eng::Rect view = d->getViewRect();
        EXPECT_GE(view.getMinX(), 0.f);
        EXPECT_GE(view.getMinY(), 0.f);
        EXPECT_LE(view.getMaxX(), static_cast<float>(w.w));
        EXPECT_LE(view.getMaxY(), static_cast<float>(w.h));
        EXPECT_FLOAT_EQ(view.size.width * 4.f, view.size.height * 3.f);
        // With whole sides an exact 3:4 box grows 3 by 4 at a time, so it can fall a little short
        // of the window: 601x803 holds 600x800.
        EXPECT_TRUE(view.size.width >= w.w - 3 || view.size.height >= w.h - 4) << "the box fills one side";
        EXPECT_FLOAT_EQ(VeRev::g_fPosScaleX, VeRev::g_fPosScaleY);
        // Every part inside the box, where the design puts it.
        std::string outside;
        Parts parts = collect(fx, &outside);
        EXPECT_EQ(outside, "") << "pictures reaching out of the box";
        for (const auto& [name, ref] : reference.rects)
        {
            // A missing part ends the whole test here, before operator[] below could add an empty
            // one.
            ASSERT_TRUE(parts.has(name)) << name;
            const eng::Rect& r = parts.rects[name];
            // One window point in design units, plus a half: a box 360 wide allows about 2.6, one
            // 768 wide 1.5.
            const float slack = 768.f / view.size.width + 0.5f; // a point of rounding
            EXPECT_NEAR(r.getMinX(), ref.getMinX(), slack) << name;
            EXPECT_NEAR(r.getMinY(), ref.getMinY(), slack) << name;
            EXPECT_NEAR(r.getMaxX(), ref.getMaxX(), slack) << name;
            EXPECT_NEAR(r.getMaxY(), ref.getMaxY(), slack) << name;
        }
        EXPECT_LE(parts.rects["top bar"].getMaxY(), parts.rects["board"].getMinY() + 1.5f);
        EXPECT_LE(parts.rects["board"].getMaxY(), parts.rects["phrase box"].getMinY() + 1.5f);
    }
}

TEST(WindowShape, PicturesOfTheGameScreenInFourWindows)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures are not built";
    const struct
    {
        int w, h;
        const char* name;
    } shots[] = {{1200, 700, "window_1200x700.png"},
                 {1920, 1080, "window_1920x1080.png"},
                 {600, 1200, "window_600x1200.png"},
                 {768, 1024, "window_768x1024.png"}};
    for (const auto& s : shots)
    {
        // This test reads pixels back, so it needs the Offscreen backend where the layout test
        // manages with Null.
        SceneFixture fx(1, 0, eng::Backend::Offscreen, 99, s.w, s.h);
        ASSERT_TRUE(fx.Start());
        fx.Seconds(0.5f);
        EXPECT_TRUE(fx.Screenshot(s.name)) << s.name;
        // The corners of a boxed window show the backdrop, not the game's sky.
        if (s.w * 4 != s.h * 3)
        {
            // Skipped for 768x1024, where both products are 3072 and the box leaves no margin to
            // sample.
            eng::Color4B corner = fx.harness().pixelAt(1, 1);
            EXPECT_GT(corner.b, corner.g) << s.name;
            EXPECT_LT(corner.g, 80) << s.name;
        }
    }
}
