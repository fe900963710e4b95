// Start-up and shutdown of the game state: the service objects, the asset directories, the
// phrase lists and level records, the saved game (or its fallbacks), the sounds and the board
// geometry; and why a start could not finish. Above the rules, the saved game and the server
// data it starts, so the state itself (Globals) depends on none of them.

#include "GameStart.h"

#include "Categories.h"
#include "Globals.h"
#include "KvAnalytics.h"
#include "KvBuildSettings.h"
#include "KvDevice.h"
#include "KvFile.h"
#include "KvGameNetwork.h"
#include "KvLog.h"
#include "KvNotice.h"
#include "KvUtils.h"
#include "PreloadedAssets.h"
#include "Settings.h"
#include "Sounds.h"
#include "VeRev.h"
#include "server/DataServer.h"

#include <string>

namespace
{

// Why the last InitGlobals could not finish; "" after a good start.
std::string s_startupError;
// The longest name the game writes into the documents directory: the backup's side file,
// with the largest process id and a ten-digit serial.
const char* kLongestDocFileName = "backup_tquill1.dat.4194304-4294967295.new";
const char* kNoticeFont = "futura_condensed_bold_white_24_shadow_black_2.fnt";

} // namespace

const char* GetStartupError()
{
    return s_startupError.c_str();
}

void SetStartupError(const std::string& text)
{
    s_startupError = text;
}

bool InitGlobals()
{
    InitGlobalServices();
    return InitGlobalState();
}

void InitGlobalServices()
{
    s_startupError.clear();
    g_bSafeToSaveData = false; // until this start has finished
    CSettings::ResetLastSaveResult();
    // Service objects live from start-up to shutdown; a second call keeps them.
    if (!g_pGameNetwork)
    {
        g_pGameNetwork = new CKvGameNetwork();
        if (!g_pGameNetwork->IsLoggedIn())
            g_pGameNetwork->Login();
    }
    if (!g_pAnalytics)
    {
        g_pAnalytics = new CKvAnalytics();
        g_pAnalytics->init(KvSettingAnalyticsKey());
    }

    // The server data; the logo screen starts it (CDataServer::Init) before any download.
    if (!g_pDataServer)
        g_pDataServer = new CDataServer();

    SetupAssetDirectories();
    // Notices to the player (a save that failed) are written in the game's small print.
    CKvNotice::SetFont((std::string(VeRev::g_szAppFontDir) + "/" + kNoticeFont).c_str());

    KvGetVersionString(g_szVersion, sizeof(g_szVersion));
    KvGetBuildString(g_szBuildVersion, sizeof(g_szBuildVersion));
}

bool InitGlobalState()
{
    // Every puzzle needs a phrase: without the phrase lists the game cannot be played.
    CCategories* categories = CCategories::GetInstance();
    const bool listed = categories->Load();
    InitLevelRecords();
    if (!listed || categories->GetNumCategories() < kNumCategories)
    {
        s_startupError = "the phrase lists cannot be loaded: " +
                         (listed ? std::string(g_szAppDataDir) + "/categories.txt lists " +
                                       std::to_string(categories->GetNumCategories()) + " categories, not " +
                                       std::to_string(kNumCategories)
                                 : categories->GetLoadError());
        KvReport("%s", s_startupError.c_str());
        return false;
    }

    for (bool& b : g_bCategoryUnlocked)
        b = false;
    g_bCategoryUnlocked[0] = true;
    for (int& n : g_nBoosterCounts)
        n = 0;
    for (bool& b : g_bSeenTutorial)
        b = false;
    g_nDailyChallengeSolved = 0;
    for (int i = 0; i < kNumCategorySlots; ++i)
    {
        g_bSeenCategoryComplete[i] = false;
        g_bNewCategory[i] = false;
    }
    g_bNewCategory[13] = true;
    g_dwNextLifeTime = KvGetTimeInSeconds();

    KvGetOSVersion(&g_nOSMajor, &g_nOSMinor, &g_nOSRevision);

    // A documents directory that cannot hold the saved game stops the start here, before
    // anything is read or written.
    if (!CKvFile::CheckDocPath(kLongestDocFileName, &s_startupError))
    {
        KvReport("%s", s_startupError.c_str());
        return false;
    }
    if (!LoadGameAtStartUp(s_startupError))
    {
        KvReport("%s", s_startupError.c_str());
        return false;
    }

    SetupSoundMixer();
    LoadSounds();

    SetupBoardGeometry();

    for (int& cell : g_nGameBoard)
        cell = 1;

    g_bSafeToSaveData = true;
    return true;
}

void UnloadGlobals()
{
    UnloadSounds();
    UnloadPreloadedAssets();
    delete g_pGameNetwork;
    g_pGameNetwork = nullptr;
    delete g_pAnalytics;
    g_pAnalytics = nullptr;
    if (g_pDataServer)
        g_pDataServer->release();
    g_pDataServer = nullptr;
}
