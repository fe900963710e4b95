// Boosters and the bomb lightning: aiming and clamping a booster, its effect timeline with
// the frame at which tiles are hit, the removal each type applies, the booster meter that
// earns a free booster, and the lightning of striped bombs and of the bomb booster.
#include <cmath>
#include <cstdio>

#include "KvSprite.h"
#include "KvSpriteAnimation.h"
#include "KvSpriteSheet.h"
#include "KvUtils.h"
#include "SceneGame.h"
#include "VeRev.h"
#include "engine/Menu.h"
#include "engine/Node.h"

namespace
{

// Runs a chosen booster from aiming to clean-up, plays the lightning of striped bombs, and keeps
// the meter that earns a free booster. The aim in m_nTargetX and m_nTargetY drives the pictures,
// the beam geometry and the removal. Activation first replaces the preview with the action
// pictures, then hits the tiles once, at a set frame or, for booster 0, after its beams have
// played. The beam and spark arrays are indexed in step with m_sLightning and point at children of
// m_pBoosterContainer, so they must be cleared whenever that container goes. Missing pictures
// never stall a state: elapsed time stands in for the animation.
const int kPointsBombBooster = 100;
const int kPointsStripedTarget = 500;
const int kSoundLightning = 19;
// Matches the 15 frames per second passed to play() for the main effect, so a hit frame falls at
// the same moment whether the picture or the clock is counting.
const float kEffectFps = 15.f;
// Seconds a lightning beam or spark plays when its animation is not available.
const float kLightningFallbackSeconds = 0.5f;

// Callers test the result for null and then fall back to a plain range, skip the pictures or skip
// the effect.
const SBoosterInfo* CurrentBooster()
{
    return FindBoosterInfo(g_nCurrentBooster);
}

CKvSpriteSheet* AsSheet(eng::Node* node)
{
    return dynamic_cast<CKvSpriteSheet*>(node);
}

// An animation of the sheet folder, or null when the sheet is missing.
CKvSpriteAnimation* MakeAnimation(const char* file)
{
    return CKvSpriteAnimation::create(file, true, false);
}

// A null node or one that is not a sheet counts as finished, so waiting loops cannot hang on it.
// Frames count from 1, so the last frame's number equals the frame count.
bool AnimationFinished(eng::Node* node)
{
    CKvSpriteSheet* sheet = AsSheet(node);
    return !sheet || !sheet->isPlaying() || sheet->getCurrentFrame() >= sheet->getFrameCount();
}

// Accepts null, since dynamic_cast of a null pointer gives null, but the pointer must not outlive
// its node: the cast reads the object.
void StopAnimation(eng::Node* node)
{
    if (CKvSpriteAnimation* anim = dynamic_cast<CKvSpriteAnimation*>(node))
        anim->stop();
}

void PlayAnimation(eng::Node* node, eKvSpriteAnimPlay mode, int fps)
{
    if (CKvSpriteAnimation* anim = dynamic_cast<CKvSpriteAnimation*>(node))
        anim->play(mode, fps, -1);
}

} // namespace

// ------------------------------------------------------------------------- placing

void CSceneGame::SetBoosterAnimPosition(int column, int row)
{
    // Without booster data the range is the whole board, 0 to 8. With it, the clamp can keep a
    // wide effect off the edge: a range of 2 to 6 turns a tap on column 0 into an aim at column 2.
    const SBoosterInfo* info = CurrentBooster();
    const int lo = info ? info->nClampMin : 0;
    const int hi = info ? info->nClampMax : 8;
    m_nTargetX = KvClamp(column, lo, hi);
    m_nTargetY = KvClamp(row, lo, hi);

    if (m_pBoosterEffect)
    {
        // Booster 1 acts on a whole column, so its picture slides sideways only and keeps the
        // height of row 5 it was given when created.
        if (g_nCurrentBooster == 1)
            m_pBoosterEffect->setPositionX(GetPositionFromTilePos(m_nTargetX, 5).x);
        else
            m_pBoosterEffect->setPosition(GetPositionFromTilePos(m_nTargetX, m_nTargetY));
    }
    // The first beam covers the aimed column and is centred on row 4, the second covers the aimed
    // row and is centred on column 4. Together they cross at the target.
    if (m_pQuadBeams[0])
        m_pQuadBeams[0]->setPosition(GetPositionFromTilePos(m_nTargetX, 4));
    if (m_pQuadBeams[1])
        m_pQuadBeams[1]->setPosition(GetPositionFromTilePos(4, m_nTargetY));
}

// Works in two taps: a tap on another cell only moves the aim, and a tap on the cell already aimed
// at confirms it and starts the activation.
void CSceneGame::PlaceBoosterAt(int column, int row)
{
    // Clamping to the board comes first, because the cell is used for the emptiness test below.
    column = KvClamp(column, 0, kBoardColumns - 1);
    row = KvClamp(row, 0, kBoardRows - 1);
    // Every booster but the cannon needs a tile under the finger; the cannon only aims at
    // a column.
    if (g_nCurrentBooster != 1 && IsTileEmpty(column, row))
        return;
    if (column == m_nTargetX && row == m_nTargetY)
    {
        m_eState = eGameState::ActivateBoosterEnter;
        return;
    }
    SetBoosterAnimPosition(column, row);
}

// Builds the looping preview for aiming or the play-once action pictures. Only the preview makes
// the dimmer, and an existing dimmer or container is reused, so DestroyBoosterAnims must run
// before the switch from one set to the other.
void CSceneGame::CreateBoosterAnims(bool preview)
{
    const SBoosterInfo* info = CurrentBooster();
    const float cs = VeRev::g_fContentScaleX;
    if (preview && !m_pBoosterDimmer)
    {
        // The board origin is in scaled screen units while the dimmer is sized in unscaled ones,
        // hence the division. A scale of zero or less is replaced by 1 to avoid dividing by zero.
        // The 2 units taken off here and the 4 added to the size leave a border of 2 on each side:
        // 9 columns give 9 * 84 + 4 = 760.
        const float sx = VeRev::g_fPosScaleX > 0.f ? VeRev::g_fPosScaleX : 1.f;
        const float sy = VeRev::g_fPosScaleY > 0.f ? VeRev::g_fPosScaleY : 1.f;
        const int left = KvRound(static_cast<float>(g_nBoardX + g_nBoardXOffset) / sx) - 2;
        const int top = KvRound(static_cast<float>(VeRev::g_nHeight - g_nBoardY - g_nBoardYOffset) / sy) - 2;
        if (CKvSprite* dimmer =
                CKvSprite::create(left, top, kBoardColumns * 84 + 4, kBoardRows * 84 + 4, 0, 0, 0, 80, true))
        {
            addChild(dimmer, 699);
            m_pBoosterDimmer = dimmer;
        }
    }
    if (!m_pBoosterContainer)
    {
        m_pBoosterContainer = eng::Node::create();
        if (m_pBoosterContainer)
            addChild(m_pBoosterContainer, 700);
    }
    // Reset before the early return, so the clock that replaces a missing picture starts from zero
    // in every case.
    m_fEffectTime = 0.f;
    if (!info || !m_pBoosterContainer)
        return;

    char file[128];
    std::snprintf(file, sizeof(file), "fx_%s_%s.plist", info->szKey, preview ? "preview" : "action");
    if (CKvSpriteAnimation* effect = MakeAnimation(file))
    {
        effect->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        effect->setScale(cs * info->fEffectScale);
        effect->setPosition(GetPositionFromTilePos(m_nTargetX, g_nCurrentBooster == 1 ? 5 : m_nTargetY));
        m_pBoosterContainer->addChild(effect, 2000);
        effect->play(preview ? kKvSpriteAnimPlayLoop : kKvSpriteAnimPlayOnce, 15, -1);
        m_pBoosterEffect = effect;
    }
    if (g_nCurrentBooster == 5)
    {
        for (int i = 0; i < 2; ++i)
        {
            CKvSpriteAnimation* beam =
                MakeAnimation(preview ? "fx_cannon_rays.plist" : "fx_cannon_blast.plist");
            if (!beam)
                continue;
            beam->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            beam->setScale(1.25f * cs);
            // Both beams use the same upright sheet; the second is turned to lie along the row.
            if (i == 1)
                beam->setRotation(90.f);
            m_pBoosterContainer->addChild(beam, 1990);
            beam->play(preview ? kKvSpriteAnimPlayLoop : kKvSpriteAnimPlayOnce, 15, -1);
            m_pQuadBeams[i] = beam;
        }
    }
    // Booster 0 gets a hidden spark and a hidden beam for each listed tile. They are made now and
    // shown later by steps 2 and 4 of OnStateActivateBooster. Either one may be missing, which
    // leaves its array entry null.
    if (!preview && g_nCurrentBooster == 0)
    {
        BuildMatchingTileList();
        for (int i = 0; i < m_nNumLightning; ++i)
        {
            if (CKvSpriteAnimation* spark = MakeAnimation("fx_lightning_tile.plist"))
            {
                spark->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
                spark->setScale(cs);
                spark->setPosition(GetPositionFromTilePos(m_sLightning[i].nX, m_sLightning[i].nY));
                spark->setVisible(false);
                m_pBoosterContainer->addChild(spark, 1980);
                m_pLightningSparks[i] = spark;
            }
            if (CKvSpriteAnimation* beam = MakeAnimation("fx_lightning.plist"))
            {
                beam->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
                beam->setVisible(false);
                m_pBoosterContainer->addChild(beam, 1990);
                m_pLightningBeams[i] = beam;
            }
        }
    }
    // Gives the cross beams their first position and brings the aim into the current booster's
    // range, even if the player never moved it.
    SetBoosterAnimPosition(m_nTargetX, m_nTargetY);
}

// Stops the effect while its node still exists, then removes the container with its children. The
// pointers to those children are cleared afterwards because they would otherwise dangle.
void CSceneGame::DestroyBoosterAnims()
{
    StopAnimation(m_pBoosterEffect);
    RemoveNode(m_pBoosterContainer);
    RemoveNode(m_pBoosterDimmer);
    m_pBoosterEffect = nullptr;
    m_pQuadBeams[0] = m_pQuadBeams[1] = nullptr;
    for (int i = 0; i < kBoardCells; ++i)
        m_pLightningBeams[i] = m_pLightningSparks[i] = nullptr;
    // With the count at zero, the loops over beams and sparks do nothing until a new list is
    // built.
    m_nNumLightning = 0;
}

// ------------------------------------------------------------------------- removal

void CSceneGame::BoosterRemoveTiles()
{
    const int m = m_nMultiplier;
    const int x = m_nTargetX;
    const int y = m_nTargetY;
    const int target = Cell(x, y);
    int points = 0;
    int alternate = kTileColumnBomb;

    switch (g_nCurrentBooster)
    {
    case 0:
        if (m_sTiles[target].IsStripedBomb())
        {
            // The striped case clears the board: each resting tile on a playable cell starts to
            // fade and leaves no successor. With a multiplier of 2 the score starts at 500 * 2 =
            // 1000, before the points per cell.
            points = kPointsStripedTarget * m;
            for (int cell = 0; cell < kBoardCells; ++cell)
            {
                STileInfo& t = m_sTiles[cell];
                if (g_nGameBoard[cell] == 1 && t.nState == kTileRest && t.nKind >= 0)
                {
                    t.nState = kTileFading;
                    t.nNextKind = -1;
                }
                points += kPointsPerTile * m; // every cell scanned counts
            }
        }
        else
        {
            // The colour is read before anything is marked. The target is left out of the loop and
            // marked last, so it is handled once.
            const int color = m_sTiles[target].GetColorType();
            points = kPointsBombBooster * m;
            for (int cell = 0; cell < kBoardCells; ++cell)
                if (cell != target && m_sTiles[cell].GetColorType() == color)
                    MarkTileAlternating(cell, alternate, points);
            MarkTileAlternating(target, alternate, points);
        }
        break;
    case 1:
        // Takes the full column at x; the aimed row plays no part in which tiles are hit.
        for (int row = 0; row < kBoardRows; ++row)
            MarkTile(Cell(x, row), kTileRowBomb, points);
        break;
    case 2:
    case 4:
    {
        // Radius 2 covers a block of 5 by 5 cells and radius 1 a block of 3 by 3. The bounds test
        // drops cells beyond the edge, which would otherwise turn into an index of another row or
        // lie outside the array.
        const int r = (g_nCurrentBooster == 2) ? 2 : 1;
        for (int row = y - r; row <= y + r; ++row)
            for (int column = x - r; column <= x + r; ++column)
                if (column >= 0 && column < kBoardColumns && row >= 0 && row < kBoardRows)
                    MarkTileAlternating(Cell(column, row), alternate, points);
        break;
    }
    case 3:
        MarkTile(target, kTileColumnBomb, points);
        break;
    case 5:
        // Column first, then row, with one alternation running through both loops.
        for (int row = 0; row < kBoardRows; ++row)
            MarkTileAlternating(Cell(x, row), alternate, points);
        for (int column = 0; column < kBoardColumns; ++column)
            MarkTileAlternating(Cell(column, y), alternate, points);
        break;
    default:
        break;
    }

    if (points != 0)
    {
        // Booster points are the booster's own: straight to the score, not the move's total.
        m_nScore += points;
        UpdateScore();
        // The event is only queued here; ShowScoreEvents turns it into a balloon. The blast kind
        // None means no strip and no explosion sound.
        AddScoreEvent(points, x, y, kBalloonRainbow, eBlast::None);
    }
    StartFadingTiles();
}

// Works out how to lay one beam sheet between the target and list entry i: centred on the
// midpoint, scaled by the distance and turned along the line.
CSceneGame::SBeam CSceneGame::GetLightningBeam(int i) const
{
    SBeam beam;
    // An empty list returns the default beam and also keeps the modulo below from dividing by
    // zero.
    if (m_nNumLightning <= 0)
        return beam;
    // Wraps the index into the list in both directions: with 5 entries, 7 becomes 2 and -1 becomes
    // 4.
    const SLightningTile& tile = m_sLightning[((i % m_nNumLightning) + m_nNumLightning) % m_nNumLightning];
    const eng::Vec2 p = GetPositionFromTilePos(m_nTargetX, m_nTargetY);
    const eng::Vec2 t = GetPositionFromTilePos(tile.nX, tile.nY);
    beam.position = eng::Vec2((p.x + t.x) * 0.5f, (p.y + t.y) * 0.5f);
    // The scale grows in proportion to the distance: 360 units give 360 * 1.76 / 720 = 0.88. It is
    // uniform, so longer beams are also thicker.
    beam.fScale = p.distance(t) * 1.76f / 720.f;
    // The sheet stands upright at rotation 0. A tile level with the target and to its left gives
    // atan2 = 0 and so 90 degrees; a tile with the same x and a smaller y gives 90 - 90 = 0.
    beam.fRotation = 90.f - std::atan2(p.y - t.y, p.x - t.x) * 180.f / 3.14159265f;
    return beam;
}

void CSceneGame::UpdateBombLightning(int i)
{
    if (i < 0 || i >= kBoardCells || !m_pLightningBeams[i])
        return;
    const SBeam beam = GetLightningBeam(i);
    m_pLightningBeams[i]->setPosition(beam.position);
    m_pLightningBeams[i]->setScale(beam.fScale);
    m_pLightningBeams[i]->setRotation(beam.fRotation);
}

// ----------------------------------------------------------------------- activation

int CSceneGame::GetBoosterEffectFrame() const
{
    if (CKvSpriteSheet* sheet = AsSheet(m_pBoosterEffect))
        return sheet->getCurrentFrame();
    // Without a sheet the frame comes from the elapsed time, counted from 1: 0.2 seconds give 0.2
    // * 15 + 1 = frame 4. The small addition keeps a product such as 2.9999 from being cut down to
    // 2.
    return static_cast<int>(m_fEffectTime * kEffectFps + 1e-3f) + 1;
}

void CSceneGame::OnStatePlaceBoosterEnter()
{
    // Aiming starts on the centre cell, so tapping that cell at once confirms it.
    m_nTargetX = 4;
    m_nTargetY = 4;
    CreateBoosterAnims(true);
    m_eState = eGameState::PlaceBooster;
}

void CSceneGame::OnStatePlaceBoosterExit()
{
    DestroyBoosterAnims();
    // Leaving without activating gives the booster back to the player's stock, unless it was the
    // free one, which has no stock. The range test protects the array index, and the flag and type
    // are reset only after both have been read.
    if (!m_bFreeBooster && g_nCurrentBooster >= 0 && g_nCurrentBooster < kNumBoosterTypes)
    {
        ++g_nBoosterCounts[g_nCurrentBooster];
        UpdateBoosterButton(g_nCurrentBooster);
    }
    m_bFreeBooster = false;
    g_nCurrentBooster = -1;
    EnableUI();
    m_eState = eGameState::IdleEnter;
}

void CSceneGame::OnStateActivateBoosterEnter()
{
    EnableUI();
    // Confirming a booster costs one move, and the count never drops below zero here.
    if (m_nMoves > 0)
        --m_nMoves;
    UpdateMoves();
    m_nBoosterStep = 0;
    m_eState = eGameState::ActivateBooster;
}

// Advances the activation by at most one step per update. Booster 0 passes through steps 0 to 7 in
// order; the others go 0, 1, 6, 7. A booster without data leaves step 1 for step 6 and hits
// nothing.
void CSceneGame::OnStateActivateBooster(float dt)
{
    ProcessTiles();
    const SBoosterInfo* info = CurrentBooster();
    switch (m_nBoosterStep)
    {
    case 0:
        DestroyBoosterAnims();
        CreateBoosterAnims(false);
        m_bTilesHit = false;
        m_nBoosterStep = 1;
        break;
    case 1:
    {
        if (!info)
        {
            m_nBoosterStep = 6;
            break;
        }
        m_fEffectTime += dt;
        const int frame = GetBoosterEffectFrame();
        // The test uses >=, so a long update that skips the exact frame still hits. It also stands
        // before the end test, since step 1 is the only chance for these boosters: nHitFrame must
        // be reached before the effect ends.
        if (g_nCurrentBooster != 0 && !m_bTilesHit && frame >= info->nHitFrame)
        {
            BoosterRemoveTiles();
            m_bTilesHit = true;
        }
        const bool ended =
            m_pBoosterEffect ? AnimationFinished(m_pBoosterEffect) : frame >= info->nFallbackFrames;
        if (ended)
        {
            StopAnimation(m_pBoosterEffect);
            // Hidden rather than removed, because its container still holds the beams and sparks
            // that booster 0 needs next.
            if (m_pBoosterEffect)
                m_pBoosterEffect->setVisible(false);
            PlaySound(info->nSound);
            m_nBoosterStep = (g_nCurrentBooster == 0) ? 2 : 6;
        }
        break;
    }
    case 2:
        // Beam i was created for list entry i, so the list has to be current before the beams are
        // laid out. The target has kept its tiles up to this point; they are hit in step 4.
        BuildMatchingTileList();
        for (int i = 0; i < m_nNumLightning; ++i)
            if (m_pLightningBeams[i])
            {
                UpdateBombLightning(i);
                m_pLightningBeams[i]->setVisible(true);
                PlayAnimation(m_pLightningBeams[i], kKvSpriteAnimPlayOnce, 30);
            }
        m_fLightningTime = 0.f;
        m_nBoosterStep = 3;
        break;
    case 3:
    case 5:
    {
        // Steps 3 and 5 share this wait, one for the beams and one for the sparks. The step ends
        // when the slowest one is done, or after half a second if none of them exists.
        m_fLightningTime += dt;
        eng::Node** nodes = (m_nBoosterStep == 3) ? m_pLightningBeams : m_pLightningSparks;
        bool any = false, done = true;
        for (int i = 0; i < m_nNumLightning; ++i)
            if (nodes[i])
            {
                any = true;
                done = done && AnimationFinished(nodes[i]);
            }
        if (!any)
            done = m_fLightningTime + 1e-4f >= kLightningFallbackSeconds;
        if (done)
        {
            m_fLightningTime = 0.f;
            m_nBoosterStep = (m_nBoosterStep == 3) ? 4 : 6;
        }
        break;
    }
    case 4:
        for (int i = 0; i < m_nNumLightning; ++i)
        {
            if (m_pLightningBeams[i])
                m_pLightningBeams[i]->setVisible(false);
            if (m_pLightningSparks[i])
            {
                m_pLightningSparks[i]->setVisible(true);
                PlayAnimation(m_pLightningSparks[i], kKvSpriteAnimPlayOnce, 30);
            }
        }
        // The tiles are hit at the moment the sparks appear on them, after the beams have arrived.
        if (!m_bTilesHit)
        {
            BoosterRemoveTiles();
            m_bTilesHit = true;
        }
        m_fLightningTime = 0.f;
        m_nBoosterStep = 5;
        break;
    case 6:
        // Spends one more update, in which ProcessTiles runs again, before the clean-up.
        m_nBoosterStep = 7;
        break;
    default:
        DestroyBoosterAnims();
        g_nCurrentBooster = -1;
        if (m_bFreeBooster)
        {
            // A used free booster restarts the meter from the current score. The start must be set
            // before CalcScoreThreshold, which reads it, and the percentage must go back to 0
            // because UpdateBoosterMeter only ever raises it.
            m_nMeterStart = m_nScore;
            CalcScoreThreshold();
            m_nMeterPercent = 0;
            m_bFreeBooster = false;
            UpdateScore();
        }
        EnableUI();
        m_eState = eGameState::SquashEnter;
        break;
    }
}

// ------------------------------------------------------------------ striped lightning

void CSceneGame::OnStateLightningEnter()
{
    RemoveNode(m_pBoosterContainer);
    m_pBoosterContainer = eng::Node::create();
    if (m_pBoosterContainer)
        addChild(m_pBoosterContainer, 700);
    const float cs = VeRev::g_fContentScaleX;
    for (int i = 0; i < m_nNumLightning && m_pBoosterContainer; ++i)
    {
        if (CKvSpriteAnimation* spark = MakeAnimation("fx_lightning_tile.plist"))
        {
            spark->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            spark->setScale(cs);
            spark->setPosition(GetPositionFromTilePos(m_sLightning[i].nX, m_sLightning[i].nY));
            m_pBoosterContainer->addChild(spark, 1980);
            spark->play(kKvSpriteAnimPlayOnce, 30, -1);
            m_pLightningSparks[i] = spark;
        }
        // When the list covers the full board, only the sparks are shown, without beams.
        if (m_nNumLightning < kBoardCells)
        {
            if (CKvSpriteAnimation* beam = MakeAnimation("fx_lightning.plist"))
            {
                beam->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
                m_pBoosterContainer->addChild(beam, 1990);
                // Stored first, because UpdateBombLightning finds the beam through this array.
                m_pLightningBeams[i] = beam;
                UpdateBombLightning(i);
                beam->play(kKvSpriteAnimPlayOnce, 30, -1);
            }
        }
    }
    m_fLightningTime = 0.f;
    PlaySound(kSoundLightning);
    m_eState = eGameState::Lightning;
}

void CSceneGame::OnStateLightning(float dt)
{
    m_fLightningTime += dt;
    bool any = false, done = true;
    for (int i = 0; i < m_nNumLightning; ++i)
        for (eng::Node* node : {m_pLightningBeams[i], m_pLightningSparks[i]})
            if (node)
            {
                any = true;
                done = done && AnimationFinished(node);
            }
    if (!any)
        done = m_fLightningTime + 1e-4f >= kLightningFallbackSeconds;
    if (!done)
        return;
    // The animations are stopped and their pointers cleared before the container is removed, since
    // stopping them afterwards would touch freed nodes.
    for (int i = 0; i < kBoardCells; ++i)
    {
        StopAnimation(m_pLightningBeams[i]);
        StopAnimation(m_pLightningSparks[i]);
        m_pLightningBeams[i] = m_pLightningSparks[i] = nullptr;
    }
    RemoveNode(m_pBoosterContainer);
    m_nNumLightning = 0;
    m_eState = eGameState::EvaluateBoard;
}

// --------------------------------------------------------------------------- meter

void CSceneGame::CalcScoreThreshold()
{
    // Half the target score with 5 colours, otherwise a quarter, plus the score at which the meter
    // started. With 5 colours and a target of 20000 the first span is 10000; restarted at 12000 it
    // is 22000. Call it again whenever one of these inputs changes.
    m_nMeterSpan = ((m_nColors == 5) ? (m_nTargetScore >> 1) : (m_nTargetScore / 4)) + m_nMeterStart;
}

static eng::MenuItem* HudItem(eng::Menu* menu, int tag)
{
    // Gives null for a missing menu, an unknown tag or a child that is not a menu item.
    return menu ? dynamic_cast<eng::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
}

void CSceneGame::UpdateBoosterMeter()
{
    eng::MenuItem* freeButton = HudItem(m_pHudMenu, kTagHudFreeBooster);
    if (m_bSpecialPhase)
    {
        if (freeButton)
        {
            freeButton->setVisible(false);
            freeButton->setEnabled(false);
        }
        StopAnimation(m_pMeterSparkle);
        if (m_pMeterSparkle)
            m_pMeterSparkle->setVisible(false);
        if (m_pMeterPreview)
            m_pMeterPreview->setVisible(false);
        return;
    }
    if (m_nTutorialMode || !m_pMeterPreview)
        return;
    // Share of the span earned since the meter started, held at 1 once full; a span of zero counts
    // as empty.
    float f = (m_nMeterSpan != 0)
                  ? static_cast<float>(m_nScore - m_nMeterStart) / static_cast<float>(m_nMeterSpan)
                  : 0.f;
    if (f > 1.f)
        f = 1.f;
    m_pMeterPreview->setVisible(m_nMeterPercent >= 1 && m_nMeterPercent <= 99);
    // Rounds to the nearest percent, so 0.426 becomes 43 and the meter already counts as full
    // slightly before the whole span is earned.
    const int p = static_cast<int>(std::floor(f * 100.f + 0.5f));
    if (m_nMeterPercent < p)
    {
        // The preview only grows within one fill.
        m_nMeterPercent = p;
        // The preview grows from 0.4 to full size: a half-filled meter gives 0.6 * 0.5 + 0.4 =
        // 0.7.
        m_pMeterPreview->setScale((0.6f * f + 0.4f) * VeRev::g_fContentScaleX);
    }
    const bool full = m_nMeterPercent >= 100;
    if (m_pMeterSparkle)
    {
        if (full)
        {
            if (CKvSpriteSheet* sheet = AsSheet(m_pMeterSparkle))
            {
                // Started only when idle, because this runs repeatedly and would otherwise set the
                // loop back each time.
                if (!sheet->isPlaying())
                    sheet->play(kKvSpriteAnimPlayLoop, 30, -1);
            }
        }
        else
            StopAnimation(m_pMeterSparkle);
        m_pMeterSparkle->setVisible(full);
    }
    if (freeButton)
    {
        freeButton->setVisible(full);
        freeButton->setEnabled(full);
    }
    // The window and the free button take turns: one is hidden exactly when the other is shown.
    if (m_pBoosterWindow)
        m_pBoosterWindow->setVisible(!full);
}
