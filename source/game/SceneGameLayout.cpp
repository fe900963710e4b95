// The game screen's layout: the sky and its drifting clouds, the board frame that follows
// the level's layout, the top bar (booster window and meter, point bar and star marks, the
// puzzle, move and score counters, its four buttons) and the phrase box. Built once per
// visit in init(); the counters' texts and the popups are written elsewhere.
#include <cstdio>
#include <string>

#include "Globals.h"
#include "KvButton.h"
#include "KvScreen.h"
#include "KvSprite.h"
#include "KvSpriteAnimation.h"
#include "Rules.h"
#include "KvUtils.h"
#include "SceneGame.h"
#include "AssetPaths.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Touch.h"

namespace
{

// GetBoardPiece() returns an index into this table, so the order is fixed: 0 is the plain piece, 1
// to 4 the outer corners, 5 to 8 the edges and 9 to 12 the inner corners. Moving a name here means
// changing the return values there.
const char* const kBoardPieces[13] = {
    "board_background.png",
    "board_background_corner_top_left.png",
    "board_background_corner_top_right.png",
    "board_background_corner_bottom_left.png",
    "board_background_corner_bottom_right.png",
    "board_background_edge_bottom.png",
    "board_background_edge_left.png",
    "board_background_edge_right.png",
    "board_background_edge_top.png",
    "board_background_inner_corner_top_left.png",
    "board_background_inner_corner_top_right.png",
    "board_background_inner_corner_bottom_left.png",
    "board_background_inner_corner_bottom_right.png",
};

// The three clouds: start, scale, z, first crossing, restart point and later crossings.
struct SCloud
{
    int nStartX, nY;
    // A negative x scale mirrors the picture, as the second cloud's -0.4 does.
    float fScaleX, fScaleY;
    int nZ;
    int nEndX;
    float fFirstSeconds;
    int nRestartX;
    float fSeconds;
};
// The first crossing begins in view or near it, the later ones far off to the left. The y stays
// the same, so the drift is level. The first cloud covers 624 units in 28 seconds at first, then
// 1850 units in 40.
const SCloud kClouds[3] = {
    {339, 120, 0.2f, 0.2f, 5, 963, 28.f, -887, 40.f},
    {240, 137, -0.4f, 0.4f, 6, 960, 22.f, -872, 34.f},
    {-152, 220, 0.6f, 0.6f, 7, 982, 16.f, -895, 28.f},
};

// Top-bar buttons: tag, picture stem, anchor x, design x.
struct SHudButton
{
    int nTag;
    // Not a copy: the earned booster's entry points into a local buffer of CreateHudMenu(), so
    // these entries must not outlive that call.
    const char* szStem;
    float fAnchorX;
    int nX;
};

} // namespace

// Design y counts down from the top and screen y up from the bottom, hence the subtraction from
// the height. At scale 1 on a screen 1024 high, design (339, 120) becomes (339, 904).
eng::Vec2 CSceneGame::DesignToScreen(int x, int y)
{
    return eng::Vec2(
        static_cast<float>(KvRoundScaled(static_cast<float>(x), VeRev::g_fPosScaleX)),
        static_cast<float>(VeRev::g_nHeight - KvRoundScaled(static_cast<float>(y), VeRev::g_fPosScaleY)));
}

// On success the picture is already placed and a child of the scene; when it cannot be created
// nothing is added and null comes back, which callers must test before using it.
eng::Node* CSceneGame::AddPicture(const char* name, int x, int y, float anchorX, float anchorY, float scaleX,
                                  float scaleY, int z)
{
    CKvSprite* sprite = CKvSprite::create(ImagePath(name).c_str());
    if (!sprite)
        return nullptr;
    KvSetNodePosAnchorScaleContent(sprite, x, y, anchorX, anchorY, scaleX, scaleY);
    addChild(sprite, z);
    return sprite;
}

// Stops with false at the first picture that cannot be made, and what was added before it stays on
// the scene. The level, the earned booster type, the current booster and the board's layout and
// position are read here, so they must be set beforehand.
bool CSceneGame::CreateLayout()
{
    const float csx = VeRev::g_fContentScaleX;
    const float sx = VeRev::g_fPosScaleX;
    // One table row serves both the star marks and the score counter's x, so the two always come
    // from the same bar layout.
    const int row = GetPercentTableForLevel(g_nCurrentLevel);

    if (!AddPicture("game_background_back.png", 0, 0, 0.f, 1.f, 1.f, 1.f, 0))
        return false;
    // At z 10 this lies over the back picture at 0 and the clouds at 5 to 7, so the clouds drift
    // between the two. The board pieces follow at 11.
    if (!AddPicture("game_background_fore.png", 0, 0, 0.f, 1.f, 1.f, 1.f, 10))
        return false;
    CreateTileBackgrounds();

    m_pBoosterWindow = CKvSprite::create(ImagePath("dash_booster_window.png").c_str());
    if (!m_pBoosterWindow)
        return false;
    KvSetNodePosAnchorScaleContentXX(m_pBoosterWindow, 680, 0, 0.f, 1.f, 1.f);
    addChild(m_pBoosterWindow, 25);

    char name[128];
    std::snprintf(name, sizeof(name), "buttons/btn_booster_%s_up.png", GetBoosterKeyWord(m_nEarnedType));
    m_pMeterPreview = CKvSprite::create(ImagePath(name).c_str());
    if (!m_pMeterPreview)
        return false;
    // Grows from the middle of the booster window's well (88 units at (680, 0), its well at
    // (44, 42)) to the size of the free-booster button, which then takes its place.
    KvSetNodePosAnchorScaleContentXX(m_pMeterPreview, 724, 44, 0.5f, 0.5f, 0.4f);
    m_pMeterPreview->setVisible(false);
    addChild(m_pMeterPreview, 27);

    // All the booster pictures share one spot in the window and only the current one is visible;
    // with g_nCurrentBooster at -1 none is. The tag kTagDashBooster + i lets a picture be found by
    // its type.
    for (int i = 0; i < kNumBoosterTypes; ++i)
    {
        std::snprintf(name, sizeof(name), "dash_booster_%s.png", GetBoosterKeyWord(i));
        eng::Node* picture = AddPicture(name, 716, 44, 0.5f, 0.5f, 1.f, 1.f, 50);
        if (!picture)
            return false;
        picture->setTag(kTagDashBooster + i);
        picture->setVisible(i == g_nCurrentBooster);
    }

    // The bar pictures are one unit wide; the background stretches to the bar's 346 units.
    if (!AddPicture("dash_pointbar_back.png", 314, 30, 0.f, 1.f, 346.f, 1.f, 525))
        return false;
    // Anchored at its left end, so a larger x scale extends it to the right from 314 without
    // moving its start. It begins one unit wide, over the background at 525.
    m_pPointBar = AddPicture("dash_pointbar_color.png", 314, 30, 0.f, 1.f, 1.f, 1.f, 550);
    if (!m_pPointBar)
        return false;
    // Drawn over both bar layers, and under the star marks at 601 and the counters at 620.
    if (!AddPicture("dash_nobars.png", 104, 4, 0.f, 1.f, 1.f, 1.f, 600))
        return false;

    CKvSpriteAnimation* sparkle = CKvSpriteAnimation::create("fx_particles.plist", true, false);
    if (!sparkle)
        return false;
    sparkle->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    sparkle->setPosition(eng::Vec2(static_cast<float>(KvRound(746.f * sx)),
                                   static_cast<float>(VeRev::g_nHeight - KvRound(22.f * sx))));
    sparkle->setScale(2.f * csx);
    sparkle->setVisible(false);
    addChild(sparkle, 60);
    m_pMeterSparkle = sparkle;

    // The picture files are numbered from 1 while the arrays and the position table start at 0,
    // hence the i - 1.
    for (int i = 1; i <= 3; ++i)
    {
        const int x = g_nPercentPosX[row][i - 1];
        std::snprintf(name, sizeof(name), "dash_star_%d_dark.png", i);
        m_pStarDark[i - 1] = AddPicture(name, x, 32, 0.5f, 1.f, 1.f, 1.f, 601);
        std::snprintf(name, sizeof(name), "dash_star_%d_light.png", i);
        m_pStarLight[i - 1] = AddPicture(name, x, 32, 0.5f, 1.f, 1.f, 1.f, 601);
        if (!m_pStarDark[i - 1] || !m_pStarLight[i - 1])
            return false;
        // The dark and the light mark lie on the same point, so at most one of a pair should be
        // shown; both start hidden.
        m_pStarDark[i - 1]->setVisible(false);
        m_pStarLight[i - 1]->setVisible(false);
    }

    const std::string counterFont = FontPath("cooper_white_40_shadow_black_2.fnt");
    // Addresses of the members, so one loop can make the three labels and store each in its own
    // field.
    eng::BitmapLabel** labels[3] = {&m_pPuzzlesLabel, &m_pMovesLabel, &m_pScoreLabel};
    const int labelX[3] = {154, 254, g_nScorePosX[row]};
    for (int i = 0; i < 3; ++i)
    {
        eng::BitmapLabel* label = eng::BitmapLabel::create("", counterFont);
        if (!label)
            return false;
        label->setAlignment(eng::TextAlignment::Center);
        KvSetNodePosAnchorScaleCommon(label, labelX[i], 47, 0.5f, 0.5f, 1.f, 1.f);
        addChild(label, 620);
        *labels[i] = label;
    }
    // Read back after placement, so these hold the scale the helper really gave the label and not
    // the plain 1.f passed in. Reading them earlier would record the wrong resting size.
    m_fScoreLabelScale = m_pScoreLabel->getScaleX();
    m_fScoreLabelScaleY = m_pScoreLabel->getScaleY();

    m_pShuffleNotice = CKvSprite::create(ImagePath("window_no_moves.png").c_str());
    if (!m_pShuffleNotice)
        return false;
    m_pShuffleNotice->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    // Centred across the 768-unit width, while its height hangs from the board's own position, so
    // the notice moves with the board.
    m_pShuffleNotice->setPosition(
        eng::Vec2(static_cast<float>(KvRound(384.f * sx)),
                  static_cast<float>(g_nBoardY + g_nBoardYOffset - KvRound(380.f * sx))));
    m_pShuffleNotice->setScale(csx);
    m_pShuffleNotice->setVisible(false);
    addChild(m_pShuffleNotice, 999);

    eng::Node* box = CKvSprite::create(ImagePath("window_category_box.png").c_str());
    if (!box)
        return false;
    // The top left corner is the anchor, so g_nGoalDisplayY is the box's top edge.
    // LayOutGoalRows() and the phrase title measure down from the same value; moving the box by
    // any other means would part it from its letters.
    box->setAnchorPoint(eng::Vec2(0.f, 1.f));
    box->setPosition(eng::Vec2(static_cast<float>(KvRound(24.f * sx)), static_cast<float>(g_nGoalDisplayY)));
    box->setScale(csx);
    addChild(box, 525);

    return CreateHudMenu();
}

bool CSceneGame::CreateHudMenu()
{
    const float csx = VeRev::g_fContentScaleX;
    eng::Menu* menu = eng::Menu::create();
    if (!menu)
        return false;
    // With the menu at the origin, the buttons' positions are screen positions.
    menu->setPosition(eng::Vec2(0.f, 0.f));
    char earned[64];
    std::snprintf(earned, sizeof(earned), "btn_booster_%s", GetBoosterKeyWord(m_nEarnedType));
    // Menu and Cancel share the left corner, Activate and the free booster the right one. The
    // visibility set below has to keep two buttons of a corner from showing together.
    const SHudButton buttons[4] = {
        {kTagHudMenu, "btn_menu_dash", 0.f, 0},
        {kTagHudCancel, "btn_booster_cancel", 0.f, 0},
        {kTagHudActivate, "btn_booster_activate", 1.f, 768},
        {kTagHudFreeBooster, earned, 1.f, 768},
    };
    const bool placing = g_nCurrentBooster != -1;
    for (const SHudButton& b : buttons)
    {
        char up[160], down[160], disabled[160];
        std::snprintf(up, sizeof(up), "buttons/%s_up.png", b.szStem);
        std::snprintf(down, sizeof(down), "buttons/%s_down.png", b.szStem);
        std::snprintf(disabled, sizeof(disabled), "buttons/%s_disabled.png", b.szStem);
        // All four buttons call the same handler, which tells them apart by tag alone.
        CKvButton* button = CKvButton::createWithFile(
            ImagePath(up).c_str(), ImagePath(down).c_str(), ImagePath(disabled).c_str(), this,
            static_cast<eng::SEL_MenuHandler>(&CSceneGame::buttonMainMenuCallback));
        if (!button)
            return false;
        button->setTag(b.nTag);
        KvSetNodePosAnchor(button, b.nX, 0, b.fAnchorX, 1.f);
        button->setScale(csx);
        // The bounce returns to this scale, so it must match the one set on the line before or the
        // button would change size after bouncing.
        button->setBounceNormalScale(csx);
        if (b.nTag == kTagHudFreeBooster)
            button->setBounceScale(0.9f, 1.0f);
        // A booster already chosen on entry shows Cancel and Activate; otherwise only the menu
        // button shows. The free booster's button starts hidden in both cases.
        bool on = false;
        switch (b.nTag)
        {
        case kTagHudMenu:
            on = !placing;
            break;
        case kTagHudCancel:
        case kTagHudActivate:
            on = placing;
            break;
        default:
            on = false;
            break;
        }
        button->setVisible(on);
        button->setEnabled(on);
        button->setBouncing(true);
        menu->addChild(button);
    }
    addChild(menu, 600);
    // Stored only when all four buttons exist and the menu is on the scene; an earlier return
    // leaves the field as it was.
    m_pHudMenu = menu;
    return true;
}

void CSceneGame::buttonMainMenuCallback(eng::Ref* sender)
{
    eng::Node* node = dynamic_cast<eng::Node*>(sender);
    if (!node)
        return;
    switch (node->getTag())
    {
    case kTagHudMenu:
        // During a swap, a cascade or a booster the press is dropped without a sound. ShowMenu is
        // let through because the same button closes the rollout again.
        if (m_eState != eGameState::Idle && m_eState != eGameState::ShowMenu)
            break;
        PlaySound(kSoundButton1);
        if (m_eState == eGameState::ShowMenu)
        {
            HideSettingsPopup();
        }
        else if (m_pSettingsMenu)
        {
            ShowSettingsPopup(); // the menu rollout slides the layer aside
        }
        else
        {
            // Without the rollout the button offers the way out, as the back key does.
            m_bQuitFromGame = true;
            m_eState = eGameState::CheckForExitEnter;
        }
        break;
    case kTagHudCancel:
        // Cancel and Activate count only while a booster is chosen. They change the state and
        // leave g_nCurrentBooster as it is for the states that follow.
        if (g_nCurrentBooster != -1)
        {
            PlaySound(kSoundButton1);
            m_eState = eGameState::PlaceBoosterExit;
        }
        break;
    case kTagHudActivate:
        if (g_nCurrentBooster != -1)
        {
            PlaySound(kSoundButton1);
            m_eState = eGameState::ActivateBoosterEnter;
        }
        break;
    case kTagHudFreeBooster:
        // The board must be at rest with no booster chosen. The press itself fills
        // g_nCurrentBooster, so a second press fails this test and cannot start another placement.
        if (m_eState == eGameState::Idle && g_nCurrentBooster == -1)
        {
            PlaySound(kSoundButton1);
            m_bFreeBooster = true;
            g_nCurrentBooster = m_nEarnedType;
            EnableUI();
            m_eState = eGameState::PlaceBoosterEnter;
        }
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------------ board frame

bool CSceneGame::CreateTileBackgrounds()
{
    for (int y = 0; y < kBoardRows; ++y)
        for (int x = 0; x < kBoardColumns; ++x)
        {
            if (IsTileEmpty(x, y))
                continue;
            // The piece depends on which neighbours are open, so the whole level layout has to be
            // loaded before this runs.
            const int piece = GetBoardPiece(x, y);
            char name[128];
            std::snprintf(name, sizeof(name), "board/%s", kBoardPieces[piece]);
            CKvSprite* sprite = CKvSprite::create(ImagePath(name).c_str());
            if (!sprite)
                break;               // the rest of this row stays bare
            FitToCell(sprite, x, y); // the see-through pieces must neither gap nor overlap
            sprite->setOpacity(192);
            // One step over the foreground picture at z 10, which would otherwise cover the board.
            addChild(sprite, 11);
        }
    return true;
}

int CSceneGame::GetBoardPiece(int column, int row) const
{
    // Asks about cells beyond the board too, such as column -1. The outer rim gets its edges and
    // corners only because IsTileEmpty() must count those as empty. On a full board cell (0, 0)
    // has neighbours right and below only, which gives piece 1.
    const bool l = !IsTileEmpty(column - 1, row), r = !IsTileEmpty(column + 1, row);
    const bool u = !IsTileEmpty(column, row - 1), d = !IsTileEmpty(column, row + 1);
    if (!l && !u && r && d)
        return 1;
    if (!r && !u && l && d)
        return 2;
    if (!l && !d && u && r)
        return 3;
    if (!r && !d && l && u)
        return 4;
    if (l && u && r && !d)
        return 5;
    if (!l && u && r && d)
        return 6;
    if (l && u && d && !r)
        return 7;
    if (l && r && d && !u)
        return 8;
    // With all four sides open only a missing diagonal cell can matter. The first one found wins:
    // if top left and bottom right are both missing, the result is 9, not 12.
    if (l && r && u && d)
    {
        if (IsTileEmpty(column - 1, row - 1))
            return 9;
        if (IsTileEmpty(column + 1, row - 1))
            return 10;
        if (IsTileEmpty(column - 1, row + 1))
            return 11;
        if (IsTileEmpty(column + 1, row + 1))
            return 12;
    }
    // Fully surrounded cells end here, and so do shapes without a piece of their own, such as a
    // cell with a single neighbour or one in a strip one cell wide.
    return 0;
}

// ------------------------------------------------------------------------ clouds

void CSceneGame::InitClouds()
{
    // UpdateClouds() skips a cloud whose pointer or action is null, so after this it can run even
    // if CreateClouds() stopped halfway.
    for (int i = 0; i < 3; ++i)
    {
        m_pClouds[i] = nullptr;
        m_pCloudActions[i].reset();
    }
}

bool CSceneGame::CreateClouds()
{
    for (int i = 0; i < 3; ++i)
    {
        const SCloud& c = kClouds[i];
        CKvSprite* cloud = CKvSprite::create(ImagePath("menu_background_cloud.png").c_str());
        if (!cloud)
            return false;
        KvSetNodePosAnchorScaleContent(cloud, c.nStartX, c.nY, 0.5f, 0.5f, c.fScaleX, c.fScaleY);
        addChild(cloud, c.nZ);
        m_pClouds[i] = cloud;
        eng::Action* move = eng::MoveTo::create(c.fFirstSeconds, DesignToScreen(c.nEndX, c.nY));
        if (!move)
            return false;
        move->setIdleAnimation(true); // the sky drifts on its own: it may slow while nobody plays
        // The reference is kept so that UpdateClouds() can still ask the action whether it is done
        // after the cloud has finished with it.
        m_pCloudActions[i].reset(move);
        cloud->runAction(move);
    }
    return true;
}

void CSceneGame::UpdateClouds()
{
    for (int i = 0; i < 3; ++i)
    {
        if (!m_pClouds[i] || !m_pCloudActions[i] || !m_pCloudActions[i]->isDone())
            continue;
        const SCloud& c = kClouds[i];
        // Lives until the end of this pass of the loop, so it covers the jump and the start of the
        // next crossing alike.
        eng::IdleChanges idle; // the jump back to the left is part of the idle drift
        m_pClouds[i]->stopAllActions();
        // Cleared before the new action is made: if that fails, the test above skips this cloud
        // from then on and it rests at its restart point.
        m_pCloudActions[i].reset();
        m_pClouds[i]->setPosition(DesignToScreen(c.nRestartX, c.nY));
        eng::Action* move = eng::MoveTo::create(c.fSeconds, DesignToScreen(c.nEndX, c.nY));
        if (!move)
            continue;
        move->setIdleAnimation(true);
        m_pCloudActions[i].reset(move);
        m_pClouds[i]->runAction(move);
    }
}

void CSceneGame::DestroyClouds()
{
    for (int i = 0; i < 3; ++i)
    {
        // The action reference is let go first, then the cloud it was moving.
        m_pCloudActions[i].reset();
        RemoveNode(m_pClouds[i]);
    }
}
