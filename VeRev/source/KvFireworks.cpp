// Fireworks: rockets and bursts as particle systems, moved by actions.

#include "KvFireworks.h"

#include "KvRandom.h"
#include "KvUtils.h"
#include "VeRev.h"

#include "engine/Action.h"
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cstdlib>

using namespace VeRev;

// How long a rocket stays in kBursting before its burst node is removed, whether or not a burst
// could be loaded.
static const float kBurstSeconds = 1.6f;

// R(spread) for a spread truncated to whole pixels; below 1 contributes 0 without a draw.
static int spreadOffset(float spread)
{
    int s = static_cast<int>(spread);
    return s < 1 ? 0 : KvRandomInt(s);
}

// The variances are full widths centred on the positions. For a content area of 800 by 600 centred
// at x 400, rockets start at y 0 around x 400 with a spread of 400, and end around (400, 450) with
// a spread of 400 by 150.
CKvFireworks::CKvFireworks()
    : m_fScaleX(g_fContentScaleX), m_fScaleY(g_fContentScaleY),
      m_startPos(static_cast<float>(g_nContentCenterX), 0.0f),
      m_startVar(static_cast<float>(g_nContentWidth / 2), 0.0f),
      m_endPos(static_cast<float>(g_nContentCenterX),
               static_cast<float>(g_nContentHeight - g_nContentHeight / 4)),
      m_endVar(static_cast<float>(g_nContentWidth / 2), static_cast<float>(g_nContentHeight / 4))
{
}

CKvFireworks::~CKvFireworks()
{
    // Goes through the whole array, not just m_nRockets, and gives up the references taken at
    // launch.
    for (SRocket& rocket : m_rockets)
        if (rocket.pAction)
        {
            rocket.pAction->release();
            rocket.pAction = nullptr;
        }
    std::free(m_szRocketFile);
    std::free(m_szBurstFile);
}

bool CKvFireworks::initWithFile(int rockets, const char* rocketFile, const char* burstFile, int launchLimit)
{
    if (!init())
        return false;
    // Clamped because the value is the loop bound over the fixed m_rockets array; a negative count
    // becomes 0.
    m_nRockets = std::max(0, std::min(rockets, kMaxRockets));
    m_nLaunchLimit = launchLimit;
    m_szRocketFile = VeRev::StrDup(rocketFile);
    m_szBurstFile = VeRev::StrDup(burstFile);
    return true;
}

CKvFireworks* CKvFireworks::createWithFile(int rockets, const char* rocketFile, const char* burstFile,
                                           int launchLimit)
{
    CKvFireworks* node = new CKvFireworks();
    return eng::autoreleaseIfInit(node, node->initWithFile(rockets, rocketFile, burstFile, launchLimit));
}

float CKvFireworks::launchDelay()
{
    // A draw of 50 gives 0.7 seconds; the 0.4 is the shortest wait for a draw of 0.
    return static_cast<float>(KvRandomInt(100)) * 0.6f / 100.0f + 0.4f;
}

// Brings a rocket back to owning nothing, and may be called when it already does. The action is
// stopped while its node still exists, then released, and only then is the node removed; both
// pointers end up null, so a second call does nothing.
void CKvFireworks::releaseRocket(SRocket& rocket)
{
    if (rocket.pAction)
    {
        if (rocket.pNode)
            rocket.pNode->stopAction(rocket.pAction);
        rocket.pAction->release();
        rocket.pAction = nullptr;
    }
    if (rocket.pNode)
    {
        removeChild(rocket.pNode, true);
        rocket.pNode = nullptr;
    }
}

void CKvFireworks::startFireworks()
{
    for (int i = 0; i < m_nRockets; ++i)
    {
        SRocket& rocket = m_rockets[i];
        // A restart in the middle of a show first drops what is still in the air.
        releaseRocket(rocket);
        // Each rocket draws its own delay, so they do not all rise together.
        rocket.fTimer = launchDelay();
        rocket.nState = kWaiting;
        rocket.nLaunchCount = 0;
    }
    m_bRunning = true;
}

void CKvFireworks::stopFireworks()
{
    for (int i = 0; i < m_nRockets; ++i)
    {
        releaseRocket(m_rockets[i]);
        m_rockets[i].nState = kWaiting;
    }
    m_bRunning = false;
}

void CKvFireworks::onEnter()
{
    eng::Node::onEnter();
    // Rockets advance only while the node is on stage. Leaving does not touch m_bRunning, so a
    // running show goes on from the same state after the next onEnter.
    scheduleUpdate();
}

void CKvFireworks::onExit()
{
    unscheduleUpdate();
    eng::Node::onExit();
}

// Moves each rocket through kWaiting, kFlying, kBursting and back to kWaiting, at most one state
// per call. fTimer counts down in the waiting and bursting states, while the flight ends when its
// move action is done.
void CKvFireworks::update(float dt)
{
    if (!m_bRunning)
        return;
    bool anyActive = false;
    for (int i = 0; i < m_nRockets; ++i)
    {
        SRocket& rocket = m_rockets[i];
        switch (rocket.nState)
        {
        case kWaiting:
        {
            // A limit of -1 means no limit. With a limit of 2, a rocket back from its second burst
            // stays here for good.
            if (m_nLaunchLimit != -1 && rocket.nLaunchCount >= m_nLaunchLimit)
                break; // used up: not active
            anyActive = true;
            rocket.fTimer -= dt;
            if (rocket.fTimer > 0.0f)
                break;
            ++rocket.nLaunchCount;
            int sx = spreadOffset(m_startVar.x);
            int sy = spreadOffset(m_startVar.y);
            int ex = spreadOffset(m_endVar.x);
            int ey = spreadOffset(m_endVar.y);
            // Half the spread is subtracted before the offset is added: position 400 with spread
            // 400 gives 200 plus the draw.
            rocket.nStartX = static_cast<int>(m_startPos.x - m_startVar.x / 2) + sx;
            rocket.nStartY = static_cast<int>(m_startPos.y - m_startVar.y / 2) + sy;
            rocket.nEndX = static_cast<int>(m_endPos.x - m_endVar.x / 2) + ex;
            rocket.nEndY = static_cast<int>(m_endPos.y - m_endVar.y / 2) + ey;
            // A draw of 50 gives a flight of 0.4 seconds.
            float flight = static_cast<float>(KvRandomInt(100)) / 100.0f * 0.4f + 0.2f;
            eng::Vec2 start(static_cast<float>(rocket.nStartX), static_cast<float>(rocket.nStartY));
            eng::Vec2 end(static_cast<float>(rocket.nEndX), static_cast<float>(rocket.nEndY));
            // Without its particle file the rocket flies as an empty node, keeping its rhythm.
            eng::Node* particles = m_szRocketFile ? eng::ParticleSystem::create(m_szRocketFile) : nullptr;
            if (!particles)
                particles = eng::Node::create();
            particles->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            particles->setScaleX(m_fScaleX);
            particles->setScaleY(m_fScaleY);
            particles->setPosition(start);
            addChild(particles, kZOrder);
            rocket.pNode = particles;
            eng::Action* move = eng::MoveTo::create(flight, end);
            // The rocket asks this action isDone in later frames, so it needs a reference of its
            // own.
            move->retain();
            rocket.pAction = move;
            particles->runAction(move);
            rocket.nState = kFlying;
            break;
        }
        case kFlying:
        {
            anyActive = true;
            if (rocket.pAction && !rocket.pAction->isDone())
                break;
            // Adding 200 keeps each colour channel at 0.2 or more, so no burst is black; a draw of
            // 300 gives 0.5. The size works alike, with 0.25 as its floor.
            float r = static_cast<float>(KvRandomInt(801) + 200) / 1000.0f;
            float g = static_cast<float>(KvRandomInt(801) + 200) / 1000.0f;
            float b = static_cast<float>(KvRandomInt(801) + 200) / 1000.0f;
            float size = static_cast<float>(KvRandomInt(751) + 250) / 1000.0f;
            // The flown node must go first, because pNode is about to be reused for the burst.
            releaseRocket(rocket);
            eng::ParticleSystem* burst = m_szBurstFile ? eng::ParticleSystem::create(m_szBurstFile) : nullptr;
            if (burst)
            {
                // pNode is a plain pointer that releaseRocket uses later, so the burst must not
                // remove itself when its particles run out.
                burst->setAutoRemoveOnFinish(false);
                burst->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
                burst->setScaleX(size * m_fScaleX);
                burst->setScaleY(size * m_fScaleY);
                burst->setPosition(
                    eng::Vec2(static_cast<float>(rocket.nEndX), static_cast<float>(rocket.nEndY)));
                burst->setStartColor(eng::Color4F(r, g, b, 1.0f));
                addChild(burst, kZOrder);
                rocket.pNode = burst;
            }
            ++m_nBursts;
            rocket.fTimer = kBurstSeconds;
            rocket.nState = kBursting;
            break;
        }
        case kBursting:
            anyActive = true;
            rocket.fTimer -= dt;
            if (rocket.fTimer <= 0.0f)
            {
                releaseRocket(rocket);
                rocket.fTimer = launchDelay();
                rocket.nState = kWaiting;
            }
            break;
        }
    }
    // Reached when each rocket has used up its launches, or when there are no rockets at all. A
    // rocket still flying or bursting keeps the show running.
    if (!anyActive)
        m_bRunning = false;
}
