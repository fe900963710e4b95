// The light effects the board sets off: score and praise balloons, the blast strips of row
// and column bombs, their bangs and the one-shot explosions; the scores the rules keep
// (SScoreEvent) are shown here. Made once, recycled, polled every frame; every call
// tolerates an empty pool (a missing font or sheet shows nothing).
#include <cstdio>

#include "KvSpriteAnimation.h"
#include "KvSpriteSheet.h"
#include "SceneGame.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Label.h"

namespace
{

// Shows the board's queued scores as rising balloons, with blast strips and sounds, and tracks
// one-shot explosions. Balloons and strips come from fixed pools in which a visible node is busy
// and a hidden one is free, so the update methods must run for slots to return. Explosions are
// instead created on demand and held in a packed list until they finish. When a pool or the list
// is full, the new effect is dropped.
const int kBalloonZOrder = 130;
const int kBombAnimZOrder = 120;
const int kSoundExplosion = 7;

// Index 7, white, is also the fallback for colour numbers out of range.
const eng::Color3B kBalloonColours[8] = {
    {146, 230, 254}, {90, 255, 174}, {255, 192, 1},   {255, 192, 255},
    {253, 117, 152}, {255, 239, 62}, {185, 197, 230}, {255, 255, 255},
};

eng::Vec2 CellPosition(int column, int row)
{
    return GetPositionFromTilePos(column, row);
}

// Looks at the frame alone, so a sheet that was stopped early does not count as finished. A null
// node does.
bool SheetFinished(eng::Node* node)
{
    CKvSpriteSheet* sheet = dynamic_cast<CKvSpriteSheet*>(node);
    return !sheet || sheet->getCurrentFrame() >= sheet->getFrameCount();
}

} // namespace

bool CSceneGame::CreateTextBalloons()
{
    char large[320], small[320];
    std::snprintf(large, sizeof(large), "%s/cooper_white_64_stroke_2_shadow_black_4.fnt",
                  VeRev::g_szAppFontDir);
    std::snprintf(small, sizeof(small), "%s/cooper_white_40_shadow_black_2.fnt", VeRev::g_szAppFontDir);
    for (int i = 0; i < kNumBalloons; ++i)
    {
        // The last slot gets the large font and is reserved for StartLargeBalloon; the slots
        // before it serve the scores.
        eng::BitmapLabel* label = eng::BitmapLabel::create("", i == kNumBalloons - 1 ? large : small);
        if (!label)
            return false;
        label->setAlignment(eng::TextAlignment::Center);
        label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        label->setScale(VeRev::g_fContentScaleX);
        // Hidden marks the slot as free.
        label->setVisible(false);
        addChild(label, kBalloonZOrder);
        m_aBalloons[i].pLabel = label;
        m_aBalloons[i].pAction.reset();
    }
    return true;
}

void CSceneGame::StartLargeBalloon(const char* text, int column, int row, const eng::Color3B& colour)
{
    SBalloon& b = m_aBalloons[kNumBalloons - 1];
    // There is a single large balloon, so a text that arrives while one is showing is dropped.
    if (!b.pLabel || b.pLabel->isVisible())
        return;
    const float cs = VeRev::g_fContentScaleX;
    b.pLabel->setString(text ? text : "");
    b.pLabel->setVisible(true);
    b.pLabel->setPosition(CellPosition(column, row));
    b.pLabel->setColor(colour);
    // The previous run faded the label to 0, so opacity, like scale, has to be restored on each
    // reuse.
    b.pLabel->setOpacity(255);
    b.pLabel->setScale(0.4f * cs);
    // Grows for 0.2 seconds, rises one row in 1.6 and fades in 0.2, which keeps the slot busy for
    // 2 seconds.
    eng::Action* action = eng::Sequence::create(eng::ScaleTo::create(0.2f, cs),
                                                eng::MoveTo::create(1.6f, CellPosition(column, row - 1)),
                                                eng::FadeTo::create(0.2f, 0), nullptr);
    // The slot keeps its own reference, so UpdateTextBalloons can still ask the action whether it
    // is done after the label has let go of it.
    b.pAction.reset(action);
    if (action)
        b.pLabel->runAction(action);
}

void CSceneGame::StartSmallBalloon(int points, int column, int row, int colourIndex)
{
    SBalloon* slot = nullptr;
    // Takes the first hidden label and stops short of the last slot, which belongs to the large
    // balloon.
    for (int i = 0; i < kNumBalloons - 1; ++i)
        if (m_aBalloons[i].pLabel && !m_aBalloons[i].pLabel->isVisible())
        {
            slot = &m_aBalloons[i];
            break;
        }
    if (!slot)
        return;
    const float cs = VeRev::g_fContentScaleX;
    // Numbers outside 0 to 15 become 7. The rainbow starts with colour 0, and the others wrap
    // around the table of 8, so 10 takes colour 2.
    const int index = (colourIndex < 0 || colourIndex > 15) ? 7 : colourIndex;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", points);
    slot->pLabel->setString(text);
    slot->pLabel->setVisible(true);
    slot->pLabel->setPosition(CellPosition(column, row));
    slot->pLabel->setColor(kBalloonColours[index == kBalloonRainbow ? 0 : index % 8]);
    slot->pLabel->setOpacity(255);
    slot->pLabel->setScale(0.4f * cs);
    eng::Action* action = nullptr;
    // The two sequences run side by side: the movement takes 2 seconds and the six tints 6 * 0.4 =
    // 2.4. The action ends with the longer one, so the slot stays taken for 0.4 seconds after the
    // label has faded.
    if (index == 15)
    {
        // The rainbow balloon of big blasts cycles through the balloon colours.
        action =
            eng::Spawn::create(eng::Sequence::create(eng::ScaleTo::create(0.2f, cs),
                                                     eng::MoveTo::create(1.6f, CellPosition(column, row - 1)),
                                                     eng::FadeTo::create(0.2f, 0), nullptr),
                               eng::Sequence::create(eng::TintTo::create(0.4f, kBalloonColours[1]),
                                                     eng::TintTo::create(0.4f, kBalloonColours[2]),
                                                     eng::TintTo::create(0.4f, kBalloonColours[3]),
                                                     eng::TintTo::create(0.4f, kBalloonColours[4]),
                                                     eng::TintTo::create(0.4f, kBalloonColours[5]),
                                                     eng::TintTo::create(0.4f, kBalloonColours[0]), nullptr),
                               nullptr);
    }
    else
    {
        action = eng::Sequence::create(eng::ScaleTo::create(0.2f, cs),
                                       eng::MoveTo::create(1.0f, CellPosition(column, row - 1)),
                                       eng::FadeTo::create(0.4f, 0), nullptr);
    }
    slot->pAction.reset(action);
    if (action)
        slot->pLabel->runAction(action);
}

void CSceneGame::ShowScoreEvents()
{
    for (int i = 0; i < m_nNumScoreEvents; ++i)
    {
        const SScoreEvent& e = m_sScoreEvents[i];
        // A strip needs only its line: the row number for a row blast, the column number for a
        // column blast.
        if (e.eKind == eBlast::Row || e.eKind == eBlast::Column)
            StartBombAnim(e.eKind == eBlast::Row ? e.nRow : e.nColumn, e.eKind == eBlast::Row);
        StartSmallBalloon(e.nPoints, e.nColumn, e.nRow, e.nBalloon);
        if (e.eKind != eBlast::None)
            PlaySound(kSoundExplosion);
    }
    // Empties the queue; without this the same scores would be shown again on the next call.
    m_nNumScoreEvents = 0;
}

void CSceneGame::UpdateTextBalloons()
{
    for (SBalloon& b : m_aBalloons)
        if (b.pAction && b.pAction->isDone())
        {
            // Dropping the action and hiding the label together hand the slot back to the pool.
            b.pAction.reset();
            if (b.pLabel)
                b.pLabel->setVisible(false);
        }
}

bool CSceneGame::CreateBombAnims()
{
    for (int i = 0; i < kNumBombAnims; ++i)
    {
        CKvSpriteAnimation* anim = CKvSpriteAnimation::create("fx_bomb.plist", true, false);
        // A missing sheet ends the loop but is not a failure: the method still returns true, and
        // StartBombAnim skips empty entries.
        if (!anim)
            break;
        anim->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        anim->setScale(VeRev::g_fContentScaleX);
        anim->setVisible(false);
        addChild(anim, kBombAnimZOrder);
        m_pBombAnims[i] = anim;
    }
    return true;
}

void CSceneGame::StartBombAnim(int line, bool isRow)
{
    for (eng::Node* node : m_pBombAnims)
    {
        CKvSpriteAnimation* anim = dynamic_cast<CKvSpriteAnimation*>(node);
        if (!anim || anim->isVisible())
            continue;
        // Centred on cell 4 of its line, the middle of the board. The strip is drawn upright, so a
        // row needs a quarter turn.
        anim->setPosition(isRow ? CellPosition(4, line) : CellPosition(line, 4));
        anim->setRotation(isRow ? 90.f : 0.f);
        anim->setVisible(true);
        // A recycled strip still stands on its last frame, which UpdateBombAnims would take for
        // finished, so it is rewound before playing.
        anim->setFrame(1);
        anim->play(kKvSpriteAnimPlayOnce, 30, -1);
        return;
    }
}

void CSceneGame::UpdateBombAnims()
{
    for (eng::Node* node : m_pBombAnims)
    {
        CKvSpriteAnimation* anim = dynamic_cast<CKvSpriteAnimation*>(node);
        if (anim && anim->isVisible() && SheetFinished(anim))
        {
            anim->setVisible(false);
            anim->stop();
        }
    }
}

// Only lets go of the references; a node that is still attached to a parent stays there.
void CSceneGame::InitExplosions()
{
    for (eng::RefPtr<eng::Node>& node : m_pExplosions)
        node.reset();
    m_nNumExplosions = 0;
}

// Starts the animation at the given cell but adds it to no parent, so the caller has to attach the
// returned node. Null comes back when the list is full, the name is null or the sheet is missing.
eng::Node* CSceneGame::CreateExplosion(const char* file, int column, int row, int framesPerSecond)
{
    if (m_nNumExplosions >= kMaxExplosions || !file)
        return nullptr;
    CKvSpriteAnimation* anim = CKvSpriteAnimation::create(file, true, false);
    if (!anim)
        return nullptr;
    anim->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    anim->setScale(VeRev::g_fContentScaleX);
    anim->setPosition(CellPosition(column, row));
    anim->play(kKvSpriteAnimPlayOnce, framesPerSecond, -1);
    m_pExplosions[m_nNumExplosions++].reset(anim); // kept until its last frame, whoever else holds it
    return anim;
}

void CSceneGame::UpdateExplosions()
{
    int i = 0;
    while (i < m_nNumExplosions)
    {
        eng::Node* node = m_pExplosions[i].get();
        if (node && !SheetFinished(node))
        {
            // The index moves on only past a running explosion. After a removal the next entry has
            // slid into place i and must be looked at too.
            ++i;
            continue;
        }
        if (CKvSpriteAnimation* anim = dynamic_cast<CKvSpriteAnimation*>(node))
        {
            // The list's reference keeps the node alive while it is taken off its parent, so this
            // has to come before the entries are shifted.
            anim->stop();
            anim->removeFromParentAndCleanup(true);
        }
        for (int j = i; j + 1 < m_nNumExplosions; ++j)
            m_pExplosions[j] = m_pExplosions[j + 1];
        // After the shift the last entry appears twice, and clearing it drops the extra reference.
        // With 3 entries and entry 1 finished, entry 2 moves to 1, slot 2 is cleared and the count
        // becomes 2.
        m_pExplosions[--m_nNumExplosions].reset();
    }
}
