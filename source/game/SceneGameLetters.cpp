// The hidden phrase: the phrase display and revealing matched letters (the letter pool that
// hands the phrase's letters to new tiles early is the board model's), and gravity with
// refill down each column. Ends in the board-at-rest decision of a move.
#include <cstdio>
#include <cstring>

#include "Categories.h"
#include "KvRandom.h"
#include "KvScreen.h"
#include "Rules.h"
#include "KvUtils.h"
#include "SceneGame.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace
{

// Slots and revealed tiles are children of the same goal node, so a revealed tile, with the higher
// value, covers its empty slot. kRevealZOrder also serves as the goal node's own z on the scene.
const int kSlotZOrder = 600;
const int kRevealZOrder = 626;
const int kTitleZOrder = 620;
const int kSoundFalling = 11;
// The phrase box's inner window, in design units below the box's top (the title above it).
const float kGoalWindowTop = 40.f;
// Together with the top this leaves 108 units of height for the rows of slots.
const float kGoalWindowBottom = 148.f;

} // namespace

// ------------------------------------------------------------------------- phrase

void CSceneGame::GetGoalWords()
{
    // Emptied first, so no name from an earlier puzzle remains if the lookup writes none.
    m_szCategoryName[0] = 0;
    if (m_nTutorialMode)
    {
        std::snprintf(m_szCategoryName, sizeof(m_szCategoryName), "Tutorial");
        SetPhrase("EASY PUZZLE");
        return;
    }
    // Items are numbered through the whole category, so the puzzles of all earlier levels are
    // added up. If levels 0 and 1 hold 3 and 4 puzzles, level 2 starts at item 7 and its puzzle
    // index 1 is item 8.
    int first = 0;
    for (int i = 0; i < g_nCurrentLevel; ++i)
        first += GetNumPuzzlesForLevel(g_nCurrentCategory, i);
    m_nFirstItem = first;
    // Zero-filled, so a line that is not written counts as empty; an empty second line later means
    // a phrase of one row.
    char line1[kGoalLineSize] = {};
    char line2[kGoalLineSize] = {};
    CCategories::GetInstance()->GetItem(g_nCurrentCategory, first + m_nPuzzleIndex, m_szCategoryName, line1,
                                        line2);
    SetPhrase(line1, line2);
}

// Slots are 80 units apart at full size and the row is centred on 384. With three letters at slot
// scale 0.5 and position scale 1 the x values are 344, 384 and 424. The y comes from m_fGoalRowY,
// so LayOutGoalRows() must have run for this phrase.
eng::Vec2 CSceneGame::GetGoalSlotPosition(int line, int j, int n) const
{
    const float sx = VeRev::g_fPosScaleX;
    const float x = KvRound((m_fSlotScale * 80.f * static_cast<float>(j) + 384.f -
                             m_fSlotScale * 40.f * static_cast<float>(n - 1)) *
                            sx);
    return eng::Vec2(x, m_fGoalRowY[line == 0 ? 0 : 1]);
}

// Works out the y of both row centres, and may lower m_fSlotScale. It therefore has to run after
// DisplayGoalWords() sets that scale and before any slot is placed.
void CSceneGame::LayOutGoalRows()
{
    const float sx = VeRev::g_fPosScaleX;
    int base = g_nGoalDisplayY - KvRound(static_cast<float>(g_nGoalDisplayScale * 40 / 100 + 42) * sx);
    // A phrase of one line sits 42 units lower, nearer the middle of the box.
    if (m_szGoalLine2[0] == 0)
        base -= KvRound(42.f * sx);
    for (int line = 0; line < 2; ++line)
        m_fGoalRowY[line] = static_cast<float>(
            base - KvRound(static_cast<float>(line * g_nGoalDisplayScale * 82 / 100) * sx));
    // The rows stay inside the box's inner window, under the title: two rows of full-size slots
    // at the display scale reach below the box, so they shrink (the pitch with them) and are
    // centred in the window.
    const float top = static_cast<float>(g_nGoalDisplayY - KvRound(kGoalWindowTop * sx));
    const float bottom = static_cast<float>(g_nGoalDisplayY - KvRound(kGoalWindowBottom * sx));
    // Slots are 80 units high at full size, so this is the distance from a row's centre to its
    // upper or lower edge.
    const float half = 40.f * m_fSlotScale * sx;
    if (m_szGoalLine2[0] == 0 || (m_fGoalRowY[0] + half <= top && m_fGoalRowY[1] - half >= bottom))
        return;
    // Two rows with a pitch of 82 units take 80 + 82 = 162 units at full size. The window's 108
    // units then give a fit of about 0.667.
    const float fit = (top - bottom) / ((80.f + 82.f) * sx);
    // Only ever shrinks the slots. Cutting to hundredths, 0.667 to 0.66, rounds down so that the
    // rows cannot outgrow the window.
    if (fit < m_fSlotScale)
        m_fSlotScale = static_cast<float>(static_cast<int>(fit * 100.f)) / 100.f;
    // With a slot scale of 0.66 and position scale 1 the rows lie about 67 and 121 units below the
    // box's top. Half a slot is 26.4 units, so they span roughly 40.5 to 147.5, inside the 40 to
    // 148 window.
    const float middle = (top + bottom) / 2.f;
    const float pitch = 82.f * m_fSlotScale * sx;
    m_fGoalRowY[0] = static_cast<float>(KvRound(middle + pitch / 2.f));
    m_fGoalRowY[1] = static_cast<float>(KvRound(middle - pitch / 2.f));
}

void CSceneGame::DisplayGoalWords()
{
    const float sx = VeRev::g_fPosScaleX;
    if (!m_pGoalNode)
    {
        m_pGoalNode = eng::Node::create();
        if (m_pGoalNode)
            addChild(m_pGoalNode, kRevealZOrder);
    }
    // Pop actions of the previous phrase are let go, since their places in the array are about to
    // stand for new slots.
    for (eng::RefPtr<eng::Action>& action : m_pSlotActions)
        action.reset();
    const int len1 = static_cast<int>(std::strlen(m_szGoalLine1));
    const int len2 = static_cast<int>(std::strlen(m_szGoalLine2));
    const int len = len1 > len2 ? len1 : len2;
    // Up to nine characters keep the full size. The longer line sets the scale for both, so twelve
    // characters give 0.75, which at a display scale of 100 makes a slot scale of 0.75.
    float scale = (len > 9) ? 9.f / static_cast<float>(len) : 1.f;
    m_fSlotScale =
        static_cast<float>(static_cast<int>(static_cast<float>(g_nGoalDisplayScale) * scale)) / 100.f;
    LayOutGoalRows();

    if (m_pGoalNode)
    {
        char title[160];
        if (m_nTutorialMode)
            std::snprintf(title, sizeof(title), "%s", m_szCategoryName);
        else if (g_nCurrentCategory == 0)
            std::snprintf(title, sizeof(title), "Challenge # %d - %s", g_nCurrentLevel + 1, m_szCategoryName);
        else
            std::snprintf(title, sizeof(title), "%s - Level %d", m_szCategoryName, g_nCurrentLevel + 1);
        char font[320];
        std::snprintf(font, sizeof(font), "%s/futura_condensed_bold_white_32_shadow_black_2.fnt",
                      VeRev::g_szAppFontDir);
        if (eng::BitmapLabel* label = eng::BitmapLabel::create(title, font))
        {
            label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            label->setPosition(static_cast<float>(KvRound(384.f * sx)),
                               static_cast<float>(g_nGoalDisplayY - KvRound(20.f * sx)));
            label->setScaleX(VeRev::g_fCommonScaleX);
            label->setScaleY(VeRev::g_fCommonScaleY);
            m_pGoalNode->addChild(label, kTitleZOrder);
        }
        char path[320];
        std::snprintf(path, sizeof(path), "%s/blocks/block_window.png", VeRev::g_szAppImageResDir);
        const char* lines[2] = {m_szGoalLine1, m_szGoalLine2};
        for (int i = 0; i < 2; ++i)
        {
            const int n = static_cast<int>(std::strlen(lines[i]));
            for (int j = 0; j < n; ++j)
            {
                // A space gets no slot picture but still uses up its index j, which leaves the gap
                // between words.
                if (lines[i][j] == ' ')
                    continue;
                eng::Sprite* slot = eng::Sprite::create(path);
                if (!slot)
                    continue;
                slot->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
                slot->setScale(VeRev::g_fContentScaleX * m_fSlotScale);
                slot->setPosition(GetGoalSlotPosition(i, j, n));
                m_pGoalNode->addChild(slot, kSlotZOrder);
            }
        }
    }

    KvPurgeData(kKvPurgeTextures | kKvPurgeFonts);
    char text[2 * kGoalLineSize];
    // The pool needs only the letters, so the lines are joined without a separator. This runs even
    // when the goal node could not be made, because play depends on the pool and not on the
    // pictures.
    std::snprintf(text, sizeof(text), "%s%s", m_szGoalLine1, m_szGoalLine2);
    InitLetterPool(text);
}

// Tints one white block picture instead of keeping one per colour. The result belongs to no parent
// yet, so the caller has to place and add it; null means the body could not be made.
eng::Node* CSceneGame::BuildTile(const eng::Color3B& block, char letter, const eng::Color3B& letterColor,
                                 uint8_t opacity)
{
    char path[320];
    std::snprintf(path, sizeof(path), "%s/blocks/block_white.png", VeRev::g_szAppImageResDir);
    eng::Node* node = CreateTileBody(path);
    if (!node)
        return nullptr;
    node->setColor(block);
    node->setOpacity(opacity);
    // Any other character gives a plain block, and so does a letter whose picture fails to load.
    if (letter >= 'A' && letter <= 'Z')
    {
        // Only pure black picks the black letter picture; a colour with any channel set uses the
        // white one, which can be tinted.
        const bool light = letterColor.r || letterColor.g || letterColor.b;
        std::snprintf(path, sizeof(path), "%s/letters/letter_%s_%c.png", VeRev::g_szAppImageResDir,
                      light ? "white" : "black", letter - 'A' + 'a');
        if (eng::Sprite* sprite = eng::Sprite::create(path))
        {
            // Centred in the block's own content size and added as its child, so the letter moves
            // and scales with the tile.
            const eng::Size& size = node->getContentSize();
            sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            sprite->setPosition(size.width * 0.5f, size.height * 0.5f);
            if (letterColor.r && letterColor.g && letterColor.b)
                sprite->setColor(letterColor);
            node->addChild(sprite, 1);
        }
    }
    return node;
}

// Reveals every place of the letter at once; in "EASY PUZZLE" an E opens two slots. The result
// says whether the phrase holds the letter at all, not whether something new was opened.
bool CSceneGame::CheckLetterWithGoal(char letter)
{
    bool found = false;
    const char* lines[2] = {m_szGoalLine1, m_szGoalLine2};
    for (int i = 0; i < 2; ++i)
    {
        const int n = static_cast<int>(std::strlen(lines[i]));
        for (int j = 0; j < n; ++j)
        {
            if (lines[i][j] != letter)
                continue;
            // All places of a letter open together, so if the first one found is already open the
            // others are too, and the search can stop.
            if (m_bRevealed[i][j])
                return true;
            // The slot is marked and counted before any picture is made, so a failed picture
            // cannot hold up the end of the puzzle.
            m_bRevealed[i][j] = true;
            --m_nSlotsLeft;
            found = true;
            if (!m_pGoalNode)
                continue;
            eng::Node* tile = BuildTile(eng::Color3B(255, 255, 255), letter, eng::Color3B(0, 0, 0), 255);
            if (!tile)
                continue;
            const float scale = VeRev::g_fContentScaleX * m_fSlotScale;
            tile->setPosition(GetGoalSlotPosition(i, j, n));
            tile->setScale(scale);
            m_pGoalNode->addChild(tile, kRevealZOrder);
            // Jumps to half size, swells to 1.3 times the slot's size and settles back, 0.36
            // seconds in all.
            eng::Action* pop = eng::Sequence::create(eng::ScaleTo::create(0.f, 0.5f * scale),
                                                     eng::ScaleTo::create(0.18f, 1.3f * scale),
                                                     eng::ScaleTo::create(0.18f, scale), nullptr);
            if (pop)
            {
                // Each line owns kGoalLineSize entries, so no two slots share one: the second
                // letter of the second line is at kGoalLineSize + 1.
                m_pSlotActions[i * kGoalLineSize + j].reset(pop);
                tile->runAction(pop);
            }
        }
    }
    return found;
}

void CSceneGame::ReleaseFinishedSlotActions()
{
    // Lets go of pops that have ended; running ones keep their reference.
    for (eng::RefPtr<eng::Action>& action : m_pSlotActions)
        if (action && action->isDone())
            action.reset();
}

// ------------------------------------------------------------------ gravity and refill

bool CSceneGame::MoveColumn(int column)
{
    if (column < 0 || column >= kBoardColumns)
        return false;
    // Here top is the column's first open cell, empty the number of open cells without a tile and
    // bottom the lowest of those. Tiles below bottom already rest and are not touched.
    int top = -1, empty = 0, bottom = -1;
    for (int row = 0; row < kBoardRows; ++row)
    {
        if (IsTileEmpty(column, row))
            continue;
        if (top < 0)
            top = row;
        if (!m_sTiles[Cell(column, row)].pSprite)
        {
            ++empty;
            bottom = row;
        }
    }
    if (empty == 0)
        return false;

    // Fills upwards from the lowest gap, each time with the nearest tile above. In a fully open
    // column with gaps at rows 3 and 5, row 4 falls to 5, then 2 to 4, 1 to 3 and 0 to 2, which
    // leaves rows 0 and 1 for new tiles.
    int target = bottom;
    for (;;)
    {
        int source = -1;
        for (int row = target - 1; row >= top; --row)
            if (!IsTileEmpty(column, row) && m_sTiles[Cell(column, row)].pSprite)
            {
                source = row;
                break;
            }
        if (source < 0)
            break;
        STileInfo& from = m_sTiles[Cell(column, source)];
        STileInfo& to = m_sTiles[Cell(column, target)];
        // Stopped before the copy, so the old action does not go on moving the sprite against the
        // fall started below.
        StopTileAction(from);
        to = from;
        // The record has been copied whole, so the old cell must be cleared or two cells would
        // claim one sprite. Both then get their coordinates again, as the copy brought along those
        // of the source.
        from.Init();
        from.nX = column;
        from.nY = source;
        to.nX = column;
        to.nY = target;
        to.nState = kTileFalling;
        // Time grows with the distance, so all tiles fall at the same speed: three rows take three
        // times kFallSecondsPerRow.
        const float seconds = static_cast<float>(target - source) * kFallSecondsPerRow;
        RunTileAction(to, eng::MoveTo::create(seconds, GetPositionFromTilePos(column, target)));
        --target;
        if (source <= top)
            break;
    }

    // New tiles start stacked above the column's top and keep their spacing. With three gaps and
    // top at 0 they start at rows -3, -2 and -1 and land on 0, 1 and 2, each falling three rows.
    for (int j = 0; j < empty; ++j)
        CreateTile(-1, column, top + j - empty, column, top + j);
    return true;
}

// ------------------------------------------------------------------- refill states

void CSceneGame::OnStateMoveTilesEnter()
{
    bool moved = false;
    // The call stands before the "or": the other way round, the first column that moved would keep
    // the rest from being handled.
    for (int column = 0; column < kBoardColumns; ++column)
        moved = MoveColumn(column) || moved;
    if (moved)
    {
        PlaySound(kSoundFalling);
        m_eState = eGameState::MoveTiles;
    }
    else
        m_eState = eGameState::AddTilesEnter;
}

void CSceneGame::OnStateMoveTiles()
{
    // Goes back for another pass when no tile is busy any more. Only a pass that finds no gap in
    // any column leads on to AddTilesEnter.
    if (ProcessTiles() == 0)
        m_eState = eGameState::MoveTilesEnter;
}

void CSceneGame::OnStateAddTilesEnter()
{
    // Nothing is created here, since MoveColumn() has already added the new tiles; the state only
    // leads on to the decision.
    m_eState = eGameState::AddTiles;
}

void CSceneGame::OnStateAddTiles()
{
    // Matches made by the fall come first, so the cascade runs out before moves, score or phrase
    // are judged.
    if (EvaluateBoard())
    {
        m_eState = eGameState::EvaluateBoard;
        return;
    }
    // Out of moves with letters still hidden: the offer of more moves comes before the hint, the
    // praise and any shuffle.
    if (m_nMoves <= 0 && m_nSlotsLeft > 0)
    {
        m_eState = eGameState::BuyMovesEnter;
        return;
    }
    const int found = BuildValidMoveList();
    if (m_nMoves <= 0 && m_nPuzzleIndex >= m_nPuzzlesInLevel - 1)
    {
        // The level's last puzzle is never left below its first star.
        const int row = GetCurrentPercentTable();
        // With a target of 10000 and a first threshold of 0.3 the score is raised to 3000; a
        // higher score stays as it is. The return above for hidden letters means this is reached
        // only with the phrase complete.
        const int minimum =
            static_cast<int>(static_cast<float>(m_nTargetScore) * g_fPercentThresholds[row][0]);
        if (m_nScore < minimum)
        {
            m_nScore = minimum;
            UpdateScore();
        }
    }
    if (found > 0)
    {
        // Chosen only when the list just built holds a move, so that there is something for the
        // hint to point at.
        m_nHintMove = KvRandomInt(m_nNumValidMoves);
        if (!m_nTutorialMode)
            ShowCascadePraise();
    }
    // A complete phrase goes on to the finale whatever the board: a shuffle there would
    // return to a board whose input the finale has already frozen, and the win would
    // never be counted. The practice phrase of the lessons ends in no finale: the lessons
    // go on from the board at rest.
    if (m_nSlotsLeft == 0)
    {
        m_eState = m_nTutorialMode ? eGameState::IdleEnter : eGameState::TriggerSpecialEnter;
        return;
    }
    if (found > 0)
    {
        m_eState = eGameState::IdleEnter;
        if (!g_bFirstTimeBoosterShown && m_nMeterPercent >= 100)
        {
            // Set before the popup is tried, so the help is offered once even if it does not open;
            // the state then simply stays IdleEnter. m_ePendingState is stored first, as the state
            // to go on with after the help.
            g_bFirstTimeBoosterShown = true;
            m_ePendingState = eGameState::IdleEnter;
            if (ShowBoosterHelpPopup())
                m_eState = eGameState::ShowInGameHelp;
        }
        return;
    }
    // Letters are still hidden and no swap would make a match, so with moves left the board is
    // shuffled.
    m_eState = (m_nMoves > 0) ? eGameState::ShuffleEnter : eGameState::BuyMovesEnter;
}

void CSceneGame::ShowCascadePraise()
{
    struct SPraise
    {
        int nMultiplier;
        const char* szText;
        eng::Color3B colour;
    };
    // Must stay sorted from the highest multiplier down, because the loop takes the first entry
    // that is reached: 7 gives "INCREDIBLE!", 5 gives "AWESOME!" and anything below 3 shows
    // nothing.
    static const SPraise kPraise[] = {
        {6, "INCREDIBLE!", eng::Color3B(237, 10, 10)},
        {5, "AWESOME!", eng::Color3B(255, 255, 0)},
        {4, "SUPERIOR!", eng::Color3B(12, 125, 233)},
        {3, "NICE!", eng::Color3B(0, 255, 0)},
    };
    for (const SPraise& p : kPraise)
        if (m_nMultiplier >= p.nMultiplier)
        {
            StartLargeBalloon(p.szText, 4, 4, p.colour);
            return;
        }
}
