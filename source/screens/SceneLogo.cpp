// The logo screen: building it, starting the server data and the ad service, preloading the
// effect sheets and particle files with the loading bar, the two-second hold and the way on to the main menu.
#include "screens/SceneLogo.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Globals.h"
#include "PreloadedAssets.h"
#include "KvAds.h"
#include "KvBuildSettings.h"
#include "KvLog.h"
#include "KvScreen.h"
#include "KvSprite.h"
#include "KvUtils.h"
#include "Rules.h"
#include "VeRev.h"
#include "AssetPaths.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/PropertyList.h"
#include "engine/Ref.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "screens/SceneTable.h"
#include "server/DataServer.h"

namespace
{

const float kAdsDelay = 0.5f;
const float kLogoSeconds = 2.f;
const int kAdProviders = 6;
const char* const kFont = "futura_condensed_bold_white_32_shadow_black_2.fnt";

// A picture of the logo screen placed at a design point; null (reported) when missing.
eng::Node* AddPicture(eng::Node* parent, const char* name, int x, int y, float anchorX, float anchorY, int z)
{
    CKvSprite* sprite = CKvSprite::create(ImagePath(name).c_str());
    if (!sprite)
    {
        KvReport("the logo screen cannot be shown: %s is missing", name);
        return nullptr;
    }
    KvSetNodePosAnchorScaleContent(sprite, x, y, anchorX, anchorY, 1.f, 1.f);
    parent->addChild(sprite, z);
    return sprite;
}

} // namespace

eng::Scene* CSceneLogo::scene()
{
    eng::Scene* scene = eng::Scene::create();
    CSceneLogo* layer = scene ? create() : nullptr;
    if (!layer)
        return nullptr;
    scene->addChild(layer);
    return scene;
}

CSceneLogo* CSceneLogo::create()
{
    CSceneLogo* layer = new CSceneLogo();
    return eng::autoreleaseIfInit(layer, layer->init());
}

bool CSceneLogo::init()
{
    if (!eng::Layer::init())
        return false;
    eng::Node* background = AddPicture(this, "background.png", 0, 0, 0.f, 1.f, 0);
    eng::Node* logo = AddPicture(this, "korvane_logo.png", 384, 512, 0.5f, 0.5f, 10);
    if (!background || !logo)
        return false;
    logo->setScale(VeRev::g_fContentScaleX);

    const std::string font = FontPath(kFont);
    m_pStatusLabel = eng::BitmapLabel::create("Please wait...", font);
    eng::BitmapLabel* version = eng::BitmapLabel::create(GetVersionText(), font);
    if (!m_pStatusLabel || !version)
    {
        KvReport("the logo screen cannot be shown: the font %s is missing", kFont);
        return false;
    }
    m_pStatusLabel->setAlignment(eng::TextAlignment::Center);
    KvSetNodePosAnchorScaleCommon(m_pStatusLabel, 384, 16, 0.5f, 1.f, 1.f, 1.f);
    addChild(m_pStatusLabel, 2);
    version->setAlignment(eng::TextAlignment::Center);
    KvSetNodePosAnchorScaleCommon(version, 384, 1024, 0.5f, 0.f, 1.f, 1.f);
    addChild(version, 1000);

    m_pBarBackground = AddPicture(this, "load_bar_bkgd.png", 56, 844, 0.f, 1.f, 4);
    m_pLeftCap = AddPicture(this, "load_left.png", 77, 860, 0.f, 1.f, 5);
    m_pBar = AddPicture(this, "load_bar.png", 101, 860, 0.f, 1.f, 5);
    m_pRightCap = AddPicture(this, "load_right.png", 662, 860, 0.f, 1.f, 5);
    if (!m_pBarBackground || !m_pLeftCap || !m_pBar || !m_pRightCap)
        return false;
    for (eng::Node* node : {m_pBarBackground, m_pLeftCap, m_pBar, m_pRightCap})
        node->setVisible(false);
    return true;
}

void CSceneLogo::onEnter()
{
    eng::Layer::onEnter();
    m_eState = eLogoState::InitAdsEnter;
    scheduleUpdate();
}

void CSceneLogo::onExit()
{
    unscheduleUpdate();
    KvPurgeData(6);
    eng::Layer::onExit();
}

void CSceneLogo::update(float dt)
{
    switch (m_eState)
    {
    case eLogoState::None:
        break; // not entered yet
    case eLogoState::InitAdsEnter:
        OnStateInitAdsEnter(dt);
        break;
    case eLogoState::InitAds:
        OnStateInitAds(dt);
        break;
    case eLogoState::LoadAssetsEnter:
        OnStateLoadAssetsEnter(dt);
        break;
    case eLogoState::LoadAssets:
        OnStateLoadAssets(dt);
        break;
    case eLogoState::IdleEnter:
        OnStateIdleEnter(dt);
        break;
    case eLogoState::Idle:
        OnStateIdle(dt);
        break;
    case eLogoState::ExitSceneEnter:
        OnStateExitSceneEnter(dt);
        break;
    case eLogoState::ExitScene:
        OnStateExitScene(dt);
        break;
    }
}

int CSceneLogo::CountPreloadEntries()
{
    int count = 0;
    while (count < kMaxPreloadAssets && g_pPreloadAssetFiles[count].szFile)
        ++count;
    return count;
}

// ------------------------------------------------------------------ states

void CSceneLogo::OnStateInitAdsEnter(float)
{
    StartServerData();
    m_pStatusLabel->setString("Initializing...");
    m_fTimer = 0.f;
    m_eState = eLogoState::InitAds;
}

void CSceneLogo::OnStateInitAds(float dt)
{
    m_fTimer += dt;
    if (m_fTimer <= kAdsDelay)
        return;
    CKvAds::Init(kAdProviders);
    CKvAds::AppLovinIncentivizedVideoCache();
    m_eState = eLogoState::LoadAssetsEnter;
}

void CSceneLogo::OnStateLoadAssetsEnter(float)
{
    m_pStatusLabel->setString("Preparing Game...");
    m_fTimer = 0.f;
    m_nAssetCount = CountPreloadEntries();
    m_nAssetIndex = 0;
    m_nAssetsAbsent = 0;
    m_dwLoadStartTime = KvGetTimeInSeconds();
    if (m_nAssetCount > 0)
    {
        m_pBarBackground->setVisible(true);
        m_eState = eLogoState::LoadAssets;
    }
    else
    {
        m_eState = eLogoState::IdleEnter;
    }
}

void CSceneLogo::OnStateLoadAssets(float dt)
{
    m_fTimer += dt;
    const SAssetFile& entry = g_pPreloadAssetFiles[m_nAssetIndex];
    const char* dir = GetAssetPath(entry.nKind);
    std::string path = std::string(dir ? dir : "") + "/" + entry.szFile;
    eng::Texture2D* texture = nullptr;
    bool wanted = true;
    // A file the content does not hold (yet: a page loads the game screen's content after the
    // menu) is not a fault here: the game screen loads it when it first needs it, and says so
    // if it cannot. Only what exists is preloaded, and what failed to load is reported.
    if (!eng::FileUtils::getInstance()->isFileExist(path))
    {
        ++m_nAssetsAbsent;
        wanted = false;
    }
    else if (std::strstr(entry.szFile, ".plist"))
    {
        // A sprite sheet brings frames; a particle file has none, only its picture (asked
        // for frames, it would be reported as a broken sheet).
        std::shared_ptr<const eng::PlistValue> plist = eng::PlistValue::loadShared(path);
        if (plist && (*plist)["frames"].isDict())
            eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path);
        path.replace(path.rfind(".plist"), 6, ".png");
        texture = eng::TextureCache::getInstance()->addImage(path);
    }
    else if (std::strstr(entry.szFile, ".ogg"))
    {
        wanted = false;
    }
    else
    {
        texture = eng::TextureCache::getInstance()->addImage(path);
    }
    if (texture)
        KeepPreloadedTexture(texture);
    else if (wanted)
        KvReport("preloading %s failed; the game screen loads it when it needs it", path.c_str());

    ++m_nAssetIndex;
    const float fraction = static_cast<float>(m_nAssetIndex) / static_cast<float>(m_nAssetCount);
    m_pBar->setScaleX(fraction * VeRev::g_fContentScaleX);
    if (fraction > 0.01f)
    {
        m_pLeftCap->setVisible(true);
        m_pBar->setVisible(true);
    }
    if (fraction >= 1.f)
        m_pRightCap->setVisible(true);
    if (m_nAssetIndex >= m_nAssetCount)
    {
        if (m_nAssetsAbsent > 0)
            DebugLogInfo("%d of the %d files preloaded for the game screen are not in the content yet; "
                         "the game screen loads them when it needs them\n",
                         m_nAssetsAbsent, m_nAssetCount);
        m_eState = eLogoState::IdleEnter;
    }
}

void CSceneLogo::OnStateIdleEnter(float)
{
    m_eState = eLogoState::Idle; // the timer goes on from the start of loading
}

void CSceneLogo::OnStateIdle(float dt)
{
    m_fTimer += dt;
    if (m_fTimer >= kLogoSeconds)
        m_eState = eLogoState::ExitSceneEnter;
}

void CSceneLogo::OnStateExitSceneEnter(float)
{
    m_eState = eLogoState::ExitScene;
    if (!ShowScene(eScene::Menu))
    {
        // Without the menu there is nowhere to go: the logo stays, saying so, and the log says why.
        KvReport("the main menu cannot be opened");
        m_pStatusLabel->setString("The main menu cannot be opened.");
    }
}

void CSceneLogo::OnStateExitScene(float) {}
