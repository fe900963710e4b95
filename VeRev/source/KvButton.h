// The game's push button: a menu item with an idle, a pressed and an optional disabled
// picture, whose handler runs when released over it, and an optional slow endless pulse of
// its scale to draw attention. Screens put buttons into an engine menu, which tracks the
// touch, and tell them apart by their tags.
#pragma once

#include "engine/Menu.h"

class CKvButton : public eng::MenuItemSprite
{
public:
    // Pictures from files (a null or empty disabled name: no disabled picture) and the
    // handler; autoreleased, or null when a picture cannot be loaded.
    static CKvButton* createWithFile(const char* normal, const char* selected, const char* disabled,
                                     eng::Ref* target, eng::SEL_MenuHandler selector);
    static CKvButton* createWithFile(const char* normal, const char* selected, eng::Ref* target,
                                     eng::SEL_MenuHandler selector);
    static CKvButton* createWithFile(const char* normal, const char* selected, const char* disabled,
                                     const eng::MenuCallback& callback);
    ~CKvButton() override;

    // Wants the pulse or not, and starts or stops it accordingly.
    void setBouncing(bool on);
    // Starts the pulse (when none runs) or stops it and restores the normal scale.
    void setBounce(bool on);
    // True while a pulse runs.
    bool isBouncing() const { return m_pPulse != nullptr; }
    bool wantsBouncing() const { return m_bBouncing; }
    // A bouncing button stops pulsing while disabled and starts again when enabled.
    void setEnabled(bool enabled) override;

    // Stored for the next pulse; a running pulse keeps its values.
    void setBounceNormalScale(float scale) { m_fNormalScaleX = m_fNormalScaleY = scale; }
    void setBounceNormalScaleX(float scale) { m_fNormalScaleX = scale; }
    void setBounceNormalScaleY(float scale) { m_fNormalScaleY = scale; }
    void setBounceScale(float shrink, float grow);
    void setBounceScaleX(float shrink, float grow);
    void setBounceScaleY(float shrink, float grow);
    void setBounceTime(float seconds) { m_fBounceTime = seconds; }

    float getBounceNormalScaleX() const { return m_fNormalScaleX; }
    float getBounceNormalScaleY() const { return m_fNormalScaleY; }
    float getBounceTime() const { return m_fBounceTime; }

    const char* typeName() const override { return "CKvButton"; }

protected:
    CKvButton();
    bool initWithFiles(const char* normal, const char* selected, const char* disabled,
                       const eng::MenuCallback& callback);

private:
    bool m_bBouncing = false;
    float m_fNormalScaleX = 1.0f;
    float m_fNormalScaleY = 1.0f;
    float m_fShrinkX = 0.95f, m_fShrinkY = 0.95f;
    float m_fGrowX = 1.05f, m_fGrowY = 1.05f;
    float m_fBounceTime = 1.0f;
    eng::Action* m_pPulse = nullptr; // retained while it runs
};
