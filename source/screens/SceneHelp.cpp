// The help overlay: the page pictures with their arrows, the credits, privacy and support
// buttons, the support check on entry (the server's file for the player's tracking
// identifier, applied once), the support mail and the message box.
#include "screens/SceneHelp.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Globals.h"
#include "KvBuildSettings.h"
#include "KvButton.h"
#include "KvDevice.h"
#include "KvLog.h"
#include "KvScreen.h"
#include "KvSocial.h"
#include "KvSprite.h"
#include "KvUtils.h"
#include "Rules.h"
#include "Sounds.h"
#include "VeRev.h"
#include "AssetPaths.h"
#include "net/KvNet.h"
#include "screens/SceneTable.h"
#include "server/DataServer.h"

#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

namespace
{

// The order is the paging order, and the first kBasicHelpPages entries form the short set. New
// pages for the full help only belong at the end.
const SHelpScreenInfo kHelpPages[kMaxHelpPages] = {
    {"helpscreen_1.png"}, {"helpscreen_2.png"}, {"helpscreen_3.png"}, {"helpscreen_4.png"},
    {"helpscreen_5.png"}, {"helpscreen_6.png"}, {"helpscreen_7.png"},
};
// The last two pages appear only when s_bShowAllHelp is set while the help is built.
const int kBasicHelpPages = 5;

const float kSupportWaitSeconds = 5.f;  // the support file's answer is awaited this long
const float kPrivacyPauseSeconds = 4.f; // buttons stay off after the privacy page opened
const float kMailPauseSeconds = 0.4f;   // and after the support mail was handed over

const float kMessageTextWidth = 440.f; // inside the message window's inner frame, box units

const eng::Color3B kGold = {255, 199, 3};
const eng::Color3B kBlack = {0, 0, 0};
const eng::Color3B kBrown = {58, 29, 0};

// Gives -1 for a null sender or one that is not a node, so onButtonCallback can switch on the
// result without testing the sender.
int TagOf(eng::Ref* sender)
{
    eng::Node* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->getTag() : -1;
}

// The box of a popup: box units, origin bottom-left, centred on the window.
eng::Node* CreatePopupBox()
{
    eng::Node* box = eng::Node::create();
    if (!box)
        return nullptr;
    const float sx = VeRev::g_fPosScaleX, sy = VeRev::g_fPosScaleY;
    box->setAnchorPoint(eng::Vec2(0.f, 0.f));
    box->setScale(VeRev::g_fContentScaleX);
    // The box is scaled evenly by the content scale but the window may be taller in proportion, so
    // the box is shifted to keep its middle in the window's middle. With sx and the content scale
    // 1 and sy 1.25 the shift is 640 - 512 = 128, and box height 512 lands at 640.
    box->setPosition(eng::Vec2(0.f, static_cast<float>(KvRound(512.f * sy) - KvRound(512.f * sx))));
    return box;
}

// Places by centre in the parent's own units, with no window scaling, because the popup box
// already carries the scale. Null means the picture is missing: init carries on without it, while
// CreateMessageBox gives up.
eng::Sprite* AddPicture(eng::Node* parent, const char* name, float x, float y, int z)
{
    CKvSprite* sprite = CKvSprite::create(ImagePath(name).c_str());
    if (!sprite)
        return nullptr;
    sprite->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    sprite->setPosition(eng::Vec2(x, y));
    parent->addChild(sprite, z);
    return sprite;
}

// Like AddPicture, it takes box units and returns null without a font. The text is centred on x
// and y, so a longer text grows both ways.
eng::BitmapLabel* AddLabel(eng::Node* parent, const char* text, const char* font, const eng::Color3B& colour,
                           float x, float y, int z)
{
    eng::BitmapLabel* label = eng::BitmapLabel::create(text, FontPath(font));
    if (!label)
        return nullptr;
    label->setAlignment(eng::TextAlignment::Center);
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setColor(colour);
    label->setPosition(eng::Vec2(x, y));
    parent->addChild(label, z);
    return label;
}

// The attribute makes the compiler check the arguments against the format string, as it does for
// printf.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // Longer results are cut to 1023 characters. SupportBody puts its whole mail text through
    // here, so additions there must fit as well.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// Holds the help when nothing else opened it: the background under it, and the main menu
// once it asks to be removed.
class CHelpOnItsOwn : public eng::Layer
{
public:
    static CHelpOnItsOwn* create()
    {
        CHelpOnItsOwn* layer = new CHelpOnItsOwn();
        return eng::autoreleaseIfInit(layer, layer->init());
    }
    bool init() override
    {
        if (!eng::Layer::init())
            return false;
        // The background may be missing; only the help itself is required for this layer.
        if (CKvSprite* background = CKvSprite::create(ImagePath("background.png").c_str()))
        {
            KvSetNodePosAnchorScaleContent(background, 0, 0, 0.f, 1.f, 1.f, 1.f);
            addChild(background, 0);
        }
        // The static flag acts as an argument to CSceneHelp::init, which reads it during the
        // scene() call below. It is cleared straight after, before the failure test, so that a
        // help opened later over another screen gets the short set again.
        CSceneHelp::s_bShowAllHelp = true;
        // A request left over from an earlier help would otherwise send this one to the main menu
        // on its first update.
        CSceneHelp::s_bTimeToRemoveScene = false;
        eng::Scene* help = CSceneHelp::scene();
        CSceneHelp::s_bShowAllHelp = false;
        if (!help)
            return false;
        addChild(help, 5000);
        return true;
    }
    void onEnter() override
    {
        eng::Layer::onEnter();
        scheduleUpdate();
    }
    void onExit() override
    {
        unscheduleUpdate();
        eng::Layer::onExit();
    }
    void update(float) override
    {
        // The help only raises the flag; this layer looks for it on each update and does the
        // leaving.
        if (!CSceneHelp::s_bTimeToRemoveScene || m_bLeaving)
            return;
        // m_bLeaving is set only after success, so a menu that could not be built is tried again
        // on the next update, while a good one is requested once.
        if (ShowScene(eScene::Menu))
            m_bLeaving = true;
    }

private:
    CHelpOnItsOwn() = default;
    bool m_bLeaving = false;
};

} // namespace

// The signal from the help to whoever opened it: the close button raises it and the opener has to
// act on it. It is shared by all instances, so an opener should clear it before building a help.
bool CSceneHelp::s_bTimeToRemoveScene = false;
bool CSceneHelp::s_bShowAllHelp = false;
// Read once, in init, into m_bAskBeforeCredits. Setting it later does not change a help already
// built.
bool CSceneHelp::s_bAskBeforeCredits = false;
// Raised together with s_bTimeToRemoveScene, so the opener can tell a wish for the credits from a
// plain close.
bool CSceneHelp::s_bCreditsRequested = false;

eng::Scene* CSceneHelp::scene()
{
    eng::Scene* scene = eng::Scene::create();
    CSceneHelp* layer = scene ? create() : nullptr;
    if (!layer)
        return nullptr;
    scene->addChild(layer);
    return scene;
}

// Nests the help's own scene inside CHelpOnItsOwn, which plays the opener's part. The help then
// closes the same way in both uses.
eng::Scene* CSceneHelp::StandaloneScene()
{
    eng::Scene* scene = eng::Scene::create();
    CHelpOnItsOwn* layer = scene ? CHelpOnItsOwn::create() : nullptr;
    if (!layer)
        return nullptr;
    scene->addChild(layer);
    return scene;
}

CSceneHelp* CSceneHelp::create()
{
    CSceneHelp* layer = new CSceneHelp();
    return eng::autoreleaseIfInit(layer, layer->init());
}

// A negative count or a null list gives no pages, and a count above kMaxHelpPages is cut to it.
// Slots past the count get a null name. No sprites are made here, so it has to run before init
// loads the pictures.
void CSceneHelp::SetFileList(int count, const SHelpScreenInfo* list)
{
    if (count < 0 || !list)
        count = 0;
    if (count > kMaxHelpPages)
        count = kMaxHelpPages;
    m_nPageCount = count;
    for (int i = 0; i < kMaxHelpPages; ++i)
        m_sPages[i] = i < count ? list[i] : SHelpScreenInfo{nullptr};
    m_nPage = 0;
}

// Null also stands for a valid page whose picture could not be loaded, so callers test the result.
eng::Sprite* CSceneHelp::GetPageSprite(int page) const
{
    return page >= 0 && page < m_nPageCount ? m_pPageSprites[page] : nullptr;
}

// Builds the file names from the stem: btn_x gives buttons/btn_x_up.png and
// buttons/btn_x_down.png. Each button made here reports to onButtonCallback, which knows it by its
// tag. m_pMenu must exist before the first call.
bool CSceneHelp::AddButton(const char* stem, bool withDisabled, int tag, float x, float y, float anchorX,
                           float anchorY)
{
    char up[160], down[160], disabled[160];
    std::snprintf(up, sizeof(up), "buttons/%s_up.png", stem);
    std::snprintf(down, sizeof(down), "buttons/%s_down.png", stem);
    std::snprintf(disabled, sizeof(disabled), "buttons/%s_disabled.png", stem);
    CKvButton* button = CKvButton::createWithFile(
        ImagePath(up).c_str(), ImagePath(down).c_str(), withDisabled ? ImagePath(disabled).c_str() : nullptr,
        this, static_cast<eng::SEL_MenuHandler>(&CSceneHelp::onButtonCallback));
    if (!button)
        return false;
    button->setAnchorPoint(eng::Vec2(anchorX, anchorY));
    button->setPosition(eng::Vec2(x, y));
    button->setTag(tag);
    m_pMenu->addChild(button);
    return true;
}

bool CSceneHelp::init()
{
    if (!eng::Layer::init())
        return false;
    SetFileList(s_bShowAllHelp ? kMaxHelpPages : kBasicHelpPages, kHelpPages);
    // The opener's wish is copied, so this help keeps to it even if the static changes while it is
    // open.
    m_bAskBeforeCredits = s_bAskBeforeCredits;

    if (CKvSprite* dimmer = CKvSprite::create(0, 0, 768, 1024, 0, 0, 0, 192, true))
        addChild(dimmer, 0);
    m_pContent = CreatePopupBox();
    if (!m_pContent)
        return false;
    addChild(m_pContent, 1);
    m_pMenu = eng::Menu::create();
    if (!m_pMenu)
        return false;
    m_pMenu->setPosition(eng::Vec2(0.f, 0.f));
    m_pContent->addChild(m_pMenu, 2000);

    // A missing picture or button is left out; the overlay still pages and closes.
    AddPicture(m_pContent, "window_gold.png", 384, 690, 1);
    for (int i = 0; i < m_nPageCount; ++i)
    {
        // All pages are loaded at once and hidden; turning a page only changes which one is
        // visible. A picture that failed leaves a null slot and its page shows empty.
        m_pPageSprites[i] = AddPicture(m_pContent, m_sPages[i].szFile, 384, 690, 2);
        if (m_pPageSprites[i])
            m_pPageSprites[i]->setVisible(false);
    }
    AddButton("btn_arrow_left", true, kTagHelpScreenPrevious, 18, 746, 0.f, 1.f);
    AddButton("btn_arrow_right", true, kTagHelpScreenNext, 646, 746, 0.f, 1.f);
    AddButton("btn_x", false, kTagHelpScreenClose, 605, 980, 0.f, 1.f);
    AddPicture(m_pContent, "window_gold_small.png", 384, 250, 1);
    // The version a support mail asks about, readable before writing one.
    const std::string version = Format("Version %s (%s)", g_szVersion, g_szBuildVersion);
    AddLabel(m_pContent, version.c_str(), "futura_condensed_bold_white_28.fnt", kBrown, 384, 250, 3);
    AddButton("btn_credits", false, kTagHelpScreenCredits, 256, 154, 0.5f, 0.5f);
    AddButton("btn_privacy", false, kTagHelpScreenPrivacy, 512, 154, 0.5f, 0.5f);
    AddButton("btn_support", false, kTagHelpScreenSupport, 512, 346, 0.5f, 0.5f);
    // The buttons start disabled and OnStateIdleEnter turns them on, so none can be used while a
    // support check is still to come.
    KvSetMenuEnabled(m_pMenu, false);
    ShowPage(0);

    // The spinner hangs on the layer, not in the box, so it is placed in design units and needs
    // its own scale. Its z order of 8000 keeps it above the box at 1.
    if (CKvSprite* spinner = CKvSprite::create(ImagePath("ui_activity_indicator.png").c_str()))
    {
        KvSetNodePosAnchor(spinner, 384, 512, 0.5f, 0.5f);
        spinner->setScale(VeRev::g_fCommonScaleX);
        spinner->setVisible(false);
        addChild(spinner, 8000);
        m_pActivityIndicator = spinner;
    }

    // A tracking identifier from an earlier support mail: look for the maker's answer.
    const bool pending = g_szSupportGUID[0] != '\0';
    // The server is tested for only when an identifier is waiting. Without one, or without a
    // connection, the help goes straight to its buttons.
    m_eState = (pending && CheckReachability(KvSettingServerURL())) ? eHelpState::SupportCheckEnter
                                                                    : eHelpState::IdleEnter;
    m_bClosing = false;
    m_fTimer = 0.f;
    setKeypadEnabled(true);
    return true;
}

void CSceneHelp::onEnter()
{
    eng::Layer::onEnter();
    // Paired with removeDelegate in onExit; the two must stay matched so that the dispatcher does
    // not keep a layer that has left.
    eng::TouchDispatcher::getInstance()->addTargetedDelegate(this, 0, true);
    scheduleUpdate();
}

void CSceneHelp::onExit()
{
    unscheduleUpdate();
    eng::TouchDispatcher::getInstance()->removeDelegate(this);
    eng::Layer::onExit();
}

// Takes page numbers outside the range, so the arrows can pass m_nPage - 1 or + 1 unchecked. With
// 5 pages, -1 % 5 is -1 in C++; adding 5 gives 4, the last page. Page 5 becomes 0.
void CSceneHelp::ShowPage(int page)
{
    // With no pages the remainder below would divide by zero.
    if (m_nPageCount <= 0)
        return;
    // The old page is hidden before m_nPage changes, since the number is what finds its sprite.
    // Showing the current page again works too, as it is made visible afterwards.
    if (eng::Sprite* current = GetPageSprite(m_nPage))
        current->setVisible(false);
    // Paging wraps: back from the first page is the last, on from the last the first.
    m_nPage = ((page % m_nPageCount) + m_nPageCount) % m_nPageCount;
    if (eng::Sprite* next = GetPageSprite(m_nPage))
        next->setVisible(true);
}

// Covers the page buttons only; the message box has a menu of its own that stays usable while
// these are off.
void CSceneHelp::EnableMenu(bool enable)
{
    KvSetMenuEnabled(m_pMenu, enable);
}

void CSceneHelp::update(float dt)
{
    switch (m_eState)
    {
    case eHelpState::None:
        break;
    case eHelpState::IdleEnter:
        OnStateIdleEnter();
        break;
    case eHelpState::Idle:
        break; // the buttons act
    case eHelpState::ShowCreditsEnter:
        OnStateShowCreditsEnter();
        break;
    case eHelpState::ShowCredits:
        break; // the credits replace this scene
    case eHelpState::SupportCheckEnter:
        OnStateSupportCheckEnter();
        break;
    case eHelpState::SupportCheck:
        OnStateSupportCheck(dt);
        break;
    case eHelpState::ShowMessage:
        break; // the message box's okay leads on
    case eHelpState::PrivacyEnter:
        OnStatePrivacyEnter();
        break;
    case eHelpState::Privacy:
        OnStatePrivacy(dt);
        break;
    case eHelpState::SupportMailEnter:
        OnStateSupportMailEnter();
        break;
    case eHelpState::SupportMail:
        OnStateSupportMail(dt);
        break;
    }
}

void CSceneHelp::OnStateIdleEnter()
{
    // The support check and the timed pauses end by passing through here, so they need not turn
    // the buttons on themselves.
    EnableMenu(true);
    m_eState = eHelpState::Idle;
}

void CSceneHelp::OnStateShowCreditsEnter()
{
    m_eState = eHelpState::ShowCredits;
    // The opener and its overlays go with the old scene.
    if (!ShowScene(eScene::Credits))
    {
        CreateMessageBox("CREDITS", "The credits could not be shown.");
        m_eState = eHelpState::ShowMessage;
    }
}

// ----------------------------------------------------------------------------- support

void CSceneHelp::OnStateSupportCheckEnter()
{
    // The buttons go off for as long as the check runs, which also keeps the close button from
    // acting before a grant is applied.
    EnableMenu(false);
    if (g_pDataServer)
        g_pDataServer->DownloadSupportFile(CDataServer::SupportPath(g_szSupportGUID).c_str());
    if (m_pActivityIndicator)
    {
        m_pActivityIndicator->setRotation(0.f);
        m_pActivityIndicator->setVisible(true);
    }
    // The timer serves both the waiting limit and the spinner's angle, so it starts from zero with
    // the request.
    m_fTimer = 0.f;
    m_eState = eHelpState::SupportCheck;
}

void CSceneHelp::OnStateSupportCheck(float dt)
{
    m_fTimer += dt;
    // One turn a second: after 0.25 seconds the angle is 90 degrees.
    if (m_pActivityIndicator)
        m_pActivityIndicator->setRotation(m_fTimer * 360.f);
    const bool busy = g_pDataServer && g_pDataServer->m_bBusy;
    // Waits only while the request is running and under 5 seconds old. A finished request, or no
    // data server at all, goes on at once.
    if (busy && m_fTimer < kSupportWaitSeconds)
        return;
    if (m_pActivityIndicator)
        m_pActivityIndicator->setVisible(false);
    const int coins = g_pDataServer ? g_pDataServer->m_nSupportCoins : 0;
    const int added = g_pDataServer ? g_pDataServer->m_nSupportAddedCoins : 0;
    // A request still busy at the limit counts as no answer, whatever the coin fields hold, so a
    // half-finished download is not applied.
    if (busy || (coins == 0 && added == 0))
    {
        // Nothing granted yet (or no answer): the identifier stays for the next visit.
        m_eState = eHelpState::IdleEnter;
        return;
    }
    const std::string message = ApplySupportGrant(coins, added);
    // The same file is never applied twice: its identifier goes, and the coins are saved.
    std::memset(g_szSupportGUID, 0, sizeof(g_szSupportGUID));
    SaveGame();
    // The grant is applied and saved before the box is tried. A box that cannot be built costs the
    // player the message, not the coins.
    m_eState = CreateMessageBox("SUPPORT RESOLUTION", message.c_str()) ? eHelpState::ShowMessage
                                                                       : eHelpState::IdleEnter;
}

// The absolute count comes first and the addition second, so both can be given in one file: 500
// and 50 set the coins to 500 and then add 50 to them. Zero means that part is not granted. The
// texts read g_nNumCoins back after each change.
std::string CSceneHelp::ApplySupportGrant(int coins, int addedCoins)
{
    std::string message;
    if (coins != 0)
    {
        SetCoins(coins);
        message += Format("Coins set to $%d\n\n", g_nNumCoins);
    }
    if (addedCoins != 0)
    {
        // Held to what a coin count can be: never below nothing, never past the cap.
        const int before = g_nNumCoins;
        AddCoins(addedCoins);
        message += Format("You had %d coins\nWe added %d coins\nYou now have %d coins\n\n", before,
                          addedCoins, g_nNumCoins);
    }
    // Each part ends in two line breaks. Taking off the last two keeps the blank line between two
    // parts but leaves none under the text in the box.
    for (int i = 0; i < 2 && !message.empty() && message.back() == '\n'; ++i)
        message.pop_back();
    return message;
}

// A null identifier becomes an empty text, because passing null to %s is undefined.
std::string CSceneHelp::SupportSubject(const char* guid)
{
    return Format("%s Support [Tracking ID: %s]", g_szGameName, guid ? guid : "");
}

// The empty lines at the top leave room for the player's own words. The coins and six booster
// counts follow in hexadecimal, joined by dashes: 90 coins and no boosters read 5A-0-0-0-0-0-0.
std::string CSceneHelp::SupportBody(const char* guid)
{
    int major = 0, minor = 0, revision = 0;
    KvGetOSVersion(&major, &minor, &revision);
    const std::string country = KvGetCountryCode();
    // %X expects an unsigned value, so the signed counts are converted before they go through the
    // variable arguments.
    auto hex = [](int v) { return static_cast<unsigned>(v); };
    return Format(
        "\n\n\n\n\n\n\n\n------------------------------------------\nPlease do not remove the info "
        "below\n------------------------------------------\nTracking ID: %s\nv%s-%s\n%d.%d.%d\n%X-%X-%"
        "X-%X-%X-%X-%X\n%s\n%s\n------------------------------------------\n\n\n",
        guid ? guid : "", g_szVersion, g_szBuildVersion, major, minor, revision, hex(g_nNumCoins),
        hex(g_nBoosterCounts[0]), hex(g_nBoosterCounts[1]), hex(g_nBoosterCounts[2]),
        hex(g_nBoosterCounts[3]), hex(g_nBoosterCounts[4]), hex(g_nBoosterCounts[5]), country.c_str(),
        VeRev::g_szModelName);
}

void CSceneHelp::OnStateSupportMailEnter()
{
    // Each support mail gets a new identifier, written over an earlier one. The check on the next
    // visit therefore asks about the latest mail.
    KvGenerateGUID(g_szSupportGUID, static_cast<int>(sizeof(g_szSupportGUID)));
    // Kept at once: a grant made for this identifier must find it after any restart.
    SaveGame();
    const char* address = KvSettingSupportEmail();
    CKvSocial social;
    // An empty address skips the mail call altogether; both that and a failed call end in the
    // message box below.
    const bool sent = address[0] != '\0' && social.SendEmail(SupportSubject(g_szSupportGUID).c_str(),
                                                             SupportBody(g_szSupportGUID).c_str(), address);
    if (!sent)
    {
        if (!address[0])
            KvReport("no customer-support address is set (TILEQUILL_SUPPORT_EMAIL)");
        // No mail program here: say where to write, with the identifier to quote.
        const std::string text =
            address[0]
                ? Format("Please write to\n%s\nand quote your tracking ID:\n%s", address, g_szSupportGUID)
                : Format("No support address is set up\nin this copy of the game.\nYour tracking ID:\n%s",
                         g_szSupportGUID);
        m_eState = CreateMessageBox("CUSTOMER SUPPORT", text.c_str()) ? eHelpState::ShowMessage
                                                                      : eHelpState::IdleEnter;
        return;
    }
    // During this short pause the state is not Idle, so the credits, privacy and support buttons
    // do nothing and a second tap cannot start another mail.
    m_fTimer = 0.f;
    m_eState = eHelpState::SupportMail;
}

void CSceneHelp::OnStateSupportMail(float dt)
{
    m_fTimer += dt;
    if (m_fTimer > kMailPauseSeconds)
        m_eState = eHelpState::IdleEnter;
}

// ----------------------------------------------------------------------------- privacy

void CSceneHelp::OnStatePrivacyEnter()
{
    // Nothing is put between the two parts, so the host setting has to end in a slash.
    const std::string url = std::string(KvSettingPrivacyHost()) + "privacy.html";
    if (!KvSettingIsWebURL(url.c_str()))
    {
        KvReport("the privacy page has no address (set TILEQUILL_PRIVACY_HOST or the server URL)");
        m_eState =
            CreateMessageBox("PRIVACY POLICY", "The privacy page has no address\nin this copy of the game.")
                ? eHelpState::ShowMessage
                : eHelpState::IdleEnter;
        return;
    }
    EnableMenu(false);
    // This timer counts down to zero, unlike those of the support states, which count up to their
    // limit.
    m_fTimer = kPrivacyPauseSeconds;
    m_eState = eHelpState::Privacy;
    CKvSocial().OpenURL(url.c_str());
}

void CSceneHelp::OnStatePrivacy(float dt)
{
    m_fTimer -= dt;
    if (m_fTimer <= 0.f)
        m_eState = eHelpState::IdleEnter;
}

// ----------------------------------------------------------------------------- input

void CSceneHelp::onButtonCallback(eng::Ref* sender)
{
    PlayCommonSound(kSoundButton01);
    // The actions that take time only set a state for the next update. Paging, closing and the
    // message box's okay are handled at once.
    switch (TagOf(sender))
    {
    case kTagHelpScreenPrevious:
        ShowPage(m_nPage - 1);
        break;
    case kTagHelpScreenNext:
        ShowPage(m_nPage + 1);
        break;
    case kTagHelpScreenClose:
        // The flag is raised once per help. The layer does not remove itself; it waits for its
        // opener to do so.
        if (!m_bClosing)
        {
            m_bClosing = true;
            s_bTimeToRemoveScene = true;
        }
        break;
    case kTagHelpScreenCredits:
        // There are two ways to the credits. If the opener wants to ask first, the help closes and
        // leaves s_bCreditsRequested for it; otherwise the help opens them itself in the next
        // update.
        if (m_eState == eHelpState::Idle && m_bAskBeforeCredits)
        {
            if (!m_bClosing)
            {
                m_bClosing = true;
                s_bCreditsRequested = true;
                s_bTimeToRemoveScene = true;
            }
        }
        else if (m_eState == eHelpState::Idle)
            m_eState = eHelpState::ShowCreditsEnter;
        break;
    case kTagHelpScreenPrivacy:
        // Taps outside Idle are ignored, so a pause or a running step is not cut short by another
        // one.
        if (m_eState == eHelpState::Idle)
            m_eState = eHelpState::PrivacyEnter;
        break;
    case kTagHelpScreenSupport:
        if (m_eState == eHelpState::Idle)
            m_eState = eHelpState::SupportMailEnter;
        break;
    case kTagHelpScreenOkay:
        // Takes the box down and turns the page buttons back on; the state then passes through
        // IdleEnter as after the other steps.
        DestroyMessageBox();
        m_eState = eHelpState::IdleEnter;
        break;
    default:
        break;
    }
}

bool CSceneHelp::ccTouchBegan(eng::Touch*, eng::Event*)
{
    return true; // modal: nothing reaches the screens below
}

void CSceneHelp::keyBackClicked()
{
    // The key goes through the button's handler, so it has the same sound and guards as a tap.
    // With a message up it means okay; in the remaining states it does nothing.
    if (m_eState == eHelpState::Idle && m_pMenu)
        onButtonCallback(m_pMenu->getChildByTag(kTagHelpScreenClose));
    else if (m_eState == eHelpState::ShowMessage && m_messageBox.Menu())
        onButtonCallback(m_messageBox.Menu()->getChildByTag(kTagHelpScreenOkay));
}

// ----------------------------------------------------------------------------- message box

bool CSceneHelp::CreateMessageBox(const char* title, const char* text)
{
    // Must come before EnableMenu(false): removing an earlier box turns the page buttons on again.
    DestroyMessageBox();
    EnableMenu(false);
    bool built = m_messageBox.Create(this, 160, 4999);
    if (built)
    {
        m_messageBox.PlaceInMiddle();
        eng::Node* box = m_messageBox.Box();
        eng::BitmapLabel* body = nullptr;
        // The chain stops at the first part that fails, so body stays null unless the window and
        // the title were made. The width below allows for that.
        built = AddPicture(box, "window_blue.png", 384, 512, 0) &&
                AddLabel(box, title ? title : "", "futura_condensed_bold_white_36_shadow_black_4.fnt", kGold,
                         384, 720, 3) &&
                (body = AddLabel(box, text ? text : "", "futura_condensed_bold_white_36.fnt", kBlack, 384,
                                 512, 3)) != nullptr;
        // A long line (an address, the tracking ID) is drawn smaller rather than past the frame.
        const float width = body ? body->getContentSize().width : 0.f;
        // Shrinks the whole text evenly: a width of 550 gets the scale 440 / 550 = 0.8. Narrower
        // texts keep their size.
        if (width > kMessageTextWidth)
            body->setScale(kMessageTextWidth / width);
    }
    CKvButton* okay =
        built ? CKvButton::createWithFile(ImagePath("buttons/btn_okay_up.png").c_str(),
                                          ImagePath("buttons/btn_okay_dowm.png").c_str(), this,
                                          static_cast<eng::SEL_MenuHandler>(&CSceneHelp::onButtonCallback))
              : nullptr;
    // A failed window, title or text also ends here, because the button is only made when those
    // succeeded. A box without okay could not be put away by the player.
    if (!okay)
    {
        // Whatever was built goes, and the pages' buttons work again.
        DestroyMessageBox();
        // Needed on its own, since DestroyMessageBox returns without touching the buttons when no
        // box is up.
        EnableMenu(true);
        return false;
    }
    okay->setAnchorPoint(eng::Vec2(0.5f, 1.f));
    okay->setScale(0.7f);
    okay->setPosition(eng::Vec2(384.f, 368.f));
    okay->setTag(kTagHelpScreenOkay);
    m_messageBox.Menu()->addChild(okay);
    return true;
}

void CSceneHelp::DestroyMessageBox()
{
    // Without a box the page buttons keep their state, so a call made just in case does not turn
    // them on in the middle of a step.
    if (!m_messageBox.IsUp())
        return;
    m_messageBox.Destroy();
    EnableMenu(true);
    // Comes after the box is gone, so that its pictures and fonts are no longer in use by it when
    // the purge runs.
    KvPurgeData(kKvPurgeTextures | kKvPurgeFonts);
}
