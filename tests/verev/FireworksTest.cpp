// Fireworks: rocket limit, launch limit and burst count, launch areas, stop and restart.

#include "KvFireworks.h"
#include "VerevTestUtil.h"

#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using namespace VeRev;

// These tests run the fireworks node in a headless-style harness with a fixed 768 by 1024 design
// size, stepping time by hand and reading each rocket's state between steps. SetUp writes two
// particle files, runs an empty scene and seeds the random numbers; make then builds a node from
// those files and hangs it in that scene. A rocket goes from waiting to flying to bursting and
// back to waiting until its launches are used up. Loops that wait for a state have a step limit,
// so a rocket that never gets there fails the test and does not hang it.
class FireworksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_harness.ok());
        tqtest::ResetVeRevGlobals();
        g_nContentWidth = 768;
        g_nContentHeight = 1024;
        g_nContentCenterX = 384;
        g_nContentCenterY = 512;
        // A fixed seed makes the draws from the lrand48 family repeat from run to run.
        srand48(2024);
        m_dir = m_harness.documentsDir();
        m_rocket = tqtest::WriteParticles(m_dir, "rocket.plist");
        m_burst = tqtest::WriteParticles(m_dir, "fireworks.plist");
        m_scene = eng::Scene::create();
        m_harness.run(m_scene);
    }
    void TearDown() override { tqtest::ResetVeRevGlobals(); }

    // Returns null when creation fails, without touching the scene. Otherwise the node joins the
    // running scene, which is how the harness steps reach it.
    CKvFireworks* make(int rockets, int limit)
    {
        CKvFireworks* f = CKvFireworks::createWithFile(rockets, m_rocket.c_str(), m_burst.c_str(), limit);
        if (f)
            m_scene->addChild(f);
        return f;
    }

    eng::TestHarness m_harness{768, 1024};
    std::string m_dir, m_rocket, m_burst;
    eng::Scene* m_scene = nullptr;
};

TEST_F(FireworksTest, RocketCountIsLimitedTo16)
{
    const struct
    {
        int asked, kept;
    } cases[] = {{20, 16}, {16, 16}, {4, 4}, {0, 0}, {-3, 0}};
    // Requests above 16 are cut to 16 and negative ones become 0, and creation still succeeds with
    // no particle files at all.
    for (const auto& c : cases)
    {
        CKvFireworks* f = CKvFireworks::createWithFile(c.asked, nullptr, nullptr, -1);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getRocketCount(), c.kept) << c.asked;
    }
}

TEST_F(FireworksTest, LaunchLimitEndsAfterEveryRocketBurstItsLastTime)
{
    CKvFireworks* f = make(4, 8);
    ASSERT_NE(f, nullptr);
    f->startFireworks();
    EXPECT_TRUE(f->isRunning());
    int maxChildren = 0;
    // The limit is 2400 steps, or 40 simulated seconds, but the loop normally leaves as soon as
    // the last rocket is done.
    for (int i = 0; i < 60 * 40 && f->isRunning(); ++i)
    {
        m_harness.step(1, 1.0f / 60.0f);
        maxChildren = std::max(maxChildren, static_cast<int>(f->getChildrenCount()));
    }
    EXPECT_FALSE(f->isRunning());
    // The launch limit counts for each rocket separately, so 4 rockets with 8 launches each give
    // 32 bursts.
    EXPECT_EQ(f->getBurstCount(), 32);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f->getRocket(i).nLaunchCount, 8);
    EXPECT_LE(maxChildren, 4); // one effect per rocket at a time
    EXPECT_EQ(f->getChildrenCount(), 0u);
}

TEST_F(FireworksTest, UnlimitedRocketsKeepGoing)
{
    CKvFireworks* f = make(3, -1);
    f->startFireworks();
    m_harness.step(60 * 30, 1.0f / 60.0f);
    EXPECT_TRUE(f->isRunning());
    // A limit of -1 means no limit: after 30 simulated seconds the three rockets must have burst
    // more than 24 times between them.
    EXPECT_GT(f->getBurstCount(), 3 * 8);
}

TEST_F(FireworksTest, LaunchesStartInsideTheLaunchArea)
{
    CKvFireworks* f = make(4, 5);
    f->setFireworksStartPos(eng::Vec2(500, 10));
    f->setFireworksStartVar(eng::Vec2(100, 0)); // no spread on y
    f->setFireworksEndPos(eng::Vec2(300, 800));
    f->setFireworksEndVar(eng::Vec2(0, 40)); // no spread on x
    f->startFireworks();
    int launches = 0;
    // Holds the last launch count seen for each rocket; a changed count marks a new launch. The
    // rockets are looked at after every single step so that no launch is skipped.
    std::vector<int> seen(4, 0);
    for (int i = 0; i < 60 * 30 && f->isRunning(); ++i)
    {
        m_harness.step(1, 1.0f / 60.0f);
        for (int r = 0; r < 4; ++r)
        {
            const CKvFireworks::SRocket& rocket = f->getRocket(r);
            if (rocket.nLaunchCount != seen[static_cast<size_t>(r)])
            {
                seen[static_cast<size_t>(r)] = rocket.nLaunchCount;
                ++launches;
                EXPECT_EQ(rocket.nStartY, 10);
                // The spread is a full width centred on the position, with the upper end left out:
                // 500 with 100 gives 450 to 549, and for the end height 800 with 40 gives 780 to
                // 819. A spread of 0 gives the position itself.
                EXPECT_GE(rocket.nStartX, 450);
                EXPECT_LE(rocket.nStartX, 549);
                EXPECT_EQ(rocket.nEndX, 300);
                EXPECT_GE(rocket.nEndY, 780);
                EXPECT_LE(rocket.nEndY, 819);
                ASSERT_NE(rocket.pNode, nullptr);
                EXPECT_EQ(rocket.pNode->getPosition(), eng::Vec2(static_cast<float>(rocket.nStartX), 10.0f));
                EXPECT_EQ(rocket.pNode->getZOrder(), CKvFireworks::kZOrder);
            }
        }
    }
    // Four rockets with five launches each make 20, which also proves that the checks inside the
    // loop really ran.
    EXPECT_EQ(launches, 20);
}

TEST_F(FireworksTest, BurstsGetAColourAndSizeAndLiveForTheirTime)
{
    // With a content scale of 1 the size limits below depend only on the random factor, 0.25 to 1,
    // and the fireworks scale of 2, so a burst is between 0.5 and 2 in size.
    g_fContentScaleX = g_fContentScaleY = 1.0f;
    CKvFireworks* f = make(1, 1);
    f->setFireworksScale(2.0f);
    f->startFireworks();
    // This is a reference to the live rocket, so its fields change as the harness steps and need
    // no new lookup.
    const CKvFireworks::SRocket& rocket = f->getRocket(0);
    int steps = 0;
    while (rocket.nState != CKvFireworks::kBursting && steps++ < 600)
        m_harness.step(1, 1.0f / 60.0f);
    ASSERT_EQ(rocket.nState, CKvFireworks::kBursting);
    auto* burst = dynamic_cast<eng::ParticleSystem*>(rocket.pNode);
    ASSERT_NE(burst, nullptr);
    EXPECT_GE(burst->getScaleX(), 0.25f * 2.0f);
    EXPECT_LE(burst->getScaleX(), 1.0f * 2.0f);
    EXPECT_FLOAT_EQ(burst->getScaleX(), burst->getScaleY());
    const eng::Color4F& c = burst->getStartColor();
    for (float v : {c.r, c.g, c.b})
    {
        EXPECT_GE(v, 0.2f);
        EXPECT_LE(v, 1.0f);
    }
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_EQ(burst->getPosition(),
              eng::Vec2(static_cast<float>(rocket.nEndX), static_cast<float>(rocket.nEndY)));

    // The burst was first seen on the step that ended the loop above. After 95 more steps it must
    // still be there, and after 98, about 1.63 seconds, it must be gone, which pins its life to
    // that narrow gap.
    m_harness.step(95, 1.0f / 60.0f); // 1.58 s
    EXPECT_EQ(rocket.nState, CKvFireworks::kBursting);
    m_harness.step(3, 1.0f / 60.0f);
    EXPECT_EQ(rocket.nState, CKvFireworks::kWaiting);
    EXPECT_EQ(f->getChildrenCount(), 0u);
    m_harness.step(2);
    EXPECT_FALSE(f->isRunning()); // its one launch is used
}

TEST_F(FireworksTest, StopRemovesFlightsAndStartBeginsAfresh)
{
    CKvFireworks* f = make(2, 3);
    f->startFireworks();
    int steps = 0;
    while (f->getRocket(0).nState != CKvFireworks::kFlying && steps++ < 600)
        m_harness.step(1, 1.0f / 60.0f);
    ASSERT_EQ(f->getRocket(0).nState, CKvFireworks::kFlying);
    f->stopFireworks();
    EXPECT_FALSE(f->isRunning());
    EXPECT_EQ(f->getChildrenCount(), 0u);
    // Both pointers must be cleared along with the child nodes, or the rocket would go on
    // referring to a flight that has left the scene.
    EXPECT_EQ(f->getRocket(0).pAction, nullptr);
    EXPECT_EQ(f->getRocket(0).pNode, nullptr);
    m_harness.step(120);
    EXPECT_EQ(f->getChildrenCount(), 0u); // nothing runs while stopped

    f->startFireworks();
    EXPECT_TRUE(f->isRunning());
    EXPECT_EQ(f->getRocket(0).nLaunchCount, 0);
    EXPECT_EQ(f->getRocket(0).nState, CKvFireworks::kWaiting);
    // A restart gives the rocket a new waiting time of at least 0.4 and under 1 second, and its
    // launch count starts from 0 again.
    EXPECT_GE(f->getRocket(0).fTimer, 0.4f);
    EXPECT_LT(f->getRocket(0).fTimer, 1.0f);
}

TEST_F(FireworksTest, MissingParticleFilesStillCountBursts)
{
    // One name leads to no file and the other is null, yet each of the 2 rockets must use its 2
    // launches and finish, for 4 bursts in total.
    CKvFireworks* f = CKvFireworks::createWithFile(2, "assets/sheets/hi/none.plist", nullptr, 2);
    m_scene->addChild(f);
    f->startFireworks();
    m_harness.step(60 * 15, 1.0f / 60.0f);
    EXPECT_FALSE(f->isRunning());
    EXPECT_EQ(f->getBurstCount(), 4);
}

} // namespace
