// The framework showcase scene, built only from the framework's own classes.

#include "DemoScene.h"

#include "Globals.h"
#include "KvButton.h"
#include "KvFireworks.h"
#include "KvScreen.h"
#include "KvSound.h"
#include "KvSpriteSheet.h"
#include "VeRev.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"

#include <cstdio>
#include <string>

namespace host
{

namespace
{

using namespace VeRev;

// Builds one scene with a single layer that plays the same sheet in ten modes side by side,
// together with music, a button and fireworks. init() creates the children once and starts the
// per-frame update() and a check every three seconds that restarts stopped sheets, while onEnter()
// and onExit() start and stop the music. The arrays for sheets, frame labels and shown frames
// share one index, which is also the row in kModes. Sheets, labels, fireworks and sounds may be
// null, so those pointers are tested before use.
const char* kTitleFont = "futura_condensed_bold_white_48_shadow_black_4.fnt";
const char* kCaptionFont = "futura_condensed_bold_white_24_shadow_black_2.fnt";
const char* kSheet = "fx_unlock.plist";
const int kButtonTag = 1;

struct SModeInfo
{
    eKvSpriteAnimPlay mode;
    const char* caption;
    int loops;
    bool fromMiddle; // modes 6 to 10 start from the frame shown
};

// Row i drives grid cell i, so the order here is the order on screen, five to a line. The loops
// and the member arrays use a literal 10 too, so another row means changing them as well.
const SModeInfo kModes[10] = {
    {kKvSpriteAnimPlayOnce, "1 once", 0, false},
    {kKvSpriteAnimPlayLoop, "2 loop x3", 3, false},
    {kKvSpriteAnimPlayPingPong, "3 ping-pong", 0, false},
    {kKvSpriteAnimPlayReverse, "4 reverse", 0, false},
    {kKvSpriteAnimPlayReverseLoop, "5 rev. loop", 0, false},
    {kKvSpriteAnimPlayOnceFromCurrent, "6 once (mid)", 0, true},
    {kKvSpriteAnimPlayLoopFromCurrent, "7 loop (mid)", 2, true},
    {kKvSpriteAnimPlayPingPongFromCurrent, "8 ping (mid)", 0, true},
    {kKvSpriteAnimPlayReverseFromCurrent, "9 rev. (mid)", 0, true},
    {kKvSpriteAnimPlayReverseLoopFromCurrent, "10 rev. loop", 0, true},
};

// dir must not be null, since a std::string cannot be built from a null pointer. An empty dir
// gives "/name", a path from the root.
std::string assetPath(const char* dir, const char* name)
{
    return std::string(dir) + "/" + name;
}

// Returns the base node, enough for text that stays as it is. Labels that change later are created
// directly, to keep the type that has setString().
eng::Node* makeLabel(const char* text, const char* font)
{
    return eng::BitmapLabel::create(text, assetPath(g_szAppFontDir, font));
}

class CDemoLayer : public eng::Layer
{
public:
    static CDemoLayer* create()
    {
        auto* layer = new CDemoLayer();
        return eng::autoreleaseIfInit(layer, layer->init());
    }

    bool init() override
    {
        if (!eng::Layer::init())
            return false;
        buildBackground();
        buildTitle();
        buildSheets();
        buildButton();
        // The path strings are temporaries, so the pointers passed here are valid only until this
        // statement ends.
        m_pFireworks =
            CKvFireworks::createWithFile(4, assetPath(g_szAppSheetResDir, "rocket.plist").c_str(),
                                         assetPath(g_szAppSheetResDir, "fireworks.plist").c_str(), 3);
        if (m_pFireworks)
        {
            m_pFireworks->setFireworksScale(0.7f * g_fContentScaleX);
            // Children are stacked by this second argument: sky 0, shade 1, sheets 10, captions
            // 20, titles and click count 30, fireworks 40, button menu 50.
            addChild(m_pFireworks, 40);
        }
        setKeypadEnabled(true);
        scheduleUpdate();
        // A sheet that stops just after a check rests for almost three seconds, one that stops
        // just before it hardly at all. The callback captures this, so it must not outlive the
        // layer.
        schedule(
            "restart_sheets", [this](float) { restartStoppedSheets(); }, 3.0f);
        return true;
    }

    void onEnter() override
    {
        eng::Layer::onEnter();
        if (m_pFireworks)
            m_pFireworks->startFireworks();
        if (CKvSound* music = g_pSoundList[0])
            music->Play(true);
    }

    void onExit() override
    {
        if (CKvSound* music = g_pSoundList[0])
            music->Stop();
        eng::Layer::onExit();
    }

    void keyBackClicked() override { eng::Director::getInstance()->end(); }

    // Shows each sheet's frame as it plays.
    void update(float) override
    {
        for (int i = 0; i < 10; ++i)
        {
            // The text is rebuilt only when the frame has changed. Shown frames start at 0, so a
            // sheet that reports 0 leaves its label at the blank it was created with.
            if (!m_pSheets[i] || !m_pFrameLabels[i] || m_pSheets[i]->getCurrentFrame() == m_nShownFrame[i])
                continue;
            m_nShownFrame[i] = m_pSheets[i]->getCurrentFrame();
            char text[32];
            std::snprintf(text, sizeof(text), "frame %d/%d", m_nShownFrame[i], m_pSheets[i]->getFrameCount());
            m_pFrameLabels[i]->setString(text);
        }
    }

private:
    void buildBackground()
    {
        eng::Node* sky = CKvSprite::create(assetPath(g_szAppImageResDir, "game_background_back.png").c_str());
        if (sky)
            KvSetNodePosAnchorScaleContent(sky, 0, 0, 0.0f, 1.0f, 1.0f, 1.0f);
        else
            sky = CKvSprite::create(0, 0, 768, 1024, 40, 70, 140, 255, true);
        if (sky)
            addChild(sky, 0);
        // A shade behind the animations so every sheet reads on any background.
        if (CKvSprite* shade = CKvSprite::create(24, 150, 720, 500, 0, 0, 0, 110, true))
            addChild(shade, 1);
    }

    void buildTitle()
    {
        if (eng::Node* title = makeLabel("Tilequill", kTitleFont))
        {
            KvSetNodePosAnchorScaleContentXX(title, 384, 60, 0.5f, 0.5f, 1.2f);
            addChild(title, 30);
        }
        if (eng::Node* sub = makeLabel("Framework showcase: ten play modes", kCaptionFont))
        {
            KvSetNodePosAnchorScaleContentXX(sub, 384, 118, 0.5f, 0.5f, 1.0f);
            addChild(sub, 30);
        }
    }

    void buildSheets()
    {
        for (int i = 0; i < 10; ++i)
        {
            int x = 96 + (i % 5) * 144;
            int y = 270 + (i / 5) * 230;
            CKvSpriteAnimation* sheet = CKvSpriteAnimation::create(kSheet, true);
            if (sheet)
            {
                KvSetNodePosAnchorScaleContentXX(sheet, x, y, 0.5f, 0.5f, 1.0f);
                addChild(sheet, 10);
            }
            else if (CKvSprite* panel = CKvSprite::create(x - 48, y - 48, 96, 96, 90, 90, 110, 255, true))
            {
                // Starting at x - 48 with a width of 96 centres the panel on its cell: for cell 0
                // it spans 48 to 144 around 96.
                addChild(panel, 10); // the sheet's pictures are missing: keep the grid readable
            }
            // Gives null for a missing sheet and for an object of another type. startSheet() reads
            // this entry, so it has to be set before the call below.
            m_pSheets[i] = dynamic_cast<CKvSpriteSheet*>(sheet);
            startSheet(i);
            m_pFrameLabels[i] = eng::BitmapLabel::create(" ", assetPath(g_szAppFontDir, kCaptionFont));
            if (m_pFrameLabels[i])
            {
                KvSetNodePosAnchorScaleContentXX(m_pFrameLabels[i], x, y + 122, 0.5f, 0.5f, 0.8f);
                addChild(m_pFrameLabels[i], 20);
            }
            if (eng::Node* caption = makeLabel(kModes[i].caption, kCaptionFont))
            {
                KvSetNodePosAnchorScaleContentXX(caption, x, y + 92, 0.5f, 0.5f, 0.9f);
                addChild(caption, 20);
            }
        }
    }

    void startSheet(int i)
    {
        CKvSpriteSheet* sheet = m_pSheets[i];
        if (!sheet)
            return;
        // The frame must be set before play(), because these modes begin at the frame shown. The
        // middle is rounded up: 9 frames give 5, 8 give 4, and a single frame gives 1 rather than
        // 0.
        if (kModes[i].fromMiddle)
            sheet->setFrame((sheet->getFrameCount() + 1) / 2);
        sheet->play(kModes[i].mode, 15, kModes[i].loops);
    }

    // Goes through startSheet() so that modes 6 to 10 return to the middle first; otherwise they
    // would begin at the frame they stopped on. Sheets still playing are left alone.
    void restartStoppedSheets()
    {
        for (int i = 0; i < 10; ++i)
            if (m_pSheets[i] && !m_pSheets[i]->isPlaying())
                startSheet(i);
    }

    void buildButton()
    {
        std::string up = assetPath(g_szAppImageResDir, "buttons/btn_go_up.png");
        std::string down = assetPath(g_szAppImageResDir, "buttons/btn_go_down.png");
        // Held as the common base type, so the tag and the menu are set up the same way for the
        // picture button and the panel button.
        eng::MenuItem* item = nullptr;
        CKvButton* button =
            CKvButton::createWithFile(up.c_str(), down.c_str(), this, menu_selector(CDemoLayer::onButton));
        if (button)
        {
            KvSetNodePosAnchorScaleContentXX(button, 384, 820, 0.5f, 0.5f, 1.0f);
            button->setBounceNormalScale(g_fContentScaleX);
            button->setBounceScale(0.9f, 1.05f);
            button->setBouncing(true);
            item = button;
        }
        else
        {
            // Without the pictures: a plain panel that still presses.
            CKvSprite* normal = CKvSprite::create(0, 0, 200, 90, 60, 160, 60, 255, true);
            CKvSprite* pressed = CKvSprite::create(0, 0, 200, 90, 30, 100, 30, 255, true);
            if (normal && pressed)
            {
                item = eng::MenuItemSprite::create(normal, pressed, nullptr, this,
                                                   menu_selector(CDemoLayer::onButton));
                KvSetNodePosAnchor(item, 384, 820, 0.5f, 0.5f);
            }
        }
        // With neither kind of button there is nothing to press, so the menu and the click count
        // are left out and their pointers stay null.
        if (!item)
            return;
        item->setTag(kButtonTag);
        m_pMenu = eng::Menu::createWithItem(item);
        // With the menu at the origin, the item's position counts directly as a position in the
        // layer.
        m_pMenu->setPosition(eng::Vec2(0, 0));
        addChild(m_pMenu, 50);

        m_pClicks =
            eng::BitmapLabel::create("Press GO for fireworks", assetPath(g_szAppFontDir, kCaptionFont));
        if (m_pClicks)
        {
            KvSetNodePosAnchorScaleContentXX(m_pClicks, 384, 930, 0.5f, 0.5f, 1.0f);
            addChild(m_pClicks, 30);
        }
    }

    void onButton(eng::Ref* sender)
    {
        // The cast is unchecked, so this handler may only be connected to senders that are nodes.
        auto* node = static_cast<eng::Node*>(sender);
        if (node->getTag() != kButtonTag)
            return;
        if (CKvSound* click = g_pSoundList[2])
            click->Play(false);
        // Counts presses, even when the fireworks could not be loaded.
        ++m_nClicks;
        if (m_pFireworks)
            m_pFireworks->startFireworks();
        if (m_pClicks)
        {
            char text[64];
            std::snprintf(text, sizeof(text), "Fireworks launched %d time%s", m_nClicks,
                          m_nClicks == 1 ? "" : "s");
            m_pClicks->setString(text);
        }
    }

    CKvSpriteSheet* m_pSheets[10] = {};
    eng::BitmapLabel* m_pFrameLabels[10] = {};
    int m_nShownFrame[10] = {};
    CKvFireworks* m_pFireworks = nullptr;
    eng::Menu* m_pMenu = nullptr;
    eng::BitmapLabel* m_pClicks = nullptr;
    int m_nClicks = 0;
};

} // namespace

// Returns null only when the scene itself cannot be made; if the layer fails, the caller gets an
// empty scene.
eng::Scene* CreateDemoScene()
{
    eng::Scene* scene = eng::Scene::create();
    if (scene)
        if (CDemoLayer* layer = CDemoLayer::create())
            scene->addChild(layer);
    return scene;
}

} // namespace host
