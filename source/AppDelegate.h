// The application's lifecycle: what runs when the program has launched, when it goes to
// the background (window hidden, focus lost, or about to close) and comes back, and when it
// shuts down. The host creates one AppDelegate after the engine's director is up.
#pragma once

#include <functional>

namespace eng
{
class Scene;
}

class AppDelegate
{
public:
    using SceneFactory = std::function<eng::Scene*()>;

    AppDelegate();
    // Shutdown: the game state's services and sounds, then the framework library.
    virtual ~AppDelegate();

    // Starts the framework with the 768 by 1024 design, builds the game state and runs the
    // first scene. false when the game cannot start (GetStartupError says why).
    bool applicationDidFinishLaunching();
    // Stops the frame loop, pauses all sound and, once start-up has finished, saves the game
    // (the backup only after the main file was written).
    void applicationDidEnterBackground();
    // Restarts the frame loop and resumes sound. Nothing is reloaded.
    void applicationWillEnterForeground();

    bool isInBackground() const { return m_bInBackground; }
    // Result of the last background save: 1 saved, 0 failed, -1 nothing saved (start-up
    // not finished).
    int getLastSaveResult() const { return m_nLastSaveResult; }

    // The first scene: by default the game's own first screen. The host may replace it (the
    // framework showcase, a chosen level, the bot); when neither makes a scene, a plain
    // scene is run. drawnFirst: the scene needs no game state beyond InitGlobalServices (the
    // logo), so it is built and, in a window, drawn before the rest of the state is built
    // (InitGlobalState), which still comes before the scene's first frame runs.
    static void SetFirstSceneFactory(SceneFactory factory, bool drawnFirst = false);
    // The game's own first screen, once the saved game is loaded: the logo and loading
    // screen, which leads to the main menu.
    static eng::Scene* CreateDefaultFirstScene();

private:
    bool m_bLaunched = false;
    bool m_bInBackground = false;
    int m_nLastSaveResult = -1;
};
