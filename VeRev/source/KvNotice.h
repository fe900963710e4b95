// Short notices to the player over whatever screen is running: a save that failed, a saved
// game that had to be set aside. A dark band across the top of the design space with up to
// two centred lines, shown for a few seconds, then the next one in turn. The band hangs under
// the director's notification node (drawn over every scene, kept across scene changes), so
// every screen shows notices without code of its own. Text in the font set by SetFont;
// without a usable font a notice is only logged. Main thread only.
#pragma once

#include "engine/Node.h"

#include <deque>
#include <string>

class CKvNotice : public eng::Node
{
public:
    // Seconds a notice takes to appear, stays fully shown, and takes to go.
    static constexpr float kFadeInSeconds = 0.25f;
    static constexpr float kHoldSeconds = 5.0f;
    static constexpr float kFadeOutSeconds = 0.5f;

    // Queues a notice; a text already shown or waiting is not queued twice.
    static void Post(const char* text);
    // The bitmap font (.fnt asset path) notices are written in.
    static void SetFont(const char* fntFile);
    // Drops every notice, shown or waiting.
    static void Clear();
    // The notice on screen now ("" when none) and how many wait behind it.
    static std::string GetShownText();
    static int GetNumWaiting();

    void update(float dt) override;
    const char* typeName() const override { return "CKvNotice"; }

private:
    CKvNotice() = default;
    static CKvNotice* Shared();
    // Hangs the band under the current notification node (which may have been replaced).
    void Attach();
    // Builds the band for the next waiting text; false when none can be shown.
    bool ShowNext();

    std::deque<std::string> m_waiting;
    std::string m_shown;
    std::string m_font;
    float m_fShownFor = 0.f;
};
