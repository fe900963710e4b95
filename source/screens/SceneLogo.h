// The logo and loading screen, the first scene of every plain start: the maker's logo over
// a background, the server data and the ad service started, the game screen's effect sheets
// preloaded one a frame while a bar fills, at least two seconds of logo from the start of
// loading, then the main menu. No buttons; touches and the back key do nothing.
#pragma once

#include <cstdint>

#include "engine/Layer.h"

namespace eng
{
class BitmapLabel;
class Node;
class Scene;
} // namespace eng

// The logo screen's states, numbered as its table numbers them.
enum class eLogoState : int32_t
{
    None = 0,
    InitAdsEnter = 1, // starts the server data
    InitAds = 2,      // the ad service after half a second
    LoadAssetsEnter = 3,
    LoadAssets = 4, // one preload entry a frame
    IdleEnter = 5,
    Idle = 6, // until two seconds since loading began
    ExitSceneEnter = 7,
    ExitScene = 8, // the main menu replaces the screen
};

class CSceneLogo : public eng::Layer
{
public:
    // A new scene holding a new logo screen; null when a picture or font is missing.
    static eng::Scene* scene();
    static CSceneLogo* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    eLogoState GetState() const { return m_eState; }
    int GetAssetCount() const { return m_nAssetCount; }
    int GetAssetIndex() const { return m_nAssetIndex; }
    // The loading bar's fill and its end caps.
    eng::Node* GetBar() const { return m_pBar; }
    eng::Node* GetBarBackground() const { return m_pBarBackground; }
    eng::Node* GetLeftCap() const { return m_pLeftCap; }
    eng::Node* GetRightCap() const { return m_pRightCap; }
    // The count of entries in a preload list: up to the first without a file, at most 64.
    static int CountPreloadEntries();

protected:
    CSceneLogo() = default;

private:
    void OnStateInitAdsEnter(float dt);
    void OnStateInitAds(float dt);
    void OnStateLoadAssetsEnter(float dt);
    void OnStateLoadAssets(float dt);
    void OnStateIdleEnter(float dt);
    void OnStateIdle(float dt);
    void OnStateExitSceneEnter(float dt);
    void OnStateExitScene(float dt);

    eLogoState m_eState = eLogoState::None;
    float m_fTimer = 0.f;
    int m_nAssetCount = 0;
    int m_nAssetIndex = 0;
    int m_nAssetsAbsent = 0;        // preload files not in the content (yet): the game screen loads them
    uint32_t m_dwLoadStartTime = 0; // kept for the log, not used further
    eng::Node* m_pBarBackground = nullptr;
    eng::Node* m_pLeftCap = nullptr;
    eng::Node* m_pBar = nullptr;
    eng::Node* m_pRightCap = nullptr;
    eng::BitmapLabel* m_pStatusLabel = nullptr;
};
