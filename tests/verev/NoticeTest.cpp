// Notices to the player: shown over any scene, one at a time, across scene changes, with
// repeats dropped; without a font they are reported instead of shown.

#include "KvNotice.h"
#include "KvSprite.h"
#include "VerevTestUtil.h"

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/TestHarness.h"

#include <gtest/gtest.h>

namespace
{

const char* kFont = "assets/fonts/futura_condensed_bold_white_32_shadow_black_2.fnt";

class NoticeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_harness.ok());
        tqtest::ResetVeRevGlobals();
        VeRev::g_nOriginalWidth = 768;
        VeRev::g_nOriginalHeight = 1024;
        VeRev::g_nHeight = 1024;
        // The holder every scene is drawn under (the sound manager in the game).
        eng::Director::getInstance()->setNotificationNode(eng::Node::create());
        CKvNotice::SetFont(kFont);
        m_harness.run(WhiteScene());
    }
    void TearDown() override
    {
        CKvNotice::Clear();
        eng::Director::getInstance()->setNotificationNode(nullptr);
        tqtest::ResetVeRevGlobals();
    }
    static eng::Scene* WhiteScene()
    {
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(CKvSprite::create(0, 0, 768, 1024, 255, 255, 255, 255, true));
        return scene;
    }
    // Brightness at the middle of the band (design y 50 from the top) and far below it.
    int BandPixel() { return m_harness.pixelAt(384, 1024 - 50).r; }
    int BoardPixel() { return m_harness.pixelAt(384, 300).r; }

    eng::TestHarness m_harness;
};

TEST_F(NoticeTest, ShownOneAtATimeOverEveryScene)
{
    EXPECT_GT(BandPixel(), 250);
    CKvNotice::Post("Your progress could not be saved.");
    CKvNotice::Post("Your progress could not be saved."); // a repeat is dropped
    CKvNotice::Post("The saved game was set aside.");
    EXPECT_EQ(CKvNotice::GetShownText(), "Your progress could not be saved.");
    EXPECT_EQ(CKvNotice::GetNumWaiting(), 1);

    m_harness.stepSeconds(CKvNotice::kFadeInSeconds + 1.f);
    EXPECT_LT(BandPixel(), 60); // the dark band over the white scene
    EXPECT_GT(BoardPixel(), 250);

    // A new screen keeps the notice.
    m_harness.run(WhiteScene());
    EXPECT_EQ(CKvNotice::GetShownText(), "Your progress could not be saved.");
    EXPECT_LT(BandPixel(), 60);

    m_harness.stepSeconds(CKvNotice::kHoldSeconds + CKvNotice::kFadeOutSeconds);
    EXPECT_EQ(CKvNotice::GetShownText(), "The saved game was set aside.");
    EXPECT_EQ(CKvNotice::GetNumWaiting(), 0);

    m_harness.stepSeconds(CKvNotice::kFadeInSeconds + CKvNotice::kHoldSeconds + CKvNotice::kFadeOutSeconds +
                          0.1f);
    EXPECT_EQ(CKvNotice::GetShownText(), "");
    EXPECT_GT(BandPixel(), 250);
    // Once gone, the same text may be posted again.
    CKvNotice::Post("Your progress could not be saved.");
    EXPECT_EQ(CKvNotice::GetShownText(), "Your progress could not be saved.");
}

TEST_F(NoticeTest, WithoutAFontTheNoticeIsReportedNotShown)
{
    CKvNotice::SetFont("assets/fonts/missing.fnt");
    testing::internal::CaptureStderr();
    CKvNotice::Post("Your progress could not be saved.");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(CKvNotice::GetShownText(), "");
    EXPECT_NE(err.find("assets/fonts/missing.fnt"), std::string::npos) << err;
    m_harness.step(5);
    EXPECT_GT(BandPixel(), 250);
}

} // namespace
