// The framework showcase: a bouncing button that plays a click and launches fireworks,
// a sprite sheet in each of the ten play modes, music, and the back key to quit. Runs with
// whatever generated pictures exist; missing ones are drawn as plain panels.
#pragma once

namespace eng
{
class Scene;
}

namespace host
{

eng::Scene* CreateDemoScene();

} // namespace host
