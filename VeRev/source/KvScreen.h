// Library start-up and shutdown, the scale factors from the design space (768 by 1024,
// origin top-left, y down) to the engine's window points, node placement in design units,
// menu enabling, cache purging, the window size, screenshots and the last-error slot.
// Main thread only. The globals these fill live in VeRev.h.
#pragma once

#include "engine/Types.h"

namespace eng
{
class Menu;
class Node;
} // namespace eng

// Starts the library for a design size: logging, random seeds, the device query, the
// file paths, the scale factors, the sound manager and the HTTP library. Always true.
// Needs an initialised engine director (its window size and content scale are read).
bool VeRevInit(int designWidth, int designHeight);
// Ends the HTTP client and libcurl, shuts the sound manager down and closes the default log file.
void VeRevShutdown();
// The device query of start-up: window size, the host's model string and its readable
// name, the content centre and the engine's content scale.
void VeRevSetAndroidPlatform();
// Computes the position, content and common scale factors for a design size.
void KvSetContentScale(int designWidth, int designHeight);

// Makes VeRevInit seed srand48 with this value instead of the clock (reproducible runs).
void KvSetRandomSeedOverride(long seed);
void KvClearRandomSeedOverride();

// Readable name and code of a raw model string (the model table); unknown models keep
// their raw string as the name and get code 50.
void KvLookupModel(const char* rawModel, char* nameOut, int nameSize, unsigned int* codeOut);

// Placement in design units; a null node does nothing. The position becomes
// (trunc(x * posScaleX + 0.5), height - trunc(y * posScaleY + 0.5)) in window points.
void KvSetNodePosAnchor(eng::Node* node, int x, int y, float anchorX, float anchorY);
// ...and scale = (scaleX, scaleY) times the common scale.
void KvSetNodePosAnchorScaleCommon(eng::Node* node, int x, int y, float anchorX, float anchorY, float scaleX,
                                   float scaleY);
// ...and scale = (scaleX, scaleY) times the content scale.
void KvSetNodePosAnchorScaleContent(eng::Node* node, int x, int y, float anchorX, float anchorY, float scaleX,
                                    float scaleY);
// ...and both scales = scale times the horizontal (XX) or vertical (YY) content scale.
void KvSetNodePosAnchorScaleContentXX(eng::Node* node, int x, int y, float anchorX, float anchorY,
                                      float scale);
void KvSetNodePosAnchorScaleContentYY(eng::Node* node, int x, int y, float anchorX, float anchorY,
                                      float scale);

// Scales a node uniformly to scale, or less where its content would be wider than maxWidth
// in its parent's units (a number that must fit its box); returns the scale set. Null does
// nothing and returns 0.
float KvFitNodeWidth(eng::Node* node, float scale, float maxWidth);

// Enables or disables every item of the menu, then the menu itself. Null does nothing.
void KvSetMenuEnabled(eng::Menu* menu, bool enabled);

// Cache purging flags for KvPurgeData.
constexpr int kKvPurgeSpriteFrames = 1;
constexpr int kKvPurgeTextures = 2;
constexpr int kKvPurgeFonts = 4;
// Purges the sprite-frame cache (1), the texture cache (2) and the cached fonts (4).
void KvPurgeData(int flags);

// The engine's window size; for model code 30 the height is the content height.
eng::Size KvGetWinSize();

// Renders the running scene and saves it in the documents directory under fileName, as
// JPEG for ".jpg" and PNG for ".png"; any other extension saves nothing.
void KvSaveScreenshot(const char* fileName);

// The last error: a code and a copy of the text (at most 255 characters, "" for null).
void KvSetLastError(int code, const char* text);
// Copies the text into buffer (when not null; it must hold 256 bytes) and returns the code.
int KvGetLastError(char* buffer);
