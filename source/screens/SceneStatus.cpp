// The status base screen's states: the status check and its update prompts, the news popup
// and its link, the rate prompt and its link, idle, and the dispatch of derived states.
// The settings overlay is opened and polled through the screen table.
#include "screens/SceneStatus.h"

#include <algorithm>
#include <string>

#include "Globals.h"
#include "KvAnalytics.h"
#include "KvBuildSettings.h"
#include "KvButton.h"
#include "KvLog.h"
#include "KvScreen.h"
#include "KvSocial.h"
#include "KvSound.h"
#include "KvSprite.h"
#include "KvUtils.h"
#include "Rules.h"
#include "StoreLinks.h"
#include "VeRev.h"
#include "AssetPaths.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Texture.h"
#include "net/KvNet.h"
#include "screens/SceneTable.h"
#include "server/DataServer.h"
#include "server/NewsPicture.h"

namespace
{

const eng::Color3B kYellow = {255, 255, 0};
const int kSoundSwooshIn = 9;
const int kSoundSwooshOut = 10;
// The rate prompt waits a day after it was last shown; a news picture moves it to two hours.
const uint32_t kRatePromptInterval = 86399;
const uint32_t kRateDelayAfterNews = 79200;
// Idle looks at the rate prompt's clock once per this many seconds, not every frame, so the prompt
// can come up to five seconds after it is due.
const float kIdleRateCheckSeconds = 5.f;
const float kNewsLinkWait = 0.5f;
const float kRateLinkWait = 0.1f;
// Room the news popup keeps free around a picture (design units), and its close button's half size.
const float kNewsMaxWidth = 720.f;
// On the 768 by 1024 layout, a picture of the full 720 by 960 leaves 24 units free at each side
// and 32 above and below.
const float kNewsMaxHeight = 960.f;
const float kCloseButtonHalf = 42.f;

// A null sender or one that is not a node gives -1, which matches no popup tag, so
// multiButtonCallback ignores it.
int TagOf(eng::Ref* sender)
{
    eng::Node* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->getTag() : -1;
}

// Width and height of a picture as the popups measure it.
eng::Size PictureSize(eng::Node* node)
{
    // The node's own scale is not part of the result: a caller that shrinks the node must shrink
    // the measured size by the same factor, as CreateGenericPopup does. With a content scale
    // factor of 2, a content size of 300 by 200 measures 600 by 400.
    const float scale = eng::Director::getInstance()->getContentScaleFactor();
    const eng::Size size = node->getContentSize();
    return eng::Size(size.width * scale, size.height * scale);
}

} // namespace

// Only stores the three choices. The state stays None, in which update does nothing, until onEnter
// starts the status check.
CSceneStatus::CSceneStatus(eSettingsBack backTarget, bool showBackButton, bool cloudRestore)
    : m_eSettingsBack(backTarget), m_bShowSettingsBack(showBackButton), m_bCloudRestore(cloudRestore)
{
}

CSceneStatus::~CSceneStatus() = default;

bool CSceneStatus::init()
{
    if (!eng::Layer::init())
        return false;
    CKvSprite* indicator = CKvSprite::create(ImagePath("ui_activity_indicator.png").c_str());
    if (!indicator)
        return false;
    KvSetNodePosAnchorScaleContent(indicator, 384, 512, 0.5f, 0.5f, 1.f, 1.f);
    indicator->setScale(VeRev::g_fCommonScaleX);
    indicator->setVisible(false);
    // One above the dimmer's 7999, so the indicator turns in front of the darkened screen. It is
    // made once here and only shown and hidden later; a missing picture makes init fail.
    addChild(indicator, 8000);
    m_pActivityIndicator = indicator;
    return true;
}

// Starts every visit with the status check. The return state is not set here: a derived screen has
// to set it before the first update, because CheckStatusEnter may copy it into m_nState at once.
// Left at its default 0, it would leave the screen in None, where no handler runs.
void CSceneStatus::onEnter()
{
    eng::Layer::onEnter();
    scheduleUpdate();
    DisableAllButtons();
    SetState(eStatusState::CheckStatusEnter);
}

void CSceneStatus::onExit()
{
    unscheduleUpdate();
    KvPurgeData(6);
    eng::Layer::onExit();
}

void CSceneStatus::update(float dt)
{
    // One handler runs per update. A handler that changes the state only picks what the next
    // update calls, so an Enter handler and the state it leads to run in different frames.
    if (m_nState >= kFirstDerivedState)
    {
        UpdateDerivedState(m_nState, dt);
        return;
    }
    switch (static_cast<eStatusState>(m_nState))
    {
    case eStatusState::None:
        break; // not entered yet
    case eStatusState::CheckStatusEnter:
        OnStateCheckStatusEnter(dt);
        break;
    case eStatusState::CheckStatus:
        OnStateCheckStatus(dt);
        break;
    case eStatusState::ShowNewsEnter:
        OnStateShowNewsEnter(dt);
        break;
    case eStatusState::ShowNews:
        OnStateShowNews(dt);
        break;
    case eStatusState::ShowNewsLinkEnter:
        OnStateShowNewsLinkEnter(dt);
        break;
    case eStatusState::ShowNewsLink:
        OnStateShowNewsLink(dt);
        break;
    case eStatusState::UpdateEnter:
        OnStateUpdateEnter(dt);
        break;
    case eStatusState::Update:
        OnStateUpdate(dt);
        break;
    case eStatusState::SettingsEnter:
        OnStateSettingsEnter(dt);
        break;
    case eStatusState::Settings:
        OnStateSettings(dt);
        break;
    case eStatusState::ShowRatePopupEnter:
        OnStateShowRatePopupEnter(dt);
        break;
    case eStatusState::ShowRatePopup:
        OnStateShowRatePopup(dt);
        break;
    case eStatusState::ShowRateLinkEnter:
        OnStateShowRateLinkEnter(dt);
        break;
    case eStatusState::ShowRateLink:
        OnStateShowRateLink(dt);
        break;
    case eStatusState::IdleEnter:
        OnStateIdleEnter(dt);
        break;
    case eStatusState::Idle:
        OnStateIdle(dt);
        break;
    case eStatusState::Leaving:
        break; // the screen is being replaced
    }
}

void CSceneStatus::UpdateDerivedState(int32_t, float) {}

// ------------------------------------------------------------------ buttons

void CSceneStatus::multiButtonCallback(eng::Ref* sender)
{
    // A popup's buttons are the way out of the states that wait for it, since those states'
    // handlers are empty. Each case therefore has to set a state that moves on by itself or gives
    // the screen its buttons back.
    switch (TagOf(sender))
    {
    case kTagNewsGo:
        // Must come before ShowNewsLinkEnter runs: that handler gives up while m_bPopupShown is
        // set, and destroying the popup clears the flag.
        DestroyGenericPopup();
        SetState(eStatusState::ShowNewsLinkEnter);
        break;
    case kTagNewsClose:
        DestroyGenericPopup();
        SetState(eStatusState::IdleEnter);
        break;
    case kTagRateOkay:
        DestroyRatePopup();
        SetState(eStatusState::ShowRateLinkEnter);
        break;
    case kTagRateClose:
        DestroyRatePopup();
        SetState(eStatusState::IdleEnter);
        break;
    case kTagUpdateOkay:
        SetState(eStatusState::UpdateEnter); // the popup stays: a required update has no way past it
        break;
    case kTagUpdateClose:
        DestroyUpdatePopup();
        SetState(eStatusState::IdleEnter);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ status check

void CSceneStatus::OnStateCheckStatusEnter(float)
{
    const uint32_t now = KvGetTimeInSeconds();
    // A check 14399 seconds old is still fresh and skips this one; at 14400 seconds a new one is
    // made.
    if (now - g_dwCheckForUpdateTime < kStatusCheckInterval)
    {
        // The return state is already a plain number, often one of a derived screen's own from 24
        // on, so it is copied directly instead of going through SetState and an enum.
        m_nState = m_nReturnState;
        return;
    }
    // With no connection the check time stays as it was, so the next entry tries again instead of
    // waiting out the interval.
    if (!CheckReachability(nullptr))
    {
        m_nState = m_nReturnState;
        return;
    }
    // CheckStatus measures both its timeout and the indicator's angle from this zero.
    m_fTimer = 0.f;
    if (g_pDataServer)
        g_pDataServer->DownloadFile(CDataServer::StatusPath().c_str(), CDataServer::eFileType_Status,
                                    nullptr);
    // m_pDimmer holds one dimmer only. If an old one were still up, overwriting the pointer would
    // leave it on the screen with nothing able to remove it.
    RemoveDimmer();
    CKvSprite* dimmer = CKvSprite::create(0, 0, 768, 1024, 0, 0, 0, 224, true);
    if (dimmer)
    {
        addChild(dimmer, 7999);
        m_pDimmer = dimmer;
    }
    if (m_pActivityIndicator)
        m_pActivityIndicator->setVisible(true);
    SetState(eStatusState::CheckStatus);
}

void CSceneStatus::OnStateCheckStatus(float dt)
{
    m_fTimer += dt;
    // One full turn a second: after 0.25 seconds the angle is 90 degrees.
    if (m_pActivityIndicator)
        m_pActivityIndicator->setRotation(m_fTimer * 360.f);
    // Without a data server nothing was asked for, so there is nothing to wait for. ShowNewsEnter
    // then finds no news either and passes on to the return state.
    if (!g_pDataServer)
    {
        RemoveDimmer();
        SetState(eStatusState::ShowNewsEnter);
    }
    else if (g_pDataServer->m_bBusy)
    {
        // Giving up records no check time, so the next entry asks again. The download itself is
        // not stopped here.
        if (m_fTimer > kStatusCheckTimeout)
        {
            KvReport("the server's status did not come within %.0f seconds; going on without it",
                     static_cast<double>(kStatusCheckTimeout));
            RemoveDimmer();
            SetState(eStatusState::ShowNewsEnter);
        }
    }
    else if (!g_pDataServer->m_bOk)
    {
        // A failed download skips the news as well as the prompts, and leaves the check time alone
        // so that the next entry retries.
        RemoveDimmer();
        m_nState = m_nReturnState;
    }
    else
    {
        // The build limits start at -1 so that a limit left unset never prompts: no build number
        // of 0 or more lies below it. The same value also passes the later test that lets the
        // check time be recorded.
        int forcedMajor = 0, forcedMinor = 0, forcedRevision = 0, forcedBuild = -1;
        int optionalMajor = 0, optionalMinor = 0, optionalRevision = 0, optionalBuild = -1;
        g_pDataServer->GetMinForcedOSVersion(forcedMajor, forcedMinor, forcedRevision, forcedBuild);
        g_pDataServer->GetMinOptionalOSVersion(optionalMajor, optionalMinor, optionalRevision, optionalBuild);
        // The application's build number (never the build string, which names a commit).
        const int build = KvSettingApplicationBuild();
        RemoveDimmer();
        const int toForced = KvCompareVersions(g_nOSMajor, g_nOSMinor, g_nOSRevision, forcedMajor,
                                               forcedMinor, forcedRevision);
        const int toOptional = KvCompareVersions(g_nOSMajor, g_nOSMinor, g_nOSRevision, optionalMajor,
                                                 optionalMinor, optionalRevision);
        // Without a prompt (or when one cannot be shown) the news come next.
        SetState(eStatusState::ShowNewsEnter);
        // A prompt needs both a system version that reaches the stated minimum and a build below
        // the limit. With limits of 42 required and 45 optional, build 40 gets the required
        // prompt, build 43 the optional one and build 45 none. A build under the required limit
        // whose system is too old for it is still tested against the optional one.
        if (toForced >= 0 && build < forcedBuild)
            CreateUpdatePopup(true);
        else if (toOptional >= 0 && build < optionalBuild)
            CreateUpdatePopup(false);
        // A required update records no check time, so it comes back on every entry; with no
        // store page to update from it is told at each check, like an optional one.
        if (build >= forcedBuild || StorePageURL().empty())
        {
            g_dwCheckForUpdateTime = KvGetTimeInSeconds();
            // The game is saved only when the server's data build differs from the recorded one,
            // so a check that brings nothing new causes no save.
            if (g_pDataServer->m_nDataBuild != g_nDataBuildNum)
            {
                g_nDataBuildNum = g_pDataServer->m_nDataBuild;
                if (!SaveGame())
                    KvReport(
                        "the new data build %d could not be saved; it is recorded again at the next save",
                        g_nDataBuildNum);
            }
        }
        // Replaces the news state set above when a prompt is up. It goes to Idle and not IdleEnter
        // on purpose: IdleEnter would enable the screen's own buttons underneath the prompt, while
        // Idle leaves them disabled as onEnter set them and asks for no rating while m_bPopupShown
        // is set.
        if (m_bPopupShown)
        {
            m_fTimer = 0.f;
            SetState(eStatusState::Idle);
        }
    }
    // Stands after all the branches, so whichever one ended the wait also hides the indicator.
    if (!IsState(eStatusState::CheckStatus) && m_pActivityIndicator)
        m_pActivityIndicator->setVisible(false);
}

// -------------------------------------------------------------------- news

void CSceneStatus::OnStateShowNewsEnter(float)
{
    // Starting empty lets the test of path[0] below catch a path that was never filled in.
    char path[CDataServer::kTextSize] = "";
    char link[CDataServer::kTextSize] = "";
    int number = 0;
    bool linked = false;
    bool ready = false;
    if (g_pDataServer)
    {
        ready = g_pDataServer->HasNews(path, number);
        // A picture without a link is preferred; the linked one is asked for only when there is
        // none. The variable linked then decides whether the popup gets its go button.
        if (!ready)
            ready = linked = g_pDataServer->HasNewsLink(path, link, number);
    }
    // Numbers must rise for news to appear: after number 7, another 7 or a 6 is skipped and 8 is
    // shown. News held back because a popup is up are not marked as seen, so a later check can
    // still show them.
    if (!ready || path[0] == '\0' || number <= g_nLastNewsNum || m_bPopupShown)
    {
        m_nState = m_nReturnState;
        return;
    }
    // The number counts as seen either way, so a broken picture is skipped (and logged) once.
    g_nLastNewsNum = number;
    if (!CreateGenericPopup(path, linked ? link : nullptr))
    {
        m_nState = m_nReturnState;
        return;
    }
    // Dates the last rate prompt 79200 seconds back, whatever was stored before. Idle asks once
    // more than 86399 seconds have passed, so the prompt falls due 7200 seconds from now.
    g_dwRatePopupTime = KvGetTimeInSeconds() - kRateDelayAfterNews;
    SetState(eStatusState::ShowNews);
}

// Nothing to poll: multiButtonCallback takes down the popup and sets the next state. ShowRatePopup
// waits in the same way.
void CSceneStatus::OnStateShowNews(float) {}

void CSceneStatus::OnStateShowNewsLinkEnter(float)
{
    char link[CDataServer::kTextSize] = "";
    int number = 0;
    // The link is fetched again here because the popup did not keep it; CreateGenericPopup uses it
    // only to decide on the go button.
    if (!g_pDataServer || !g_pDataServer->HasNewsLink(nullptr, link, number) || m_bPopupShown)
    {
        m_nState = m_nReturnState;
        return;
    }
    m_fTimer = 0.f;
    // The state has to move on within this call. Otherwise update would run this handler again in
    // the next frame and open the link once more.
    SetState(eStatusState::ShowNewsLink);
    CKvSocial().OpenURL(link);
}

void CSceneStatus::OnStateShowNewsLink(float dt)
{
    m_fTimer += dt;
    if (m_fTimer > kNewsLinkWait)
        m_nState = m_nReturnState;
}

// ------------------------------------------------------------------ update

void CSceneStatus::OnStateUpdateEnter(float)
{
    m_fTimer = 0.f;
    SetState(eStatusState::Update);
    OpenStorePage();
}

// The popup is still up in this state, so pressing okay again returns to UpdateEnter and opens the
// store page anew. Only a close tag leads out, and a required prompt with a store page has none.
void CSceneStatus::OnStateUpdate(float) {}

// -------------------------------------------------------------------- rate

void CSceneStatus::OnStateShowRatePopupEnter(float)
{
    // The screen's own buttons stay off under the prompt, as under every other popup.
    DisableAllButtons();
    CreateRatePopup();
    // CreateRatePopup returns nothing and does not set m_bPopupShown, so the menu is what tells
    // success from failure: a failed build destroys the popup, menu included.
    if (m_popup.Menu())
        SetState(eStatusState::ShowRatePopup);
    else
        SetState(eStatusState::IdleEnter); // no prompt could be built: back to the screen's buttons
}

void CSceneStatus::OnStateShowRatePopup(float) {}

void CSceneStatus::OnStateShowRateLinkEnter(float)
{
    m_fTimer = 0.f;
    SetState(eStatusState::ShowRateLink);
    if (g_pAnalytics)
        g_pAnalytics->logEvent("Rate_App");
    OpenStorePage();
}

void CSceneStatus::OnStateShowRateLink(float dt)
{
    m_fTimer += dt;
    // IdleEnter, and not Idle, because the screen's buttons were disabled when the prompt opened
    // and have to be enabled again.
    if (m_fTimer > kRateLinkWait)
        SetState(eStatusState::IdleEnter);
}

// -------------------------------------------------------------------- idle

void CSceneStatus::OnStateIdleEnter(float)
{
    m_fTimer = 0.f;
    EnableAllButtons();
    SetState(eStatusState::Idle);
}

void CSceneStatus::OnStateIdle(float dt)
{
    m_fTimer += dt;
    if (m_fTimer < kIdleRateCheckSeconds)
        return;
    // Reset before the tests below, so a refused check also waits the full five seconds before the
    // next.
    m_fTimer = 0.f;
    // Asking for a rating that leads nowhere helps nobody: no store page, no prompt.
    if (m_bPopupShown || StorePageURL().empty())
        return;
    const uint32_t now = KvGetTimeInSeconds();
    // The first test guards the unsigned subtraction. If the clock was set back, with now at 1000
    // and the last prompt at 1005, the difference would wrap to 4294967291 and the prompt would
    // come at once.
    if (now >= g_dwRatePopupTime && now - g_dwRatePopupTime > kRatePromptInterval)
    {
        // Recorded when the prompt is asked for, not when it is answered, so a prompt that cannot
        // be built is also not tried again until the interval has passed.
        g_dwRatePopupTime = now;
        SetState(eStatusState::ShowRatePopupEnter);
    }
}

void CSceneStatus::OnStateExitWait(float) {}

// ------------------------------------------------------------------ popups

bool CSceneStatus::CreatePopupBase()
{
    // Whatever popup was up goes first, since the three kinds share m_popup. This also clears
    // m_bPopupShown, which a Create method sets again only after its popup is complete.
    DestroyPopup();
    if (!m_popup.Create(this, 192, 4999))
        return false;
    m_popup.PlaceInMiddle();
    return true;
}

// Also called when no popup is up, by CreatePopupBase and on failed builds, so each step here has
// to cope with having nothing to remove.
void CSceneStatus::DestroyPopup()
{
    m_bPopupShown = false;
    m_popup.Destroy();
    RemoveDimmer();
}

void CSceneStatus::RemoveDimmer()
{
    if (m_pDimmer)
    {
        removeChild(m_pDimmer, true);
        // The layer holds the dimmer as a child, so the pointer must not be used after the
        // removal; null also makes a second call do nothing.
        m_pDimmer = nullptr;
    }
}

namespace
{

// Centres the picture on x and y. A null picture is passed through as null, so callers can hand
// over the result of a create call directly and test only what comes back.
eng::Node* PopupPicture(eng::Node* parent, eng::Node* picture, float x, float y, int z)
{
    if (!parent || !picture)
        return nullptr;
    picture->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    picture->setPosition(eng::Vec2(x, y));
    parent->addChild(picture, z);
    return picture;
}

bool PopupLabel(eng::Node* parent, const char* text, const char* font, float x, float y,
                const eng::Color3B* colour)
{
    eng::BitmapLabel* label = eng::BitmapLabel::create(text, FontPath(font));
    if (!label)
        return false;
    label->setAlignment(eng::TextAlignment::Center);
    if (colour)
        label->setColor(*colour);
    return PopupPicture(parent, label, x, y, 13) != nullptr;
}

} // namespace

bool CSceneStatus::AddPopupButton(const char* name, int tag, float x, float y)
{
    const std::string up = std::string("buttons/") + name + "_up.png";
    const std::string down = std::string("buttons/") + name + "_down.png";
    // The selector names a virtual method, so a press reaches the derived screen's override first.
    // That override has to pass the popup tags on to the base, or the popup's buttons do nothing.
    CKvButton* button =
        CKvButton::createWithFile(ImagePath(up.c_str()).c_str(), ImagePath(down.c_str()).c_str(), this,
                                  menu_selector(CSceneStatus::multiButtonCallback));
    if (!button || !m_popup.Menu())
        return false;
    button->setTag(tag);
    button->setScale(1.f); // the popup node carries the scale
    return PopupPicture(m_popup.Menu(), button, x, y, 0) != nullptr;
}

void CSceneStatus::CreateUpdatePopup(bool required)
{
    if (!CreatePopupBase())
    {
        DestroyPopup();
        return;
    }
    eng::Node* window =
        PopupPicture(m_popup.Box(), CKvSprite::create(ImagePath("window_blue.png").c_str()), 384.f, 512.f, 0);
    const eng::Size size = window ? PictureSize(window) : eng::Size();
    // Carries success from step to step: after the first failure the remaining pieces are not
    // built, and the popup is taken down as a whole at the end.
    bool built = window != nullptr;
    built = built && PopupLabel(m_popup.Box(), required ? "Required Update" : "Optional Update",
                                "cooper_white_48_shadow_black_2.fnt", 384.f, 720.f, &kYellow);
    // A required update with no store page to open would block every screen for good: it is
    // announced, and okay goes on like the optional prompt's close.
    const bool blocking = required && !StorePageURL().empty();
    const char* body =
        !required ? "AN UPDATE IS AVAILABLE\nTHAT IMPROVES THE GAME.\n\nYOUR PROGRESS WILL BE SAVED."
        : blocking
            ? "THIS UPDATE IS REQUIRED\nFOR ALL PLAYERS.\n\nYOUR PROGRESS WILL BE SAVED."
            : "A NEWER VERSION IS REQUIRED\nFOR ALL PLAYERS.\n\nPLEASE UPDATE THE GAME\nWHERE YOU GOT IT.";
    built = built && PopupLabel(m_popup.Box(), body, "futura_condensed_bold_white_32_shadow_black_2.fnt",
                                384.f, 544.f, nullptr);
    // The button's centre lies 80 units above the window's lower edge. For a window 600 high, that
    // edge is at 512 - 300 = 212 and the button at 592 - 300 = 292.
    built = built && AddPopupButton("btn_okay", required && !blocking ? kTagUpdateClose : kTagUpdateOkay,
                                    384.f, 592.f - size.height / 2.f);
    // Only the optional prompt gets the x, centred on the window's top-right corner.
    if (!required)
        built = built &&
                AddPopupButton("btn_x", kTagUpdateClose, 384.f + size.width / 2.f, 512.f + size.height / 2.f);
    if (!built)
    {
        // Half a prompt could not be answered: better none, and the log says why.
        DestroyPopup();
        KvReport("the %s update prompt cannot be shown: a picture or font is missing",
                 required ? "required" : "optional");
        return;
    }
    // OnStateCheckStatus reads this right after the call to choose between waiting in Idle and
    // going on to the news.
    m_bPopupShown = true;
}

// The three Destroy methods do the same work, because only one popup is up at a time, but each is
// virtual so that a derived screen can override one alone.
void CSceneStatus::DestroyUpdatePopup()
{
    DestroyPopup();
}

void CSceneStatus::CreateRatePopup()
{
    if (!CreatePopupBase())
    {
        DestroyPopup();
        return;
    }
    const bool built =
        PopupPicture(m_popup.Box(), CKvSprite::create(ImagePath("window_rate_app.png").c_str()), 384.f, 512.f,
                     0) != nullptr &&
        AddPopupButton("btn_okay", kTagRateOkay, 384.f, 280.f) &&
        AddPopupButton("btn_x", kTagRateClose, 630.f, 828.f);
    if (!built)
    {
        DestroyPopup();
        KvReport("the rate prompt cannot be shown: a picture is missing");
    }
}

void CSceneStatus::DestroyRatePopup()
{
    DestroyPopup();
}

bool CSceneStatus::CreateGenericPopup(const char* picture, const char* link)
{
    // The picture came from the server: its size and type are checked before it is decoded.
    std::string why;
    // Loaded before CreatePopupBase, so a rejected picture returns without touching a popup that
    // may be up.
    eng::Texture2D* texture = LoadNewsPicture(picture, &why);
    if (!texture)
    {
        KvReport("news picture %s skipped: %s", picture ? picture : "", why.c_str());
        return false;
    }
    if (!CreatePopupBase())
    {
        DestroyPopup();
        return false;
    }
    eng::Node* sprite = PopupPicture(m_popup.Box(), CKvSprite::createWithTexture(texture), 384.f, 512.f, 0);
    eng::Size size = sprite ? PictureSize(sprite) : eng::Size();
    // A picture larger than the screen is shown whole, scaled down.
    const float fit =
        sprite ? std::min(1.f, std::min(kNewsMaxWidth / size.width, kNewsMaxHeight / size.height)) : 1.f;
    // The tighter of the two limits wins, and a small picture is never enlarged. A picture of 1440
    // by 960 gives ratios of 0.5 and 1, so it is shown at 720 by 480; one of 300 by 200 stays as
    // it is. The size is scaled along with the sprite because the close button is placed from it.
    if (fit < 1.f)
    {
        sprite->setScale(fit);
        size = eng::Size(size.width * fit, size.height * fit);
    }
    // The close button on the picture's top-right corner, and always on the screen.
    const float closeX = std::min(384.f + size.width / 2.f, 768.f - kCloseButtonHalf);
    // For a picture of 720 by 480, the corner's x of 744 is pulled back to 726, which keeps the
    // whole button inside 768, while its y of 752 is below the limit of 982 and stays.
    const float closeY = std::min(512.f + size.height / 2.f, 1024.f - kCloseButtonHalf);
    // The go button is needed only when there is a link, the close button in every case.
    const bool built = sprite && (!link || AddPopupButton("btn_go", kTagNewsGo, 384.f, 280.f)) &&
                       AddPopupButton("btn_x", kTagNewsClose, closeX, closeY);
    if (!built)
    {
        // Without its buttons the popup could never be left.
        DestroyPopup();
        KvReport("news picture %s skipped: the popup's pictures are missing", picture);
        return false;
    }
    m_bPopupShown = true;
    return true;
}

void CSceneStatus::DestroyGenericPopup()
{
    DestroyPopup();
}

// ------------------------------------------------------------------- links

std::string CSceneStatus::StorePageURL()
{
    // The leading colons pick the global function; without them this method would call itself
    // without end.
    return ::StorePageURL();
}

void CSceneStatus::OpenStorePage()
{
    const std::string url = StorePageURL();
    // Both callers have already set their next state, so an empty address costs only the report
    // and the screen carries on.
    if (url.empty())
    {
        KvReport("no store page is set (TQ_STORE_HOST or TILEQUILL_STORE_HOST), so none can be opened");
        return;
    }
    CKvSocial().OpenURL(url.c_str());
}

void CSceneStatus::PlaySound(int index) const
{
    if (index >= 0 && index < kNumCommonSounds && g_pSoundList[index])
        g_pSoundList[index]->Play(false);
}

// ---------------------------------------------------------------- settings

void CSceneStatus::OnStateSettingsEnter(float)
{
    SetState(eStatusState::Settings);
    // Set ahead of the overlay's creation, so the value is already in place while the overlay is
    // being built.
    g_bEnableRestoreFromCloud = m_bCloudRestore;
    PlaySound(kSoundSwooshIn);
    eng::Node* overlay = CreateSettingsOverlay(m_bShowSettingsBack);
    if (!overlay)
    {
        // Nothing opened: nothing would ever ask to be removed, so the screen goes on idle.
        SetState(eStatusState::IdleEnter);
        return;
    }
    // Done only once the overlay exists; the failure path above goes through IdleEnter, which
    // enables the buttons.
    DisableAllButtons();
    addChild(overlay, 5000);
    m_pSettingsLayer = overlay;
}

void CSceneStatus::OnStateSettings(float)
{
    // Polled every frame; until the overlay reports that it is done, the screen stays in this
    // state with its buttons off.
    if (!IsSettingsOverlayDone())
        return;
    PlaySound(kSoundSwooshOut);
    if (m_pSettingsLayer)
    {
        removeChild(m_pSettingsLayer, true);
        m_pSettingsLayer = nullptr;
    }
    // Asked after the overlay has been removed, so the answer must not be kept in the layer
    // itself. With the Idle target, the back button simply closes the overlay.
    if (WasSettingsBackPressed() &&
        (m_eSettingsBack == eSettingsBack::MainMenu || m_eSettingsBack == eSettingsBack::CategorySelect))
    {
        if (eng::Scene* next = CreateSettingsBackScene(m_eSettingsBack))
        {
            // Set before the scene is replaced: update does nothing in Leaving, so no handler runs
            // on this screen while it is on its way out. If no scene could be made, control falls
            // through to IdleEnter instead.
            SetState(eStatusState::Leaving);
            eng::Director::getInstance()->replaceScene(next);
            return;
        }
    }
    SetState(eStatusState::IdleEnter);
}

eng::Scene* CSceneStatus::CreateSettingsBackScene(eSettingsBack target)
{
    // Every target other than MainMenu opens the category select screen, so the caller has to rule
    // out Idle first, as OnStateSettings does.
    eng::Scene* next = CreateScene(target == eSettingsBack::MainMenu ? eScene::Menu : eScene::CategorySelect);
    if (!next)
        KvReport("the %s cannot be opened; staying on this screen",
                 target == eSettingsBack::MainMenu ? "main menu" : "category list");
    return next;
}
