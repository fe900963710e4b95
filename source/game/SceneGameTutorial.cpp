// The new-player tutorials: the scripted lessons of the first game ever (a dark mask over
// the board with a few cells open, a speech bubble, a hand sliding between the two cells of
// the only swap accepted, skip and okay buttons) and the tip on the first level-complete
// popup; the bubbles themselves come from TutorialBubbles.
#include <algorithm>
#include <cmath>
#include <string>

#include "Globals.h"
#include "KvButton.h"
#include "KvScreen.h"
#include "KvSprite.h"
#include "Rules.h"
#include "KvUtils.h"
#include "SceneGame.h"
#include "TutorialBubbles.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Menu.h"

namespace
{

const float kPointerSlideSeconds = 0.8f;
const int kLastLessonStep = 25;
// Fingertip of the hand picture, as a fraction of its size from the bottom-left.
const float kFingertipX = 0.47f;
const float kFingertipY = 0.96f;
// The tail picture's tip, as a fraction of its width (its base is the left edge), and how far
// inside the bubble's picture its base starts, in bubble units.
const float kTailTipX = 152.f / 160.f;
const float kTailBaseInset = 40.f;
// A lesson on a bomb shows its swap as a push of the other tile toward the bomb: the fingertip
// goes this far toward the bomb's cell and stays in its own, so the hand never hides the bomb.
const float kPushSlide = 0.35f;
const char* const kLastWords = "Puzzle solved!\nYou are ready to\nplay the game.\nGood Luck!";

// Column first, then row. Row 0 is the top of the board: the mask squares are placed downwards as
// the row grows.
struct SCell
{
    int c, r;
};

// One lesson: the bubble at a cell (plus offsets of o = 40 design units), where the skip
// button goes, the cells left open, the hand's two points and the swap it teaches.
struct SLesson
{
    int nStep;
    const char* szText;
    int nShape;
    SCell sPoint;
    int nPointDx, nPointDy; // in o
    bool bSkipUp;
    int nOpen;
    SCell sOpen[6];
    SCell sPointerA, sPointerB;
    int nPointerDx, nPointerDy; // in o
    float fRotation;
    SCell sAllowed[2];
    float fSlide; // how far from A toward B the hand slides (1: all the way)
};

const SLesson kLessons[] = {
    {1,
     "Match three tiles to\nremove them.\nIf a tile has a\nletter in the puzzle\nit will help solve it.",
     4,
     {4, 4},
     0,
     0,
     false,
     4,
     {{0, 2}, {1, 2}, {2, 2}, {1, 3}},
     {2, 2},
     {2, 3},
     0,
     1,
     0.f,
     {{1, 2}, {1, 3}},
     1.f},
    {4,
     "If a letter isn't in\nthe puzzle it turns\ninto a black tile.\nBlack bombs remove\nall black tiles.",
     1,
     {2, 6},
     0,
     0,
     true,
     4,
     {{4, 1}, {5, 1}, {6, 1}, {5, 2}},
     {4, 2},
     {4, 3},
     0,
     1,
     180.f,
     {{5, 1}, {5, 2}},
     1.f},
    {7,
     "Match four tiles to\ncreate a bomb.\nMove another letter\nto the solution\nboard below.",
     4,
     {4, 6}, // a cell lower and o right: clear of the open column, with room for its tail
     1,
     0,
     true, // and so the skip button above, clear of the phrase box

     5,
     {{2, 1}, {2, 2}, {1, 3}, {2, 3}, {2, 4}},
     {1, 4},
     {2, 4},
     1,
     0,
     90.f,
     {{1, 3}, {2, 3}},
     1.f},
    {10,
     "This tile will\nblow up a line\nif you match it!",
     4,
     {6, 5},
     1,
     1,
     false,
     4,
     {{2, 4}, {2, 5}, {3, 5}, {4, 5}},
     {3, 5}, // the tile below pushed up toward the bomb, the hand kept off the bomb it explains
     {3, 4},
     0,
     1,
     0.f,
     {{2, 4}, {2, 5}},
     kPushSlide},
    {13,
     "Make an L-shaped\ncombination of\ntiles to create a\nblack bomb.",
     1,
     {4, 5},
     1,
     1,
     true,
     6,
     {{8, 4}, {8, 5}, {6, 6}, {7, 6}, {8, 6}, {8, 7}},
     {9, 7}, // the tile below swiped up, the hand pointing the way it goes
     {9, 6},
     0,
     1,
     0.f,
     {{8, 6}, {8, 7}},
     1.f},
    {16,
     "Black bombs blow\nup all black tiles\nif you match it!",
     1,
     {5, 4},
     1,
     1,
     true,
     4,
     {{8, 3}, {8, 4}, {8, 5}, {8, 6}},
     {7, 6},
     {7, 7},
     1,
     0,
     135.f,
     {{8, 5}, {8, 6}},
     kPushSlide}, // the hand kept off the bomb it explains
    {19,
     "Match five tiles\nto create a\nstriped bomb.",
     4,
     {6, 5},
     1,
     1,
     false,
     6,
     {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {3, 4}},
     {4, 4}, // the tile below swiped up, the hand pointing the way it goes
     {4, 3},
     0,
     1,
     0.f,
     {{3, 3}, {3, 4}},
     1.f},
    {22,
     "Striped bombs blow\nup whatever color\ntiles you match it\nwith.",
     1,
     {5, 5},
     1,
     1,
     true,
     2,
     {{3, 3}, {3, 4}},
     {4, 4}, // the tile below pushed up toward the bomb, the hand kept off the bomb it explains
     {4, 3},
     0,
     1,
     0.f,
     {{3, 3}, {3, 4}},
     kPushSlide},
};

// The second prepared board, played from the lesson on line bombs' aftermath on.
const int kSecondBoard[kBoardCells] = {
    2, 0, 1, 3, 1, 4, 3, 1, 6, 0, 2, 1, 3, 2, 4, 2, 0, 6, 0, 1, 4, 2, 3, 2, 3, 2, 4,
    2, 0, 0, 3, 0, 0, 2, 3, 1, 0, 3, 1, 0, 4, 2, 4, 0, 1, 2, 0, 4, 1, 1, 4, 0, 3, 2,
    0, 1, 0, 2, 3, 0, 1, 1, 4, 2, 0, 1, 3, 3, 4, 2, 4, 1, 0, 1, 0, 2, 2, 3, 1, 0, 2,
};

// The practice phrase's last missing letter rides on the second board's tile at (3, 3): the
// striped-bomb lessons move it to (3, 4), and the last lesson's blast of its colour takes it,
// so the lessons end with the phrase complete.
const int kSecondBoardLetterCell = Cell(3, 3);
const char kSecondBoardLetter = 'U';

// The window point of a cell, moved by dx and dy steps of o. With a position factor of 0.5, o is
// 20, so dy = 1 puts the point 20 above the cell's position and dy = -1 puts it 20 below.
eng::Vec2 CellPoint(const SCell& cell, int dx, int dy)
{
    const int o = KvRound(40.f * VeRev::g_fPosScaleX);
    const eng::Vec2 p = GetPositionFromTilePos(cell.c, cell.r);
    return eng::Vec2(p.x + static_cast<float>(dx * o), p.y + static_cast<float>(dy * o));
}

// Null when there is no menu, no child with the tag, or a child that is not a menu item.
// BuildTutorialNodes carries on without a button whose pictures fail to load, so callers have to
// test the result.
eng::MenuItem* ItemOf(eng::Menu* menu, int tag)
{
    return menu ? dynamic_cast<eng::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
}

// Visibility and enabling are changed together, so that a button out of sight cannot be pressed.
void ShowItem(eng::Menu* menu, int tag, bool on)
{
    if (eng::MenuItem* item = ItemOf(menu, tag))
    {
        item->setVisible(on);
        item->setEnabled(on);
    }
}

} // namespace

// ------------------------------------------------------------------ scripted lessons

bool CSceneGame::BuildTutorialNodes()
{
    // Only a missing mask or layer node makes this fail. Squares, buttons or a hand that cannot be
    // made are left out, and the lessons test each pointer before they use it. A mask already
    // added when the layer fails is taken away by EndTutorial.
    const float csx = VeRev::g_fContentScaleX;
    eng::Node* mask = eng::Node::create();
    if (!mask)
        return false;
    mask->setPosition(eng::Vec2(0.f, 0.f));
    // The mask carries the content scale, so its squares are placed in unscaled picture units.
    mask->setScale(csx);
    addChild(mask, 10000);
    m_pTutorialMask = mask;
    // The board's window position is divided by the scale that the mask will multiply back in: at
    // scale 0.5 a board edge at 20 becomes 40 here and lands on 20 again.
    const int left = static_cast<int>(static_cast<float>(g_nBoardX + g_nBoardXOffset) / csx);
    const int top = static_cast<int>(static_cast<float>(g_nBoardY + g_nBoardYOffset) / csx);
    for (int row = 0; row < kBoardRows; ++row)
        for (int column = 0; column < kBoardColumns; ++column)
        {
            // One corner picture serves all four corners, turned by quarter turns clockwise from
            // the top left: 0, 90, 180 and 270 degrees.
            const bool corner =
                (row == 0 || row == kBoardRows - 1) && (column == 0 || column == kBoardColumns - 1);
            CKvSprite* square = corner ? CKvSprite::create(TutorialImagePath("tile_corner.png").c_str())
                                       : CKvSprite::create(0, 0, 84, 84, 0, 0, 0, 192, false);
            if (!square)
                continue;
            if (corner)
            {
                // The same 192 that the plain squares are created with, so the corners are no
                // darker or lighter than the rest.
                square->setOpacity(192);
                square->setRotation(row == 0 ? (column == 0 ? 0.f : 90.f) : (column == 0 ? 270.f : 180.f));
            }
            square->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            // Centres start 44 units in from the board's edge and follow every 84 units, the side
            // of a square. Column 2 is at left + 44 + 168 = left + 212; rows are subtracted
            // because y grows upwards.
            square->setPosition(eng::Vec2(static_cast<float>(left + 44 + 84 * column),
                                          static_cast<float>(top - 44 - 84 * row)));
            // RunTutorialLesson finds the squares to open by this tag, so it has to be built from
            // the same Cell(column, row).
            square->setTag(kTagTutorialMask + Cell(column, row));
            mask->addChild(square, 100);
        }

    eng::Node* layer = eng::Node::create();
    if (!layer)
        return false;
    layer->setPosition(eng::Vec2(0.f, 0.f));
    // One above the mask's 10000, so the bubble, hand and buttons are drawn over the dark squares.
    // Within the layer the menu (1000) is above the hand (250), and the hand above the bubble
    // (200).
    addChild(layer, 10001);
    m_pTutorialLayer = layer;

    eng::Menu* menu = eng::Menu::create();
    if (menu)
    {
        menu->setPosition(eng::Vec2(0.f, 0.f));
        layer->addChild(menu, 1000);
        m_pTutorialMenu = menu;
        const struct
        {
            const char* up;
            const char* down;
            int tag;
        } buttons[] = {{"buttons/btn_skip_up.png", "buttons/btn_skip_down.png", kTagTutorialSkip},
                       {"buttons/btn_okay_up.png", "buttons/btn_okay_down.png", kTagTutorialOkay}};
        // Both buttons start hidden and disabled; each lesson shows the skip button, and only the
        // closing words show the okay button.
        for (const auto& b : buttons)
        {
            const std::string up = std::string(VeRev::g_szAppImageResDir) + "/" + b.up;
            const std::string down = std::string(VeRev::g_szAppImageResDir) + "/" + b.down;
            CKvButton* button =
                CKvButton::createWithFile(up.c_str(), down.c_str(), this,
                                          static_cast<eng::SEL_MenuHandler>(&CSceneGame::tutorialCallback));
            if (!button)
                continue;
            button->setTag(b.tag);
            button->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
            button->setScale(csx);
            button->setBounceNormalScale(csx);
            button->setVisible(false);
            button->setEnabled(false);
            menu->addChild(button);
        }
    }

    if (CKvSprite* pointer = CKvSprite::create(TutorialImagePath("tutorial_pointer.png").c_str()))
    {
        // The lessons' hand points are those of a hand centred one cell right of and o
        // above the cell it shows (turned with the hand); this hand's fingertip is at the
        // top of its picture, so it hangs from the spot that puts the fingertip on the cell.
        const float scale = VeRev::g_fCommonScaleX > 0.f ? VeRev::g_fCommonScaleX : 1.f;
        const eng::Size size = pointer->getContentSize();
        // The content size is that of the unscaled picture, so window distances are divided by the
        // hand's scale before they are added to it.
        const float reachX = static_cast<float>(g_nScaledTileWidth) / scale;
        const float reachY = static_cast<float>(KvRound(40.f * VeRev::g_fPosScaleX)) / scale;
        // An anchor is a fraction of the picture and may lie outside it. For a picture 100 wide, a
        // reach of 84 gives (47 + 84) / 100 = 1.31. The size test avoids dividing by zero, and the
        // default anchor then stays.
        if (size.width > 0.f && size.height > 0.f)
            pointer->setAnchorPoint(eng::Vec2((kFingertipX * size.width + reachX) / size.width,
                                              (kFingertipY * size.height + reachY) / size.height));
        pointer->setScale(VeRev::g_fCommonScaleX);
        layer->addChild(pointer, 250);
        m_pTutorialPointer = pointer;
    }
    return true;
}

// The lesson's words in a plain bubble at p (the tail is laid separately).
void CSceneGame::ShowTutorialBubble(const char* text, const eng::Vec2& p)
{
    if (m_pTutorialBubble)
        m_pTutorialBubble->removeFromParentAndCleanup(true);
    m_pTutorialBubble = nullptr;
    if (!m_pTutorialLayer)
        return;
    if (eng::Node* bubble = CreateTextTutorial(text, 0, false))
    {
        bubble->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        bubble->setScale(VeRev::g_fCommonScaleX);
        bubble->setPosition(p);
        m_pTutorialLayer->addChild(bubble, 200);
        m_pTutorialBubble = bubble;
    }
}

// Where the tail of a lesson's bubble points: the border, facing the bubble, of the swap's cell
// the words are about: the bomb among the two when one is a bomb, else the one nearer the bubble.
eng::Vec2 CSceneGame::TutorialTarget(int columnA, int rowA, int columnB, int rowB) const
{
    const eng::Vec2 from = m_pTutorialBubble ? m_pTutorialBubble->getPosition() : eng::Vec2();
    const eng::Vec2 a = GetPositionFromTilePos(columnA, rowA);
    const eng::Vec2 b = GetPositionFromTilePos(columnB, rowB);
    const bool bombA = m_sTiles[Cell(columnA, rowA)].nKind >= kTileFirstBomb;
    const bool bombB = m_sTiles[Cell(columnB, rowB)].nKind >= kTileFirstBomb;
    bool useA = a.distance(from) <= b.distance(from);
    if (bombA != bombB)
        useA = bombA;
    const eng::Vec2 centre = useA ? a : b;
    const float dx = from.x - centre.x, dy = from.y - centre.y;
    const float most = std::max(std::fabs(dx), std::fabs(dy));
    if (most <= 0.f)
        return centre;
    const float half = static_cast<float>(g_nScaledTileWidth) / 2.f;
    return eng::Vec2(centre.x + dx * half / most, centre.y + dy * half / most);
}

// Lays the bubble's tail from under the bubble's edge to the target; hides it for a target
// off the window (-1, -1) or under the bubble.
void CSceneGame::PointTutorialTail(const eng::Vec2& target)
{
    if (!m_pTutorialTail && m_pTutorialLayer)
    {
        if (CKvSprite* tail = CKvSprite::create(TutorialImagePath("tutorial_bubble_tail.png").c_str()))
        {
            tail->setAnchorPoint(eng::Vec2(0.f, 0.5f));
            m_pTutorialLayer->addChild(tail, 199);
            m_pTutorialTail = tail;
        }
    }
    if (!m_pTutorialTail)
        return;
    m_pTutorialTail->setVisible(false);
    if (!m_pTutorialBubble || target.x < 0.f)
        return;
    // The bubble's body, in window points, less a margin the tail's base hides under.
    const eng::Rect box = m_pTutorialBubble->worldBoundingBox();
    const float inset = kTailBaseInset * VeRev::g_fCommonScaleX;
    const eng::Vec2 centre(box.getMidX(), box.getMidY());
    const float halfW = box.size.width / 2.f - inset, halfH = box.size.height / 2.f - inset;
    const float dx = target.x - centre.x, dy = target.y - centre.y;
    if (halfW <= 0.f || halfH <= 0.f || box.containsPoint(target))
        return;
    const float t =
        std::min(dx != 0.f ? halfW / std::fabs(dx) : 1e9f, dy != 0.f ? halfH / std::fabs(dy) : 1e9f);
    const eng::Vec2 base(centre.x + dx * t, centre.y + dy * t);
    const float length = base.distance(target);
    const eng::Size size = m_pTutorialTail->getContentSize();
    if (size.width <= 0.f || length <= 0.f)
        return;
    m_pTutorialTail->setPosition(base);
    m_pTutorialTail->setScaleX(length / (kTailTipX * size.width));
    m_pTutorialTail->setScaleY(VeRev::g_fCommonScaleX);
    // The engine turns clockwise; the angle from the base to the target is counter-clockwise.
    m_pTutorialTail->setRotation(-std::atan2(target.y - base.y, target.x - base.x) * 180.f / 3.14159265f);
    m_pTutorialTail->setVisible(true);
}

eng::Vec2 CSceneGame::GetTutorialTailTip() const
{
    if (!m_pTutorialTail || !m_pTutorialTail->isVisible())
        return eng::Vec2(-1.f, -1.f);
    const eng::Size size = m_pTutorialTail->getContentSize();
    return m_pTutorialTail->convertToWorldSpace(eng::Vec2(kTailTipX * size.width, size.height / 2.f));
}

// The fingertip's place at this moment, with the hand's turn, scale and slide included. Without a
// hand it gives (-1, -1), which callers must not take for a real point.
eng::Vec2 CSceneGame::GetTutorialFingertip() const
{
    if (!m_pTutorialPointer)
        return eng::Vec2(-1.f, -1.f);
    const eng::Size size = m_pTutorialPointer->getContentSize();
    return m_pTutorialPointer->convertToWorldSpace(
        eng::Vec2(kFingertipX * size.width, kFingertipY * size.height));
}

void CSceneGame::StopTutorialPointer()
{
    if (m_pTutorialPointerAction)
    {
        if (m_pTutorialPointer)
            m_pTutorialPointer->stopAction(m_pTutorialPointerAction.get());
        m_pTutorialPointerAction.reset();
    }
    if (m_pTutorialPointer)
        m_pTutorialPointer->stopAllActions();
}

// Shows the mask, bubble, hand and skip button of a lesson and opens its swap.
void CSceneGame::RunTutorialLesson(int step)
{
    const SLesson* lesson = nullptr;
    for (const SLesson& l : kLessons)
        if (l.nStep == step)
            lesson = &l;
    if (!lesson)
        return;
    const int lift = KvRound(288.f * VeRev::g_fPosScaleX);
    const eng::Vec2 p = CellPoint(lesson->sPoint, lesson->nPointDx, lesson->nPointDy);

    DisableUI();
    m_bBoardInput = true;
    if (m_pTutorialMask)
        m_pTutorialMask->setVisible(true);
    if (m_pTutorialLayer)
        m_pTutorialLayer->setVisible(true);
    if (m_pTutorialMenu)
        m_pTutorialMenu->setEnabled(true);
    ShowItem(m_pTutorialMenu, kTagTutorialOkay, false);
    if (eng::MenuItem* skip = ItemOf(m_pTutorialMenu, kTagTutorialSkip))
    {
        skip->setPosition(eng::Vec2(p.x, p.y + static_cast<float>(lesson->bSkipUp ? lift : -lift)));
        ShowItem(m_pTutorialMenu, kTagTutorialSkip, true);
    }

    if (m_pTutorialMask)
    {
        for (eng::Node* square : m_pTutorialMask->getChildren())
            square->setVisible(true);
        for (int i = 0; i < lesson->nOpen; ++i)
            if (eng::Node* square = m_pTutorialMask->getChildByTag(
                    kTagTutorialMask + Cell(lesson->sOpen[i].c, lesson->sOpen[i].r)))
                square->setVisible(false);
    }

    ShowTutorialBubble(lesson->szText, p);
    PointTutorialTail(TutorialTarget(lesson->sAllowed[0].c, lesson->sAllowed[0].r, lesson->sAllowed[1].c,
                                     lesson->sAllowed[1].r));

    StopTutorialPointer();
    if (m_pTutorialPointer)
    {
        const eng::Vec2 a = CellPoint(lesson->sPointerA, lesson->nPointerDx, lesson->nPointerDy);
        const eng::Vec2 end = CellPoint(lesson->sPointerB, lesson->nPointerDx, lesson->nPointerDy);
        const eng::Vec2 b(a.x + (end.x - a.x) * lesson->fSlide, a.y + (end.y - a.y) * lesson->fSlide);
        m_pTutorialPointer->setVisible(true);
        m_pTutorialPointer->setRotation(lesson->fRotation);
        m_pTutorialPointer->setPosition(a);
        eng::Sequence* slide = eng::Sequence::create(eng::MoveTo::create(kPointerSlideSeconds, b),
                                                     eng::MoveTo::create(kPointerSlideSeconds, a));
        m_pTutorialPointerAction.reset(slide ? eng::RepeatForever::create(slide) : nullptr);
        if (m_pTutorialPointerAction)
            m_pTutorialPointer->runAction(m_pTutorialPointerAction.get());
    }

    for (int i = 0; i < 2; ++i)
    {
        m_nTutorialCells[i][0] = lesson->sAllowed[i].c;
        m_nTutorialCells[i][1] = lesson->sAllowed[i].r;
    }
    m_nTutorialStep = step + 1;
}

void CSceneGame::UpdateNewPlayerTutorials()
{
    if (m_nTutorialStep == 0)
        return;
    const bool idle = m_eState == eGameState::Idle;
    auto hideAll = [this]()
    {
        if (m_pTutorialMask)
            m_pTutorialMask->setVisible(false);
        if (m_pTutorialLayer)
            m_pTutorialLayer->setVisible(false);
    };
    // The back key's quit question goes over the lesson: the lesson steps aside meanwhile
    // and takes the controls back (the popup's closing re-enables the top bar) after it.
    const bool question = m_eState == eGameState::CheckForExitEnter || m_eState == eGameState::CheckForExit;
    if (question != m_bTutorialPaused && m_nTutorialStep != kTutorialDoneStep && (m_nTutorialStep % 3 == 2))
    {
        m_bTutorialPaused = question;
        if (m_pTutorialMask)
            m_pTutorialMask->setVisible(!question);
        if (m_pTutorialLayer)
            m_pTutorialLayer->setVisible(!question);
        if (m_pTutorialMenu)
            m_pTutorialMenu->setEnabled(!question);
        if (!question)
        {
            DisableUI();
            m_bBoardInput = true;
        }
        return;
    }
    switch (m_nTutorialStep)
    {
    case 1:
        if (!m_pTutorialLayer && !BuildTutorialNodes())
        {
            // Without its nodes the lessons cannot be shown: play the real puzzle.
            m_nTutorialStep = kTutorialDoneStep;
            return;
        }
        RunTutorialLesson(1);
        break;
    case 4:
    case 7:
    case 10:
    case 13:
    case 16:
    case 19:
    case 22:
        RunTutorialLesson(m_nTutorialStep);
        break;
    case 3:
    case 6:
    case 9:
    case 12:
    case 15:
    case 21:
        hideAll();
        if (!idle)
        {
            if (m_pTutorialMenu)
                m_pTutorialMenu->setEnabled(false);
            return;
        }
        ++m_nTutorialStep;
        break;
    case 18:
        hideAll();
        if (!idle)
            return;
        ClearBoard();
        for (int cell = 0; cell < kBoardCells; ++cell)
        {
            STileInfo& tile = m_sTiles[cell];
            tile.Init();
            tile.nX = ColumnOf(cell);
            tile.nY = RowOf(cell);
            tile.nKind = kSecondBoard[cell];
            tile.nNextKind = -1;
            tile.cLetter = (cell == kSecondBoardLetterCell) ? kSecondBoardLetter : 0;
            FixTilePos(cell);
        }
        BuildValidMoveList();
        CreateBoardTiles();
        ++m_nTutorialStep;
        break;
    case 24:
        // The last lesson solved the practice puzzle: the last words come over the solved
        // board (a fresh board here would read as the lesson undone, with a score of 0).
        hideAll();
        if (!idle)
            return;
        ++m_nTutorialStep;
        break;
    case kLastLessonStep:
    {
        const eng::Vec2 p = GetPositionFromTilePos(4, 3);
        DisableUI();
        m_bBoardInput = true;
        if (m_pTutorialMask)
        {
            m_pTutorialMask->setVisible(true);
            for (eng::Node* square : m_pTutorialMask->getChildren())
                square->setVisible(true);
        }
        if (m_pTutorialLayer)
            m_pTutorialLayer->setVisible(true);
        if (m_pTutorialMenu)
            m_pTutorialMenu->setEnabled(true);
        ShowItem(m_pTutorialMenu, kTagTutorialSkip, false);
        if (eng::MenuItem* okay = ItemOf(m_pTutorialMenu, kTagTutorialOkay))
        {
            okay->setPosition(eng::Vec2(p.x, p.y - static_cast<float>(KvRound(320.f * VeRev::g_fPosScaleX))));
            ShowItem(m_pTutorialMenu, kTagTutorialOkay, true);
        }
        // The practice puzzle stays solved on the board and in the phrase box, its score kept.
        ShowTutorialBubble(kLastWords, p);
        PointTutorialTail(eng::Vec2(-1.f, -1.f));
        StopTutorialPointer();
        if (m_pTutorialPointer)
            m_pTutorialPointer->setVisible(false);
        m_nTutorialCells[0][0] = m_nTutorialCells[0][1] = -2;
        m_nTutorialCells[1][0] = m_nTutorialCells[1][1] = -2;
        ++m_nTutorialStep;
        break;
    }
    case kTutorialDoneStep:
        if (idle)
            EndTutorial();
        break;
    default:
        break; // the player makes the swap shown, or presses okay
    }
}

void CSceneGame::EndTutorial()
{
    StopTutorialPointer();
    RemoveNode(m_pTutorialLayer);
    RemoveNode(m_pTutorialMask);
    m_pTutorialMenu = nullptr;
    m_pTutorialBubble = nullptr;
    m_pTutorialTail = nullptr;
    m_pTutorialPointer = nullptr;
    m_nTutorialCells[0][0] = m_nTutorialCells[0][1] = -1;
    m_nTutorialCells[1][0] = m_nTutorialCells[1][1] = -1;
    g_bSeenTutorial[kSeenGameTutorial] = true;
    m_nTutorialStep = 0;
    m_nTutorialMode = 0;
    SaveGame(); // a finished tutorial is not shown again, even if the game stops here
    m_eState = eGameState::InitBoardEnter;
}

// Skip and okay do the same: they only set the done step. The nodes are left for EndTutorial on a
// later update, since the sender is a child of the very menu that is handling the press.
void CSceneGame::tutorialCallback(eng::Ref* sender)
{
    eng::Node* node = dynamic_cast<eng::Node*>(sender);
    if (!node || m_nTutorialStep == 0)
        return;
    if (node->getTag() == kTagTutorialSkip || node->getTag() == kTagTutorialOkay)
    {
        PlaySound(kSoundButton1);
        m_nTutorialStep = kTutorialDoneStep;
        m_nTutorialCells[0][0] = m_nTutorialCells[0][1] = -2; // no more swaps
        m_nTutorialCells[1][0] = m_nTutorialCells[1][1] = -2;
        if (m_pTutorialMenu)
            m_pTutorialMenu->setEnabled(false);
    }
}

// ------------------------------------------------------------ first-time tips

void CSceneGame::CancelTutorial()
{
    // Both pointers are needed for the removal and are cleared afterwards, so a further call does
    // nothing.
    if (!m_pTipNode || !m_pTipParent)
        return;
    m_pTipParent->removeChild(m_pTipNode, true);
    m_pTipNode = nullptr;
    m_pTipParent = nullptr;
}

// True for either cell of the current lesson's swap, in any order. Outside steps 1 to 24 no cell
// is allowed, whatever the stored pair holds.
bool CSceneGame::IsTutorialCellAllowed(int column, int row) const
{
    if (m_nTutorialStep <= 0 || m_nTutorialStep >= kLastLessonStep)
        return false;
    for (const auto& cell : m_nTutorialCells)
        if (cell[0] == column && cell[1] == row)
            return true;
    return false;
}

// Hands out the pair in the table's order. The four references are written only when the result is
// true, and the test for negative columns rejects the -1 and -2 that mark an empty pair.
bool CSceneGame::GetTutorialSwap(int& columnA, int& rowA, int& columnB, int& rowB) const
{
    // A lesson waits for its swap in the step after the one that showed it (2, 5, ... 23).
    if (m_nTutorialStep <= 0 || m_nTutorialStep >= kLastLessonStep || m_nTutorialStep % 3 != 2 ||
        m_nTutorialCells[0][0] < 0 || m_nTutorialCells[1][0] < 0)
        return false;
    columnA = m_nTutorialCells[0][0];
    rowA = m_nTutorialCells[0][1];
    columnB = m_nTutorialCells[1][0];
    rowB = m_nTutorialCells[1][1];
    return true;
}

// The other cell of the swap once the first is picked: in the first lesson, with (1, 2) picked,
// only (1, 3) passes. The picked cell itself is refused.
bool CSceneGame::IsTutorialPartner(int column, int row) const
{
    return IsTutorialCellAllowed(column, row) && !(column == m_nSwapX1 && row == m_nSwapY1);
}

void CSceneGame::CancelTutorialPrompt()
{
    CancelTutorial();
}
