// The credits screen: headings and lines scroll upwards over the darkened background, from
// below the bottom edge to above the top, again and again, until the back button or the back
// key leads to the main menu. The help overlay opens it. The table holds the game's own
// credits and, under their own heading, every third-party component the program links or
// ships, each with its licence.
#pragma once

#include <cstdint>

#include "engine/Layer.h"
#include "engine/Action.h"

namespace eng
{
class Action;
class Node;
class Scene;
} // namespace eng

// One entry of the credits: a text line in a bitmap font size, or a picture (font size 0).
struct SCreditInfo
{
    int32_t x;         // design x of the entry's centre
    int32_t advance;   // design units to the next entry
    int32_t nFontSize; // "cooper_white_%d_shadow_black_2.fnt"; 0: szText is a picture
    const char* szText;
    uint8_t r, g, b, spare;
};

constexpr int kMaxCreditEntries = 64;
// The game's table, ended by the first entry without text.
extern const SCreditInfo g_sCreditInfo[kMaxCreditEntries];

constexpr int kTagCreditsBack = 100;

class CSceneCredits : public eng::Layer
{
public:
    enum class eCreditsState : int32_t
    {
        ScrollEnter = 0,    // puts the list below the screen and starts it moving up
        Scroll = 1,         // waits for the list to leave the top, then starts again
        ExitSceneEnter = 2, // opens the main menu
        ExitScene = 3,      // the menu is on its way
    };

    // A new scene with a new credits layer showing table (the game's by default); null when a
    // picture, the back button or a font is missing.
    static eng::Scene* scene(const SCreditInfo* table = g_sCreditInfo);
    static CSceneCredits* create(const SCreditInfo* table = g_sCreditInfo);
    ~CSceneCredits() override;

    bool initWithTable(const SCreditInfo* table);
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void homeCallback(eng::Ref* sender);
    void keyBackClicked() override;

    eCreditsState GetState() const { return m_eState; }
    int GetEntryCount() const { return m_nNumEntries; }
    int GetHeight() const { return m_nHeight; } // running height after the last entry
    eng::Node* GetContent() const { return m_pContent; }
    // Seconds of one pass: the list moves at one steady speed, whatever its length.
    float GetScrollSeconds() const;

private:
    CSceneCredits() = default;
    void OnStateScrollEnter();
    void OnStateScroll();
    void OnStateExitSceneEnter();

    eCreditsState m_eState = eCreditsState::ScrollEnter;
    float m_fTime = 0.f;
    int m_nNumEntries = 0;
    int m_nHeight = 100;
    eng::Node* m_pContent = nullptr;
    eng::RefPtr<eng::Action> m_pScrollAction; // held while it runs
};
