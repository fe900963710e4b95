// The bubble factories of the first-time tutorials, shared by the game screen and the level
// map and category screens: the tip pictures and the text bubbles with their words on them.
#include "TutorialBubbles.h"

#include <cstdio>

#include "KvSprite.h"
#include "VeRev.h"
#include "engine/Label.h"
#include "engine/Node.h"

namespace
{

const eng::Color3B kBubbleText = {0, 11, 77};
// Room kept free at each side of a bubble's text.
const float kBubbleMargin = 14.f;

} // namespace

std::string TutorialImagePath(const char* name)
{
    return std::string(VeRev::g_szAppImageResDir) + "/tutorials/" + name;
}

eng::Node* CreateTutorial(int index)
{
    static const char* const kTips[] = {"tutorial_first_level_select.png", "tutorial_first_level.png",
                                        "tutorial_first_level_complete.png"};
    if (index < 0 || index > 2)
        return nullptr;
    return CKvSprite::create(TutorialImagePath(kTips[index]).c_str());
}

eng::Node* CreateTextTutorial(const char* text, int shape, bool shaped)
{
    char name[64];
    eng::Vec2 at(150.f, 154.f);
    if (shaped)
    {
        if (shape < 1)
            shape = 1;
        std::snprintf(name, sizeof(name), "tutorial_blank_%d.png", shape);
        at = (shape == 3 || shape == 4) ? eng::Vec2(150.f, 148.f) : eng::Vec2(150.f, 372.f);
    }
    else
    {
        std::snprintf(name, sizeof(name), "tutorial_bubble_blank.png");
    }
    CKvSprite* bubble = CKvSprite::create(TutorialImagePath(name).c_str());
    if (!bubble)
        return nullptr;
    eng::BitmapLabel* label = eng::BitmapLabel::create(
        text ? text : "", std::string(VeRev::g_szAppFontDir) + "/futura_condensed_bold_white_36.fnt");
    if (label)
    {
        label->setAlignment(eng::TextAlignment::Center);
        label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        label->setColor(kBubbleText);
        label->setPosition(at);
        // A long line is narrowed to stay inside the bubble.
        const float room = bubble->getContentSize().width - 2.f * kBubbleMargin;
        const float width = label->getContentSize().width;
        if (room > 0.f && width > room)
            label->setScale(room / width);
        bubble->addChild(label);
    }
    return bubble;
}

bool IsPointOnBubble(const eng::Node* bubble, const eng::Vec2& point)
{
    if (!bubble || !bubble->isVisible())
        return false;
    const eng::Vec2 local = bubble->convertToNodeSpace(point);
    const eng::Size size = bubble->getContentSize();
    return local.x >= 0.f && local.y >= 0.f && local.x < size.width && local.y < size.height;
}
