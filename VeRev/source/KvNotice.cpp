// The notice band: a queue of texts, one band at a time under the director's notification
// node, faded in and out by its own update.

#include "KvNotice.h"

#include "KvLog.h"
#include "KvScreen.h"
#include "KvSprite.h"
#include "VeRev.h"

#include "engine/Director.h"
#include "engine/Label.h"

#include <algorithm>

// Design units: the band spans the width, a little below the top edge.
static const int kBandTop = 16;
// Added above and below the text, 36 units in all, so kMinBandHeight decides the height of the
// band for texts up to 28 units tall.
static const int kBandPadding = 18;
static const int kTextWidth = 700;
static const int kMinBandHeight = 64;
static const unsigned char kBandAlpha = 215;

// The lambda runs once, on the first call, so queue, font and timer belong to one node that all
// callers share. Opacity cascades so that fading this node fades the band and the label beneath
// it.
CKvNotice* CKvNotice::Shared()
{
    static CKvNotice* s_notice = []
    {
        CKvNotice* notice = new CKvNotice(); // the one reference, kept for the process
        notice->init();
        notice->setCascadeOpacityEnabled(true);
        return notice;
    }();
    return s_notice;
}

// Post calls this for each text it accepts, so the node moves over if the director has been given
// another holder. It must leave its old parent before it joins the new one.
void CKvNotice::Attach()
{
    eng::Node* holder = eng::Director::getInstance()->getNotificationNode();
    if (!holder || holder == getParent())
        return;
    if (getParent())
        removeFromParentAndCleanup(false);
    holder->addChild(this, 1000);
    scheduleUpdate();
}

// Only an idle band is started here. While a notice is up the new text just waits, and update
// brings it on in turn.
void CKvNotice::Post(const char* text)
{
    if (!text || !*text)
        return;
    CKvNotice* notice = Shared();
    if (notice->m_shown == text ||
        std::find(notice->m_waiting.begin(), notice->m_waiting.end(), text) != notice->m_waiting.end())
        return;
    notice->m_waiting.emplace_back(text);
    notice->Attach();
    if (notice->m_shown.empty())
        notice->ShowNext();
}

void CKvNotice::SetFont(const char* fntFile)
{
    // Read when the next band is built; a notice already on screen keeps its label.
    Shared()->m_font = fntFile ? fntFile : "";
}

// With m_shown empty, update returns early and the next Post shows its text at once.
void CKvNotice::Clear()
{
    CKvNotice* notice = Shared();
    notice->m_waiting.clear();
    notice->m_shown.clear();
    notice->removeAllChildren();
}

std::string CKvNotice::GetShownText()
{
    return Shared()->m_shown;
}

int CKvNotice::GetNumWaiting()
{
    return static_cast<int>(Shared()->m_waiting.size());
}

// Takes texts off the front until one yields a label. A text that yields none is dropped, so
// without a usable font the queue is drained and m_shown stays empty.
bool CKvNotice::ShowNext()
{
    removeAllChildren();
    m_shown.clear();
    while (!m_waiting.empty())
    {
        std::string text = m_waiting.front();
        m_waiting.pop_front();
        eng::BitmapLabel* label =
            m_font.empty() ? nullptr
                           : eng::BitmapLabel::create(text, m_font, kTextWidth, eng::TextAlignment::Center);
        if (!label)
        {
            // The text itself was logged by whoever posted it.
            static bool s_reported = false;
            if (!s_reported)
                KvReport("notices cannot be shown: the font \"%s\" cannot be loaded", m_font.c_str());
            s_reported = true;
            continue;
        }
        // The label's own units are design units once it is scaled to the content.
        const int textHeight = static_cast<int>(label->getContentSize().height + 0.5f);
        // A text 50 units tall gives 50 + 36 = 86, and its label is centred at 16 + 43 = 59; one
        // of 20 gives 56, raised to 64.
        const int height = std::max(kMinBandHeight, textHeight + 2 * kBandPadding);
        CKvSprite* band =
            CKvSprite::create(0, kBandTop, VeRev::g_nOriginalWidth, height, 0, 0, 0, kBandAlpha, true);
        if (band)
            addChild(band, 0);
        addChild(label, 1);
        KvSetNodePosAnchorScaleContentXX(label, VeRev::g_nOriginalWidth / 2, kBandTop + height / 2, 0.5f,
                                         0.5f, 1.0f);
        m_shown = text;
        m_fShownFor = 0.f;
        setOpacity(0);
        return true;
    }
    return false;
}

void CKvNotice::update(float dt)
{
    if (m_shown.empty())
        return;
    m_fShownFor += dt;
    const float total = kFadeInSeconds + kHoldSeconds + kFadeOutSeconds;
    if (m_fShownFor >= total)
    {
        ShowNext();
        eng::Director::markDirty();
        return;
    }
    // At 0.125 s k is 0.125 / 0.25 = 0.5, opacity 128; at 5.5 s of 5.75 it is 0.25 / 0.5 = 0.5
    // again.
    float k = 1.f;
    if (m_fShownFor < kFadeInSeconds)
        k = m_fShownFor / kFadeInSeconds;
    else if (m_fShownFor > kFadeInSeconds + kHoldSeconds)
        k = (total - m_fShownFor) / kFadeOutSeconds;
    const uint8_t opacity = static_cast<uint8_t>(std::min(1.f, std::max(0.f, k)) * 255.f + 0.5f);
    if (opacity != getOpacity())
        setOpacity(opacity);
}
