// The settings, help and credits screens on a headless engine with the desktop host's real
// services behind the bridge: links and mail drafts are recorded (program and arguments)
// instead of started, and the programs the host looks for come from a scratch folder that is
// the whole PATH, so no test sees or starts what this machine has installed.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../scene/SceneFixture.h"
#include "DesktopServices.h"
#include "HostMethods.h"
#include "KvBuildSettings.h"
#include "KvHostBridge.h"
#include "KvSoundManager.h"
#include "Sounds.h"
#include "screens/SceneCredits.h"
#include "screens/SceneHelp.h"
#include "screens/SceneMenu.h"
#include "screens/SceneSettings.h"

#include "engine/AudioEngine.h"
#include "engine/Navigation.h"
#include "engine/Sprite.h"

namespace overlayfx
{

// An environment variable set for one test and put back afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old)
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::string m_old;
    bool m_had = false;
};

// The desktop host as the game meets it, with a PATH of fake programs.
class DesktopHost
{
public:
    DesktopHost()
        : m_bin(MakeBin()), m_path("PATH", m_bin.c_str()), m_browser("BROWSER", nullptr),
          m_mail("TILEQUILL_SUPPORT_EMAIL", "help@example.org"),
          m_privacy("TILEQUILL_PRIVACY_HOST", "https://privacy.example.org/")
    {
        CKvHostBridge::Clear();
        host::RegisterDesktopHostMethods();
        host::SetUrlLauncher(
            [this](const std::vector<std::string>& argv)
            {
                started.push_back(argv);
                return true;
            });
    }
    ~DesktopHost()
    {
        host::SetUrlLauncher(nullptr);
        CKvHostBridge::Clear();
        std::error_code ec;
        std::filesystem::remove_all(m_bin, ec);
    }

    // A program in the fake PATH: a shell script with this body.
    void AddProgram(const std::string& name, const std::string& body)
    {
        const std::string path = m_bin + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
    }
    // A desktop that names a mail program for mailto: addresses.
    void AddMailProgram()
    {
        AddProgram("xdg-email", "exit 0");
        AddProgram("xdg-mime", "echo mail-client.desktop");
    }
    std::string Bin() const { return m_bin; }

    std::vector<std::vector<std::string>> started; // what the host would have started

private:
    static std::string MakeBin()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tq_screens_bin_XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        return made ? made : "";
    }

    std::string m_bin;
    ScopedEnv m_path;
    ScopedEnv m_browser;
    ScopedEnv m_mail;
    ScopedEnv m_privacy;
};

// The first node under root (the running scene when null) of type T.
template <class T> T* Find(eng::TestHarness& harness, eng::Node* root = nullptr)
{
    return dynamic_cast<T*>(harness.find([](eng::Node* n) { return dynamic_cast<T*>(n) != nullptr; }, root));
}

// The running scene holds a game screen.
inline bool RunningSceneIsGame(eng::TestHarness& harness)
{
    return Find<CSceneGame>(harness) != nullptr;
}

// The running scene is the main menu.
inline bool RunningSceneIsMainMenu(eng::TestHarness& harness)
{
    return Find<CSceneMenu>(harness) != nullptr;
}

inline eng::Node* ItemOf(eng::Menu* menu, int tag)
{
    return menu ? menu->getChildByTag(tag) : nullptr;
}

// Leaves the credits by their back button or the back key: true when the main menu has
// replaced them.
inline bool LeaveCredits(scenefx::SceneFixture& fx, CSceneCredits* credits, bool backKey)
{
    if (backKey)
        fx.harness().pressBack();
    else if (!fx.Tap(ItemOf(Find<eng::Menu>(fx.harness(), credits), kTagCreditsBack)))
        return false;
    fx.Frames(3);
    return Find<CSceneCredits>(fx.harness()) == nullptr && RunningSceneIsMainMenu(fx.harness());
}

// The label texts under a node, in tree order.
inline std::vector<std::string> LabelTexts(eng::TestHarness& harness, eng::Node* root)
{
    std::vector<std::string> texts;
    for (eng::Node* n :
         harness.findAll([](eng::Node* n) { return dynamic_cast<eng::BitmapLabel*>(n) != nullptr; }, root))
        texts.push_back(static_cast<eng::BitmapLabel*>(n)->getString());
    return texts;
}

} // namespace overlayfx
