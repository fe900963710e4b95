// Push buttons with the bounce pulse.

#include "KvButton.h"

#include "VeRev.h"

#include "engine/Action.h"
#include "engine/Sprite.h"

// Builds a menu item from two or three sprites and can run an endless shrink and grow action on
// its scale. The factories all end in initWithFiles, which loads the pictures before the base
// class is initialised. Two things are tracked apart: m_bBouncing is the wish, m_pPulse the
// running action, so setEnabled can stop the pulse and bring it back. The button holds its own
// reference to the action, given up in setBounce or in the destructor.
CKvButton::CKvButton() : m_fNormalScaleX(VeRev::g_fContentScaleX), m_fNormalScaleY(VeRev::g_fContentScaleY) {}

CKvButton::~CKvButton()
{
    // Stopped first, while the button's own reference still keeps the action alive.
    if (m_pPulse)
    {
        stopAction(m_pPulse);
        m_pPulse->release();
        m_pPulse = nullptr;
    }
}

bool CKvButton::initWithFiles(const char* normal, const char* selected, const char* disabled,
                              const eng::MenuCallback& callback)
{
    if (!normal || !selected)
        return false;
    eng::Sprite* normalSprite = eng::Sprite::create(normal);
    eng::Sprite* selectedSprite = eng::Sprite::create(selected);
    eng::Sprite* disabledSprite = nullptr;
    // A disabled picture is optional, but once named it must load, or the whole button fails.
    if (disabled && *disabled)
    {
        disabledSprite = eng::Sprite::create(disabled);
        if (!disabledSprite)
            return false;
    }
    if (!normalSprite || !selectedSprite)
        return false;
    return initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback);
}

CKvButton* CKvButton::createWithFile(const char* normal, const char* selected, const char* disabled,
                                     const eng::MenuCallback& callback)
{
    CKvButton* button = new CKvButton();
    return eng::autoreleaseIfInit(button, button->initWithFiles(normal, selected, disabled, callback));
}

CKvButton* CKvButton::createWithFile(const char* normal, const char* selected, const char* disabled,
                                     eng::Ref* target, eng::SEL_MenuHandler selector)
{
    CKvButton* button = createWithFile(normal, selected, disabled, eng::MenuCallback());
    // The button was made with an empty callback; the target and selector take its place only when
    // both are given.
    if (button && target && selector)
        button->setTarget(target, selector);
    return button;
}

CKvButton* CKvButton::createWithFile(const char* normal, const char* selected, eng::Ref* target,
                                     eng::SEL_MenuHandler selector)
{
    return createWithFile(normal, selected, nullptr, target, selector);
}

void CKvButton::setBouncing(bool on)
{
    m_bBouncing = on;
    setBounce(on);
}

void CKvButton::setBounce(bool on)
{
    if (on && !m_pPulse)
    {
        // The factors multiply the normal scale: with a normal scale of 2 and the default factors
        // the pulse runs between 1.9 and 2.1, one second each way.
        eng::ActionInterval* shrink =
            eng::ScaleTo::create(m_fBounceTime, m_fShrinkX * m_fNormalScaleX, m_fShrinkY * m_fNormalScaleY);
        eng::ActionInterval* grow =
            eng::ScaleTo::create(m_fBounceTime, m_fGrowX * m_fNormalScaleX, m_fGrowY * m_fNormalScaleY);
        eng::Action* pulse = eng::RepeatForever::create(eng::Sequence::create(shrink, grow, nullptr));
        if (!pulse)
            return;
        m_pPulse = pulse;
        // This reference keeps m_pPulse valid for the later stopAction, whatever the node does
        // with its own.
        m_pPulse->retain();
        runAction(m_pPulse);
    }
    else if (!on && m_pPulse)
    {
        stopAction(m_pPulse);
        m_pPulse->release();
        m_pPulse = nullptr;
        // The pulse can be stopped at any point between the two scales, so the normal one is put
        // back explicitly.
        setScaleX(m_fNormalScaleX);
        setScaleY(m_fNormalScaleY);
    }
}

void CKvButton::setEnabled(bool enabled)
{
    // Calls setBounce and not setBouncing, which would overwrite the wish and leave nothing to
    // restart from.
    if (m_bBouncing)
        setBounce(enabled);
    eng::MenuItemSprite::setEnabled(enabled);
}

void CKvButton::setBounceScale(float shrink, float grow)
{
    setBounceScaleX(shrink, grow);
    setBounceScaleY(shrink, grow);
}

void CKvButton::setBounceScaleX(float shrink, float grow)
{
    m_fShrinkX = shrink;
    m_fGrowX = grow;
}

void CKvButton::setBounceScaleY(float shrink, float grow)
{
    m_fShrinkY = shrink;
    m_fGrowY = grow;
}
