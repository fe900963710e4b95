// The credits screen: the table of headings and lines, the scroll that carries it up the
// screen in a loop, and the way back to the main menu.
#include "screens/SceneCredits.h"

#include <cstdio>

#include "KvButton.h"
#include "KvLog.h"
#include "KvScreen.h"
#include "KvSprite.h"
#include "KvUtils.h"
#include "Sounds.h"
#include "VeRev.h"
#include "AssetPaths.h"
#include "screens/SceneTable.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"

namespace
{

// A heading opens each group; a group's last line leaves a wider gap. Each component the
// program links or ships names its licence on the line below it.
#define TQ_HEADING(text)                                                                                     \
    {                                                                                                        \
        384, 50, 48, text, 255, 255, 0, 0                                                                    \
    }
// The values fill SCreditInfo in field order: centre x, advance to the next entry, font size,
// text, then the colour. A plain line advances 40 units, so the next entry's centre lies 40 units
// lower.
#define TQ_LINE(text)                                                                                        \
    {                                                                                                        \
        384, 40, 40, text, 255, 255, 255, 0                                                                  \
    }
#define TQ_LAST(text)                                                                                        \
    {                                                                                                        \
        384, 80, 40, text, 255, 255, 255, 0                                                                  \
    }
// The advance of 36 is shorter than a plain line's 40, which keeps a component's name close to the
// licence under it.
#define TQ_PART(text)                                                                                        \
    {                                                                                                        \
        384, 36, 40, text, 255, 255, 255, 0                                                                  \
    }
// The 52 units after a licence set it apart from the next component. Size 32 is also part of the
// font's file name, so that font has to exist.
#define TQ_LICENCE(text)                                                                                     \
    {                                                                                                        \
        384, 52, 32, text, 170, 205, 255, 0                                                                  \
    }
// Closes a group of components with the same 80 unit gap as TQ_LAST.
#define TQ_LAST_LICENCE(text)                                                                                \
    {                                                                                                        \
        384, 80, 32, text, 170, 205, 255, 0                                                                  \
    }

// A pass starts with the list's top this far below the window's top (just under the bottom
// bar). It moves at one steady, readable speed: 20 seconds for a list of 1,110 units.
const int kScrollStartHeight = 944;
// 20 / 2054 is about 0.0097 seconds a unit, or roughly 103 units a second. The travel is the start
// offset plus the list's height, hence the sum.
const float kSecondsPerUnit = 20.f / (944.f + 1110.f);

} // namespace

// The 51 entries written here leave 13 of the 64 slots zeroed, and the null text of the first of
// those ends the list. With the starting 100 the advances add up to a height of 2704.
const SCreditInfo g_sCreditInfo[kMaxCreditEntries] = {
    TQ_HEADING("A GAME BY"),
    TQ_LAST("Korvane Software"),
    TQ_HEADING("GAME DESIGN"),
    TQ_LAST("The Tilequill team"),
    TQ_HEADING("PROGRAMMING"),
    TQ_LINE("The Tilequill team"),
    TQ_LAST("on an engine of our own"),
    TQ_HEADING("PICTURES AND ANIMATION"),
    TQ_LAST("Drawn by our own content tools"),
    TQ_HEADING("MUSIC AND SOUND"),
    TQ_LAST("Synthesised in-house"),
    TQ_HEADING("PUZZLES AND PHRASES"),
    TQ_LAST("The Tilequill team"),
    TQ_HEADING("SPECIAL THANKS"),
    TQ_LINE("Everyone who played"),
    TQ_LAST("the early builds"),
    TQ_HEADING("THIRD-PARTY SOFTWARE"),
    TQ_PART("SDL2"),
    TQ_LICENCE("zlib License"),
    TQ_PART("SDL2_image"),
    TQ_LICENCE("zlib License"),
    TQ_PART("SDL2_mixer"),
    TQ_LICENCE("zlib License"),
    TQ_PART("libcurl"),
    TQ_LICENCE("curl License"),
    TQ_PART("libplist"),
    TQ_LICENCE("GNU LGPL 2.1"),
    TQ_PART("RapidJSON"),
    TQ_LICENCE("MIT License"),
    TQ_PART("libpng"),
    TQ_LICENCE("libpng License"),
    TQ_PART("zlib"),
    TQ_LICENCE("zlib License"),
    TQ_PART("libX11"),
    TQ_LICENCE("MIT License"),
    TQ_PART("libdeflate"),
    TQ_LICENCE("MIT License"),
    TQ_PART("Ogg Vorbis (libogg, libvorbis)"),
    TQ_LICENCE("BSD 3-Clause License"),
    TQ_PART("GNU C Library"),
    TQ_LICENCE("GNU LGPL 2.1"),
    TQ_PART("GCC runtime libraries"),
    TQ_LAST_LICENCE("GPL 3 with the GCC Runtime Exception"),
    TQ_HEADING("FONTS"),
    TQ_PART("Open Sans"),
    TQ_LICENCE("Apache License 2.0"),
    TQ_PART("Lato"),
    TQ_LICENCE("SIL Open Font License 1.1"),
    TQ_PART("Comfortaa"),
    TQ_LAST_LICENCE("SIL Open Font License 1.1"),
    TQ_HEADING("THANK YOU FOR PLAYING!"),
};

#undef TQ_HEADING
#undef TQ_LINE
#undef TQ_LAST
#undef TQ_PART
#undef TQ_LICENCE
#undef TQ_LAST_LICENCE

// Passes table straight on to create. A layer that could not be built gives a null scene, so a
// caller needs only the one test.
eng::Scene* CSceneCredits::scene(const SCreditInfo* table)
{
    eng::Scene* scene = eng::Scene::create();
    CSceneCredits* layer = scene ? create(table) : nullptr;
    if (!layer)
        return nullptr;
    scene->addChild(layer);
    return scene;
}

CSceneCredits* CSceneCredits::create(const SCreditInfo* table)
{
    CSceneCredits* layer = new CSceneCredits();
    // initWithTable runs first, as an argument, so autoreleaseIfInit gets the layer together with
    // the result of building it.
    return eng::autoreleaseIfInit(layer, layer->initWithTable(table));
}

CSceneCredits::~CSceneCredits() = default;

// The z orders make the picture: background 0, dimmer 10, list 50, bars 100, title 105, button
// 200. The list has to stay below 100 so that its lines slide under the bars. A failure on the way
// returns false and leaves the rest unbuilt.
bool CSceneCredits::initWithTable(const SCreditInfo* table)
{
    if (!eng::Layer::init())
        return false;
    CKvSprite* background = CKvSprite::create(ImagePath("background.png").c_str());
    if (!background)
        return false;
    KvSetNodePosAnchorScaleContent(background, 0, 0, 0.f, 1.f, 1.f, 1.f);
    addChild(background, 0);
    // Only the darkening is optional here; the screen is still shown without it.
    if (CKvSprite* dimmer = CKvSprite::create(0, 0, 768, 1024, 0, 0, 0, 160, true))
        addChild(dimmer, 10);
    // The lower bar's 944 is the same height as kScrollStartHeight: a pass begins with the list's
    // top at that bar's upper edge. Change the two together.
    for (int y : {0, 944})
    {
        CKvSprite* dash = CKvSprite::create(ImagePath("menu_dash.png").c_str());
        if (!dash)
            return false;
        KvSetNodePosAnchorScaleContent(dash, 0, y, 0.f, 1.f, 1.f, 1.f);
        addChild(dash, 100);
    }
    eng::Menu* menu = eng::Menu::create();
    CKvButton* back = CKvButton::createWithFile(
        ImagePath("buttons/btn_back_up.png").c_str(), ImagePath("buttons/btn_back_down.png").c_str(), this,
        static_cast<eng::SEL_MenuHandler>(&CSceneCredits::homeCallback));
    if (!menu || !back)
        return false;
    KvSetNodePosAnchor(back, 384, 984, 0.5f, 0.5f);
    back->setScale(VeRev::g_fContentScaleX);
    back->setBounceNormalScale(VeRev::g_fContentScaleX);
    back->setTag(kTagCreditsBack);
    menu->setPosition(eng::Vec2(0.f, 0.f));
    menu->addChild(back);
    addChild(menu, 200);

    eng::BitmapLabel* title =
        eng::BitmapLabel::create("CREDITS", FontPath("cooper_white_48_shadow_black_2.fnt"));
    if (!title)
        return false;
    title->setAlignment(eng::TextAlignment::Center);
    KvSetNodePosAnchorScaleCommon(title, 384, 8, 0.5f, 1.f, 1.f, 1.f);
    addChild(title, 105);

    m_pContent = eng::Node::create();
    if (!m_pContent)
        return false;
    // Only a waiting place: the first update runs OnStateScrollEnter, which sets the real start.
    m_pContent->setPosition(eng::Vec2(0.f, -1024.f));
    addChild(m_pContent, 50);

    m_nNumEntries = 0;
    // The tests run in this order so that a null table is never read and the index stays below 64.
    // A table with fewer entries must end in one with null text.
    while (table && m_nNumEntries < kMaxCreditEntries && table[m_nNumEntries].szText)
        ++m_nNumEntries;
    // The running height is the centre of the next entry, measured down from the list's top. The
    // first heading lies at 100, the line after it at 150 (advance 50) and the next heading at 230
    // (advance 80).
    m_nHeight = 100;
    for (int i = 0; i < m_nNumEntries; ++i)
    {
        const SCreditInfo& e = table[i];
        if (e.nFontSize > 0)
        {
            char font[96];
            // The size picks the file: 48 gives cooper_white_48_shadow_black_2.fnt. A size without
            // such a font makes the whole screen fail, whereas a missing picture only ends the
            // list.
            std::snprintf(font, sizeof(font), "cooper_white_%d_shadow_black_2.fnt", e.nFontSize);
            eng::BitmapLabel* label = eng::BitmapLabel::create(e.szText, FontPath(font));
            if (!label)
                return false;
            label->setAlignment(eng::TextAlignment::Center);
            label->setColor(eng::Color3B{e.r, e.g, e.b});
            KvSetNodePosAnchorScaleCommon(label, e.x, m_nHeight, 0.5f, 0.5f, 1.f, 1.f);
            m_pContent->addChild(label);
        }
        else
        {
            CKvSprite* picture = CKvSprite::create(ImagePath(e.szText).c_str());
            if (!picture)
                break; // the list ends at a picture that cannot be loaded
            KvSetNodePosAnchorScaleContent(picture, e.x, m_nHeight, 0.5f, 0.5f, 1.f, 1.f);
            m_pContent->addChild(picture, 5);
        }
        // Added after placing, so the last entry's advance stays as room below it. In the game's
        // table the last heading lies at 2654 of 2704 and ends a pass 50 units above the window's
        // top.
        m_nHeight += e.advance;
    }
    setKeypadEnabled(true);
    return true;
}

void CSceneCredits::onEnter()
{
    eng::Layer::onEnter();
    // Entering starts a pass from the bottom; the list is put in place by the first update, not
    // here.
    m_eState = eCreditsState::ScrollEnter;
    scheduleUpdate();
}

void CSceneCredits::onExit()
{
    // Updates stop before the list goes, so no state runs on a removed node. The pointer is
    // cleared because OnStateScrollEnter tests it.
    unscheduleUpdate();
    if (m_pContent)
    {
        m_pContent->removeFromParentAndCleanup(true);
        m_pContent = nullptr;
    }
    eng::Layer::onExit();
}

// Works in design units, before any window scaling, so a pass lasts equally long in each window
// size. The game's table takes (944 + 2704) * 20 / 2054, about 35.5 seconds. The height must be
// final, so call it after initWithTable.
float CSceneCredits::GetScrollSeconds() const
{
    return kSecondsPerUnit * static_cast<float>(kScrollStartHeight + m_nHeight);
}

void CSceneCredits::update(float dt)
{
    m_fTime = dt;
    // One state runs per update; a state set by a handler is acted on in the next one.
    switch (m_eState)
    {
    case eCreditsState::ScrollEnter:
        OnStateScrollEnter();
        break;
    case eCreditsState::Scroll:
        OnStateScroll();
        break;
    case eCreditsState::ExitSceneEnter:
        OnStateExitSceneEnter();
        break;
    case eCreditsState::ExitScene:
        break; // the menu replaces this scene
    }
}

void CSceneCredits::OnStateScrollEnter()
{
    if (!m_pContent)
        return;
    const float sy = VeRev::g_fPosScaleY;
    // Positions count upwards, so the minus sign puts the list below the window's top. Its first
    // centre then lies 944 + 100 = 1044 units down, outside the 1024 unit screen.
    m_pContent->setPosition(eng::Vec2(0.f, -static_cast<float>(KvRound(kScrollStartHeight * sy))));
    // The end position lifts the list by its whole height, which carries the last entry past the
    // top edge. The reference kept here lets OnStateScroll ask the action whether it is done.
    m_pScrollAction.reset(eng::MoveTo::create(
        GetScrollSeconds(), eng::Vec2(0.f, static_cast<float>(KvRound(static_cast<float>(m_nHeight) * sy)))));
    m_pContent->runAction(m_pScrollAction.get());
    m_eState = eCreditsState::Scroll;
}

void CSceneCredits::OnStateScroll()
{
    if (!m_pScrollAction || !m_pScrollAction->isDone())
        return;
    m_pScrollAction.reset();
    m_eState = eCreditsState::ScrollEnter; // again from the bottom
}

void CSceneCredits::OnStateExitSceneEnter()
{
    // Set before the call, so that a failure can overwrite it below. Going back to Scroll lets a
    // pass under way go on and the back button work again.
    m_eState = eCreditsState::ExitScene;
    if (!ShowScene(eScene::Menu))
    {
        KvReport("the main menu could not be built; the credits stay");
        m_eState = eCreditsState::Scroll;
    }
}

void CSceneCredits::homeCallback(eng::Ref*)
{
    // Once leaving has begun, further taps and key presses are dropped, so the sound and the scene
    // change are not repeated.
    if (m_eState == eCreditsState::ExitSceneEnter || m_eState == eCreditsState::ExitScene)
        return;
    PlayCommonSound(kSoundButton01);
    // Only the state changes here; the menu is opened from the next update rather than inside the
    // button's own callback.
    m_eState = eCreditsState::ExitSceneEnter;
}

void CSceneCredits::keyBackClicked()
{
    // Shares the button's path, sound and repeat guard included. The sender is not read, so this
    // layer serves as one.
    homeCallback(this);
}
