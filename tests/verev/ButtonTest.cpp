// Push buttons: factories, the handler on release, and the bounce pulse.

#include "KvButton.h"
#include "VerevTestUtil.h"

#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/TestHarness.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{

using namespace VeRev;

// Drives real buttons in a running scene through the test harness, which supplies touches and
// frames of a fixed length. SetUp writes the three pictures and places a menu; make sets the
// content scale, creates a button and adds it at (200, 300), where the touches are aimed. The
// pulse tests step whole or half bounce times and compare the scale with values worked out by
// hand. The content scale is a global, so it is reset around every test.
class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_harness.ok());
        tqtest::ResetVeRevGlobals();
        m_dir = m_harness.documentsDir();
        tqtest::WritePng(m_dir + "btn_up.png", 40, 20, 0, 200, 0);
        tqtest::WritePng(m_dir + "btn_down.png", 40, 20, 0, 100, 0);
        tqtest::WritePng(m_dir + "btn_disabled.png", 40, 20, 90, 90, 90);
        m_scene = eng::Scene::create();
        m_menu = eng::Menu::create();
        // With the menu at the origin, a button's position in the menu is also its position in the
        // scene.
        m_menu->setPosition(eng::Vec2(0, 0));
        m_scene->addChild(m_menu);
        m_harness.run(m_scene);
    }
    void TearDown() override { tqtest::ResetVeRevGlobals(); }

    CKvButton* make(float contentScale = 1.0f)
    {
        // Must be set before the button is created, because the button takes its normal scale from
        // it.
        g_fContentScaleX = g_fContentScaleY = contentScale;
        CKvButton* button = CKvButton::createWithFile(path("btn_up.png"), path("btn_down.png"),
                                                      path("btn_disabled.png"), eng::MenuCallback());
        // A failed factory gives null, which is handed on for the test to assert on.
        if (button)
        {
            button->setPosition(eng::Vec2(200, 300));
            // The node's own scale is set to match, so the button starts at its normal scale.
            button->setScale(contentScale);
            m_menu->addChild(button);
        }
        return button;
    }
    const char* path(const char* name)
    {
        m_paths.push_back(m_dir + name);
        return m_paths.back().c_str();
    }

    eng::TestHarness m_harness;
    std::string m_dir;
    // Owns the strings behind the pointers path returns. A deque does not move its elements on
    // push_back; a vector could, and earlier pointers used in the same call would then dangle.
    std::deque<std::string> m_paths;
    eng::Scene* m_scene = nullptr;
    eng::Menu* m_menu = nullptr;
};

TEST_F(ButtonTest, FactoriesNeedEveryNamedPicture)
{
    EXPECT_NE(
        CKvButton::createWithFile(path("btn_up.png"), path("btn_down.png"), nullptr, eng::MenuCallback()),
        nullptr);
    CKvButton* noDisabled =
        CKvButton::createWithFile(path("btn_up.png"), path("btn_down.png"), nullptr, nullptr);
    ASSERT_NE(noDisabled, nullptr);
    // A null name means no disabled picture and is allowed, whereas a name that cannot be loaded
    // makes the whole factory fail, as the last case shows.
    EXPECT_EQ(noDisabled->getDisabledImage(), nullptr);
    EXPECT_EQ(CKvButton::createWithFile(path("missing.png"), path("btn_down.png"), nullptr, nullptr),
              nullptr);
    EXPECT_EQ(CKvButton::createWithFile(path("btn_up.png"), path("missing.png"), nullptr, nullptr), nullptr);
    EXPECT_EQ(CKvButton::createWithFile(path("btn_up.png"), path("btn_down.png"), path("missing.png"),
                                        eng::MenuCallback()),
              nullptr);
}

TEST_F(ButtonTest, HandlerRunsOnReleaseOverTheButtonWithItsTag)
{
    CKvButton* button = make();
    ASSERT_NE(button, nullptr);
    button->setTag(7);
    int pressedTag = -1;
    int presses = 0;
    button->setCallback(
        [&](eng::Ref* sender)
        {
            // The sender handed to the handler is the button itself, so its tag can tell several
            // buttons apart.
            pressedTag = static_cast<eng::Node*>(sender)->getTag();
            ++presses;
        });
    m_harness.tap(200, 300);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(pressedTag, 7);

    // Sliding off before lifting runs nothing.
    m_harness.touchDown(200, 300);
    m_harness.step();
    m_harness.touchMove(500, 700);
    m_harness.step();
    m_harness.touchUp(500, 700);
    m_harness.step();
    EXPECT_EQ(presses, 1);
}

TEST_F(ButtonTest, PulseSwingsAroundTheNormalScale)
{
    CKvButton* button = make(1.5f);
    ASSERT_NE(button, nullptr);
    EXPECT_FLOAT_EQ(button->getBounceNormalScaleX(), 1.5f); // taken from the content scale
    button->setBouncing(true);
    button->setBouncing(true); // a second call does not start a second pulse
    EXPECT_TRUE(button->isBouncing());
    // Two running pulses would both write the scale; the count of 1 shows that the second call
    // added none.
    EXPECT_EQ(button->getNumberOfRunningActions(), 1u);

    // 60 frames of 1/60 s make one second, the bounce time here. The factors apply to the normal
    // scale: 0.95 * 1.5 = 1.425 when shrunk and 1.05 * 1.5 = 1.575 when grown.
    m_harness.step(60, 1.0f / 60.0f); // one bounce time: shrunk
    EXPECT_NEAR(button->getScaleX(), 0.95f * 1.5f, 1e-4);
    EXPECT_NEAR(button->getScaleY(), 0.95f * 1.5f, 1e-4);
    m_harness.step(60, 1.0f / 60.0f); // then grown
    EXPECT_NEAR(button->getScaleX(), 1.05f * 1.5f, 1e-4);
    m_harness.step(60, 1.0f / 60.0f); // and round again
    EXPECT_NEAR(button->getScaleX(), 0.95f * 1.5f, 1e-4);
}

TEST_F(ButtonTest, DisablingStopsThePulseAtTheNormalScale)
{
    CKvButton* button = make(1.25f);
    ASSERT_NE(button, nullptr);
    button->setBouncing(true);
    // A third of the way into shrinking, so the reset below starts from a scale that is off
    // normal.
    m_harness.step(20, 1.0f / 60.0f);
    EXPECT_NE(button->getScaleX(), 1.25f);

    button->setEnabled(false);
    EXPECT_FALSE(button->isBouncing());
    EXPECT_FLOAT_EQ(button->getScaleX(), 1.25f);
    EXPECT_FLOAT_EQ(button->getScaleY(), 1.25f);
    EXPECT_EQ(button->getVisibleImage(), button->getDisabledImage());
    // More frames must change nothing, which shows the pulse is stopped and not merely reset once.
    m_harness.step(30);
    EXPECT_FLOAT_EQ(button->getScaleX(), 1.25f);

    button->setEnabled(true); // the pulse restarts from the normal scale
    EXPECT_TRUE(button->isBouncing());
    // Half a bounce time from the normal scale reaches the middle between 1 and 0.95: 1.25 * 0.975
    // = 1.21875. A pulse resumed from where it was stopped would miss this.
    m_harness.step(30, 1.0f / 60.0f);
    EXPECT_NEAR(button->getScaleX(), 1.25f * (1.0f + 0.95f) / 2.0f, 1e-3);

    // A button that never wanted the pulse does not start one when enabled.
    CKvButton* still = make(1.0f);
    still->setEnabled(false);
    still->setEnabled(true);
    EXPECT_FALSE(still->isBouncing());
}

TEST_F(ButtonTest, NewValuesApplyFromTheNextPulse)
{
    CKvButton* button = make(1.0f);
    ASSERT_NE(button, nullptr);
    // The first value is the shrunk factor, the second the grown one.
    button->setBounceScale(0.9f, 1.0f);
    button->setBouncing(true);
    // Both setters run while the pulse is active, which keeps the scale and time it started with:
    // after a full second it stands at 0.9 * 1.0.
    button->setBounceNormalScale(2.0f);
    button->setBounceTime(0.5f);
    m_harness.step(60, 1.0f / 60.0f);
    EXPECT_NEAR(button->getScaleX(), 0.9f, 1e-4); // still the first values

    button->setBouncing(false);
    EXPECT_FLOAT_EQ(button->getScaleX(), 2.0f); // back to the new normal scale
    // Changes the X factors only. With the normal scale 2.0, X shrinks to 0.5 * 2.0 = 1.0, while Y
    // keeps 0.9 and reaches 1.8.
    button->setBounceScaleX(0.5f, 1.5f);
    button->setBouncing(true);
    m_harness.step(30, 1.0f / 60.0f); // the new half-time
    EXPECT_NEAR(button->getScaleX(), 1.0f, 1e-4);
    EXPECT_NEAR(button->getScaleY(), 1.8f, 1e-4);
}

} // namespace
