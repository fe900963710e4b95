// A node that keeps a few rockets going: each flies as a particle effect from a random point
// of the launch area to a random point of the burst area, bursts into a randomly coloured
// and sized explosion, waits, and starts again, until its launch limit (if any) is used up.
// Draws its random numbers from KvRandomInt. Main thread only.
#pragma once

#include "engine/Node.h"

namespace eng
{
class Action;
class ParticleSystem;
} // namespace eng

class CKvFireworks : public eng::Node
{
public:
    static constexpr int kMaxRockets = 16;
    static constexpr int kZOrder = 50;

    enum eRocketState
    {
        kWaiting = 0,
        kFlying = 1,
        kBursting = 2
    };

    struct SRocket
    {
        float fTimer = 0.0f;
        int nState = kWaiting;
        int nLaunchCount = 0;
        int nStartX = 0, nStartY = 0;
        int nEndX = 0, nEndY = 0;
        eng::Node* pNode = nullptr;     // rocket or burst, child of the fireworks node
        eng::Action* pAction = nullptr; // retained move of a flying rocket
    };

    // rockets is limited to 16; launchLimit is launches per rocket, -1 for no limit.
    // The two particle files are copied. Autoreleased.
    static CKvFireworks* createWithFile(int rockets, const char* rocketFile, const char* burstFile,
                                        int launchLimit);
    ~CKvFireworks() override;

    // Every rocket starts waiting with a fresh delay and no launches.
    void startFireworks();
    // Removes every rocket and its move at once.
    void stopFireworks();
    bool isRunning() const { return m_bRunning; }

    // Stored for the next launch or burst. Positions and spreads are window pixels.
    void setFireworksScale(float scale) { m_fScaleX = m_fScaleY = scale; }
    void setFireworksScaleX(float scale) { m_fScaleX = scale; }
    void setFireworksScaleY(float scale) { m_fScaleY = scale; }
    void setFireworksStartPos(const eng::Vec2& p) { m_startPos = p; }
    void setFireworksStartVar(const eng::Vec2& p) { m_startVar = p; }
    void setFireworksEndPos(const eng::Vec2& p) { m_endPos = p; }
    void setFireworksEndVar(const eng::Vec2& p) { m_endVar = p; }

    int getRocketCount() const { return m_nRockets; }
    int getLaunchLimit() const { return m_nLaunchLimit; }
    const SRocket& getRocket(int i) const { return m_rockets[i]; }
    // Bursts started since creation (for tests and the showcase).
    int getBurstCount() const { return m_nBursts; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    const char* typeName() const override { return "CKvFireworks"; }

protected:
    CKvFireworks();
    bool initWithFile(int rockets, const char* rocketFile, const char* burstFile, int launchLimit);

private:
    static float launchDelay();
    void releaseRocket(SRocket& rocket);

    bool m_bRunning = false;
    int m_nRockets = 0;
    int m_nLaunchLimit = -1;
    char* m_szRocketFile = nullptr;
    char* m_szBurstFile = nullptr;
    float m_fScaleX = 1.0f, m_fScaleY = 1.0f;
    eng::Vec2 m_startPos, m_startVar, m_endPos, m_endVar;
    SRocket m_rockets[kMaxRockets];
    int m_nBursts = 0;
};
