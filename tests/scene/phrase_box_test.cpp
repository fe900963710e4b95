// The phrase box: every phrase of every list, at several window sizes, lays out its slots
// inside the box's inner window, both rows of a two-line phrase included.
#include "SceneFixture.h"

#include <cstring>
#include <set>
#include <utility>

#include "Categories.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using scenefx::SceneFixture;

namespace
{

// The box picture's inner window, as a fraction of the picture (left, top, right, bottom
// from the top-left), as the content generator draws it.
constexpr float kInnerLeft = 18.f / 720.f, kInnerTop = 36.f / 168.f;
constexpr float kInnerRight = 702.f / 720.f, kInnerBottom = 152.f / 168.f;

bool HasPicture(eng::Node* n, const char* picture)
{
    auto* sprite = dynamic_cast<eng::Sprite*>(n);
    return sprite && sprite->getTexture() &&
           sprite->getTexture()->getPath().find(picture) != std::string::npos;
}

// The inner window of the phrase box, in window points (y up).
eng::Rect InnerWindow(SceneFixture& fx)
{
    eng::Node* box = fx.harness().find([](eng::Node* n) { return HasPicture(n, "window_category_box.png"); });
    if (!box)
        return eng::Rect();
    const eng::Rect r = box->worldBoundingBox();
    const float w = r.size.width, h = r.size.height;
    return eng::Rect(r.getMinX() + kInnerLeft * w, r.getMaxY() - kInnerBottom * h,
                     (kInnerRight - kInnerLeft) * w, (kInnerBottom - kInnerTop) * h);
}

// "line 1|line 2" of each slot lying (even in part) outside the window, or "" when all lie inside.
std::string SlotsOutside(SceneFixture& fx, const eng::Rect& window, int* slots)
{
    std::string outside;
    *slots = 0;
    for (eng::Node* n : fx.harness().findAll(
             [](eng::Node* n) { return HasPicture(n, "blocks/block_window.png"); }, fx.probe().GoalNode()))
    {
        ++*slots;
        const eng::Rect r = n->worldBoundingBox();
        if (r.getMinX() < window.getMinX() - 0.5f || r.getMaxX() > window.getMaxX() + 0.5f ||
            r.getMinY() < window.getMinY() - 0.5f || r.getMaxY() > window.getMaxY() + 0.5f)
            outside = "slot at (" + std::to_string(r.getMidX()) + ", " + std::to_string(r.getMidY()) + ")";
    }
    return outside;
}

} // namespace

TEST(PhraseBox, EveryPhraseOfEveryListLiesInsideTheBoxAtThreeWindowSizes)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures are not built";
    const struct
    {
        int w, h;
    } windows[] = {{768, 1024}, {1366, 768}, {2560, 1440}};
    for (const auto& win : windows)
    {
        SCOPED_TRACE(std::to_string(win.w) + "x" + std::to_string(win.h));
        SceneFixture fx(1, 0, eng::Backend::Null, 99, win.w, win.h);
        ASSERT_TRUE(fx.Start());
        const eng::Rect window = InnerWindow(fx);
        ASSERT_GT(window.size.height, 0.f);
        // Where a phrase's slots go depends only on the lengths of its two lines (a space
        // leaves its slot out), so each pair of lengths is laid out once, with its first phrase.
        std::set<std::pair<size_t, size_t>> seen;
        CCategories* lists = CCategories::GetInstance();
        int phrases = 0;
        for (int k = 0; k < lists->GetNumCategories(); ++k)
            for (int n = 0; n < lists->GetNumItems(k); ++n)
            {
                char name[64], line1[48], line2[48];
                lists->GetItem(k, n, name, line1, line2);
                ++phrases;
                if (!seen.insert({std::strlen(line1), std::strlen(line2)}).second)
                    continue;
                fx.SetPhrase(line1, line2);
                int slots = 0;
                EXPECT_EQ(SlotsOutside(fx, window, &slots), "") << line1 << " / " << line2;
                EXPECT_EQ(slots, fx.board().m_nSlotsLeft) << line1 << " / " << line2;
            }
        EXPECT_GT(phrases, 1000);
        EXPECT_GT(seen.size(), 20u);
    }
}

TEST(PhraseBox, PicturesOfOneAndTwoRowPhrasesInThreeWindows)
{
    if (!scenefx::HavePictures())
        GTEST_SKIP() << "generated pictures are not built";
    const struct
    {
        int w, h;
        const char* line1;
        const char* line2;
        const char* name;
    } shots[] = {{768, 1024, "RYAN", "GOSLING", "phrase_two_rows_768x1024.png"},
                 {768, 1024, "GOING THE", "DISTANCE", "phrase_two_long_rows_768x1024.png"},
                 {768, 1024, "BIRYANI", "", "phrase_one_row_768x1024.png"},
                 {1366, 768, "I LOVE", "LUCY", "phrase_two_rows_1366x768.png"},
                 {600, 1200, "EMMA", "WATSON", "phrase_two_rows_600x1200.png"}};
    for (const auto& s : shots)
    {
        SceneFixture fx(1, 0, eng::Backend::Offscreen, 99, s.w, s.h);
        ASSERT_TRUE(fx.Start());
        fx.SetPhrase(s.line1, s.line2);
        EXPECT_TRUE(fx.game->CheckLetterWithGoal(s.line1[0])) << "a revealed letter sits on its slot";
        fx.Seconds(0.5f);
        EXPECT_TRUE(fx.Screenshot(s.name)) << s.name;
    }
}
