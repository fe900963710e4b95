// A popup of the status screens, the category list and the level map: a shade over the
// screen, a box that drops in from above the screen with a bounce (or stands in the middle at
// once) and the box's own menu. Children are placed in box
// units (design units, y up, anchor (0.5, 0.5)); the box carries the content scale. The
// screen's layer owns every node (they are its children); the popup holds the slide while it
// runs. Main thread only.
#pragma once

#include "engine/Action.h"
#include "engine/Menu.h"

namespace eng
{
class BitmapLabel;
class Node;
class Sprite;
} // namespace eng

class CKvButton;

class CScenePopup
{
public:
    CScenePopup() = default;
    ~CScenePopup();
    CScenePopup(const CScenePopup&) = delete;
    CScenePopup& operator=(const CScenePopup&) = delete;

    // Shade (black, alpha) at shadeZ and the box at shadeZ + 1 just above the screen, on
    // layer; false (nothing left) when a node cannot be made.
    bool Create(eng::Node* layer, int shadeAlpha, int shadeZ);
    // The box drops to the middle of the screen in 0.8 s with a bounce.
    void SlideIn();
    // The box stands in the middle of the screen at once, without the drop.
    void PlaceInMiddle();
    // Releases the slide once it is over; true when the popup has settled.
    bool Update();
    bool IsSettled() const { return !m_pSlide; }
    // Removes the shade and the box with their actions.
    void Destroy();

    bool IsUp() const { return m_pBox != nullptr; }
    eng::Node* Box() const { return m_pBox; }
    eng::Menu* Menu() const { return m_pMenu; }

    // A picture from the image folder, a centred label in a font of the font folder (coloured
    // when colour is given), or a button from "buttons/<name>_up.png" and "_down.png" in the
    // box's menu; into parent instead of the box where one is given. False or null when the
    // file cannot be loaded; the label and the button are returned for the caller to keep.
    bool AddPicture(const char* file, float x, float y, int z, eng::Node* parent = nullptr);
    eng::BitmapLabel* AddLabel(const char* text, const char* font, float x, float y, int z,
                               const eng::Color3B* colour, eng::Node* parent = nullptr);
    CKvButton* AddButton(const char* name, int tag, float x, float y, eng::Ref* target,
                         eng::SEL_MenuHandler selector, float anchorY = 0.5f);

private:
    eng::Node* m_pLayer = nullptr;
    eng::Sprite* m_pShade = nullptr;
    eng::Node* m_pBox = nullptr;
    eng::Menu* m_pMenu = nullptr;
    eng::RefPtr<eng::Action> m_pSlide; // held while it runs
};
