// The first-time bubbles: the tip pictures and the text bubbles shown by the game screen's
// lessons and level-complete popup, the level map, its level popup and the category list,
// and which g_bSeenTutorial entry records each. The factories return new autoreleased
// sprites for the caller to place and add, or null (the missing picture is named by the
// engine's load report). Main thread only.
#pragma once

#include <string>

#include "engine/Types.h"

namespace eng
{
class Node;
} // namespace eng

// The entries of g_bSeenTutorial.
enum eSeenTutorial
{
    kSeenMapTutorial = 0,           // the level map's tip
    kSeenLevelPopupTutorial = 1,    // the tip on a started level's popup
    kSeenLevelCompleteTutorial = 2, // the tip on the first level-complete popup
    kSeenCategoryTutorial = 3,      // the category list's bubble
    kSeenGameTutorial = 4,          // the first game's lessons
};

// A picture of the tutorials folder of the image directory.
std::string TutorialImagePath(const char* name);

// First-time tip pictures: 0 the level map, 1 the level popup, 2 the level-complete popup.
// Null for another index or a missing picture.
eng::Node* CreateTutorial(int index);
// A speech bubble with centred text: the plain bubble, or with shaped set the bubble of
// shape 1 to 4 (its tail's corner). Null when the picture is missing.
eng::Node* CreateTextTutorial(const char* text, int shape, bool shaped);

// Whether a window point lies on a bubble's picture (a tap there puts it away).
bool IsPointOnBubble(const eng::Node* bubble, const eng::Vec2& point);
