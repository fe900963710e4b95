// The popups of the status screens, the category list, the level map and the game screen:
// shade, box and menu, the slides and the pictures, labels and buttons placed in them.
#include "screens/ScenePopup.h"

#include <string>

#include "KvButton.h"
#include "KvSprite.h"
#include "KvUtils.h"
#include "VeRev.h"
#include "engine/Action.h"
#include "engine/Label.h"
#include "AssetPaths.h"

namespace
{

// Duration of the SlideIn drop only; callers of SlideTo pass their own time.
const float kSlideSeconds = 0.8f;

} // namespace

// Takes no nodes off the layer, which still owns them; only the hold on the slide is released.
// Destroy is what removes a popup from the screen.
CScenePopup::~CScenePopup() = default;

// Gives the height of the box's bottom edge, not of its centre: half the window less half the box,
// whose height follows the horizontal factor. With factors Y 1.25 and X 1.0 that is 640 - 512 =
// 128; with equal factors it is 0.
float CScenePopup::MiddleY()
{
    return static_cast<float>(KvRound(512.f * VeRev::g_fPosScaleY) - KvRound(512.f * VeRev::g_fPosScaleX));
}

bool CScenePopup::Create(eng::Node* layer, int shadeAlpha, int shadeZ)
{
    // The bottom edge starts at the window's top, for example 1280 with a vertical factor of 1.25,
    // so the box is out of sight until it slides.
    return Create(layer, shadeAlpha, shadeZ, static_cast<float>(KvRound(1024.f * VeRev::g_fPosScaleY)));
}

bool CScenePopup::Create(eng::Node* layer, int shadeAlpha, int shadeZ, float startY)
{
    // Runs before m_pLayer changes, because the old nodes must be removed from the layer they were
    // added to. A null layer therefore still takes down the previous popup.
    Destroy();
    if (!layer)
        return false;
    CKvSprite* shade = shadeAlpha > 0 ? CKvSprite::create(0, 0, 768, 1024, 0, 0, 0,
                                                          static_cast<unsigned char>(shadeAlpha), true)
                                      : nullptr;
    eng::Node* box = eng::Node::create();
    eng::Menu* menu = eng::Menu::create();
    // Nothing has been attached or stored yet, so a failure leaves the popup empty.
    if ((shadeAlpha > 0 && !shade) || !box || !menu)
        return false;
    m_pLayer = layer;
    if (shade)
    {
        layer->addChild(shade, shadeZ);
        m_pShade = shade;
    }
    // The corner anchor makes the position mean the bottom-left corner, which MiddleY relies on.
    box->setAnchorPoint(eng::Vec2(0.f, 0.f));
    box->setScale(VeRev::g_fContentScaleX);
    box->setPosition(eng::Vec2(static_cast<float>(KvRound(0.f * VeRev::g_fPosScaleX)), startY));
    layer->addChild(box, shadeZ + 1);
    m_pBox = box;
    menu->setPosition(eng::Vec2(0.f, 0.f));
    box->addChild(menu, 100);
    m_pMenu = menu;
    return true;
}

void CScenePopup::SlideIn()
{
    SlideTo(MiddleY(), true, kSlideSeconds);
}

void CScenePopup::SlideTo(float y, bool bounce, float seconds)
{
    if (!m_pBox)
        return;
    // Two moves running at once would both set the box's position.
    if (m_pSlide)
        m_pBox->stopAction(m_pSlide.get());
    eng::ActionInterval* move = eng::MoveTo::create(seconds, eng::Vec2(0.f, y));
    // If no action could be made, m_pSlide ends up empty: the box stays where it is and the popup
    // counts as settled.
    m_pSlide.reset(bounce && move ? static_cast<eng::Action*>(eng::EaseBounceOut::create(move)) : move);
    if (m_pSlide)
        m_pBox->runAction(m_pSlide.get());
}

void CScenePopup::PlaceInMiddle()
{
    if (!m_pBox)
        return;
    // A slide left running would carry the box away from the middle again.
    if (m_pSlide)
    {
        m_pBox->stopAction(m_pSlide.get());
        m_pSlide.reset();
    }
    m_pBox->setPosition(eng::Vec2(0.f, MiddleY()));
}

// Call it every frame while a slide runs: IsSettled only looks at m_pSlide, so it stays false
// after the move has ended until this lets go of it.
bool CScenePopup::Update()
{
    if (m_pSlide && m_pSlide->isDone())
        m_pSlide.reset();
    return !m_pSlide;
}

void CScenePopup::Destroy()
{
    if (m_pSlide)
    {
        if (m_pBox)
            m_pBox->stopAction(m_pSlide.get());
        m_pSlide.reset();
    }
    // The menu is a child of the box and goes with it, so only the pointer is cleared.
    m_pMenu = nullptr;
    if (m_pLayer && m_pBox)
        m_pLayer->removeChild(m_pBox, true);
    if (m_pLayer && m_pShade)
        m_pLayer->removeChild(m_pShade, true);
    // Cleared pointers make a second call do nothing.
    m_pBox = nullptr;
    m_pShade = nullptr;
}

bool CScenePopup::AddPicture(const char* file, float x, float y, int z, eng::Node* parent)
{
    return AddPictureInto(parent ? parent : m_pBox, file, x, y, 0.5f, 0.5f, z);
}

bool CScenePopup::AddPicture(const char* file, float x, float y, float anchorX, float anchorY, int z)
{
    return AddPictureInto(m_pBox, file, x, y, anchorX, anchorY, z);
}

bool CScenePopup::AddPictureInto(eng::Node* into, const char* file, float x, float y, float anchorX,
                                 float anchorY, int z)
{
    CKvSprite* sprite = CKvSprite::create(ImagePath(file).c_str());
    // Without a parent, this fails until Create has made the box.
    if (!sprite || !into)
        return false;
    sprite->setAnchorPoint(eng::Vec2(anchorX, anchorY));
    sprite->setPosition(eng::Vec2(x, y));
    into->addChild(sprite, z);
    return true;
}

eng::BitmapLabel* CScenePopup::AddLabel(const char* text, const char* font, float x, float y, int z,
                                        const eng::Color3B* colour, eng::Node* parent)
{
    eng::Node* into = parent ? parent : m_pBox;
    eng::BitmapLabel* label = eng::BitmapLabel::create(text ? text : "", FontPath(font));
    if (!label || !into)
        return nullptr;
    label->setAlignment(eng::TextAlignment::Center);
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    if (colour)
        label->setColor(*colour);
    label->setPosition(eng::Vec2(x, y));
    into->addChild(label, z);
    return label;
}

CKvButton* CScenePopup::AddButton(const char* name, int tag, float x, float y, eng::Ref* target,
                                  eng::SEL_MenuHandler selector, float anchorY)
{
    // The name "btn_help" loads buttons/btn_help_up.png and buttons/btn_help_down.png.
    const std::string base = std::string("buttons/") + name;
    CKvButton* button =
        CKvButton::createWithFile(ImagePath((base + "_up.png").c_str()).c_str(),
                                  ImagePath((base + "_down.png").c_str()).c_str(), target, selector);
    if (!button || !m_pMenu)
        return nullptr;
    button->setScale(1.f); // the box carries the scale
    // Buttons placed straight on a screen, as in CSceneSettings, pass the content scale here;
    // inside the box it would be applied twice.
    button->setBounceNormalScale(1.f);
    button->setAnchorPoint(eng::Vec2(0.5f, anchorY));
    button->setPosition(eng::Vec2(x, y));
    button->setTag(tag);
    m_pMenu->addChild(button, 0);
    return button;
}
