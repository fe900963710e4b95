// A popup of the status screens, the category list, the level map and the game screen: a
// shade over the screen (where the popup has one), a box that drops in from above the screen
// with a bounce (or slides from and to another height, or stands in the middle at once) and
// the box's own menu. Children are placed in box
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
    // The same with the box at height startY (window points); no shade when shadeAlpha is 0.
    bool Create(eng::Node* layer, int shadeAlpha, int shadeZ, float startY);
    // The box drops to the middle of the screen in 0.8 s with a bounce.
    void SlideIn();
    // The box slides to height y (window points) in the given time, bouncing where asked.
    void SlideTo(float y, bool bounce, float seconds);
    // The box stands in the middle of the screen at once, without the drop.
    void PlaceInMiddle();
    // Releases the slide once it is over; true when the popup has settled.
    bool Update();
    bool IsSettled() const { return !m_pSlide; }
    // Removes the shade and the box with their actions.
    void Destroy();

    bool IsUp() const { return m_pBox != nullptr; }
    eng::Node* Box() const { return m_pBox; }
    eng::Sprite* Shade() const { return m_pShade; }
    eng::Menu* Menu() const { return m_pMenu; }
    eng::Action* Slide() const { return m_pSlide.get(); }
    // The box's height where it stands in the middle of the screen: the design's middle, as
    // the screen's height and the content scale place it.
    static float MiddleY();

    // A picture from the image folder, a centred label in a font of the font folder (coloured
    // when colour is given), or a button from "buttons/<name>_up.png" and "_down.png" in the
    // box's menu; into parent instead of the box where one is given. False or null when the
    // file cannot be loaded; the label and the button are returned for the caller to keep.
    bool AddPicture(const char* file, float x, float y, int z, eng::Node* parent = nullptr);
    // A picture from the image folder at anchor (anchorX, anchorY) in the box.
    bool AddPicture(const char* file, float x, float y, float anchorX, float anchorY, int z);
    eng::BitmapLabel* AddLabel(const char* text, const char* font, float x, float y, int z,
                               const eng::Color3B* colour, eng::Node* parent = nullptr);
    CKvButton* AddButton(const char* name, int tag, float x, float y, eng::Ref* target,
                         eng::SEL_MenuHandler selector, float anchorY = 0.5f);

private:
    bool AddPictureInto(eng::Node* into, const char* file, float x, float y, float anchorX, float anchorY,
                        int z);

    eng::Node* m_pLayer = nullptr;
    eng::Sprite* m_pShade = nullptr;
    eng::Node* m_pBox = nullptr;
    eng::Menu* m_pMenu = nullptr;
    eng::RefPtr<eng::Action> m_pSlide; // held while it runs
};
