// The 23 common sounds of the game and the mixer volumes, over the framework's sound
// manager. A missing file leaves its handle null; every player checks before playing.

#include "Sounds.h"

#include "Globals.h"
#include "KvFile.h"
#include "KvSoundManager.h"
#include "VeRev.h"

#include <cstdio>

void SetupSoundMixer()
{
    CKvSoundManager* manager = CKvSoundManager::SharedSoundManager();
    manager->SetMixerVolume(kMixerMaster, 1.0f);
    manager->SetMixerVolume(kMixerMusic, g_bMuteMusic ? 0.0f : 0.6f);
    manager->SetMixerVolume(kMixerEffects, g_bMuteAudio ? 0.0f : 1.0f);
}

void LoadSounds()
{
    CKvSoundManager* manager = CKvSoundManager::SharedSoundManager();
    for (int i = 0; i < kNumCommonSounds; ++i)
    {
        char name[CKvFile::kPathSize + 64];
        char path[CKvFile::kPathSize];
        int n = std::snprintf(name, sizeof(name), "%s/%s", VeRev::g_szAppSoundDir, g_szCommonSounds[i]);
        path[0] = '\0';
        if (n > 0 && static_cast<size_t>(n) < sizeof(name))
            CKvFile::GetFileWithResPath(path, name, sizeof(path));
        // Sound 0 is the streamed background music; the rest are effects.
        g_pSoundList[i] = path[0] ? manager->Create(path, i == 0) : nullptr;
    }
}

void UnloadSounds()
{
    CKvSoundManager* manager = CKvSoundManager::SharedSoundManager();
    for (int i = 0; i < kNumCommonSounds; ++i)
    {
        manager->Destroy(g_pSoundList[i]);
        g_pSoundList[i] = nullptr;
    }
}
