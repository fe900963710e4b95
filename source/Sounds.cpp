// The 23 common sounds of the game and the mixer volumes, over the framework's sound
// manager. A missing file leaves its handle null; every player checks before playing.

#include "Sounds.h"

#include "Globals.h"
#include "KvFile.h"
#include "KvSound.h"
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
        const std::string name = std::string(VeRev::g_szAppSoundDir) + "/" + g_szCommonSounds[i];
        const std::string path = CKvFile::GetFileWithResPath(name.c_str());
        // Sound 0 is the streamed background music; the rest are effects.
        g_pSoundList[i] = path.empty() ? nullptr : manager->Create(path.c_str(), i == 0);
    }
}

void PlayCommonSound(int index)
{
    if (index >= 0 && index < kNumCommonSounds && g_pSoundList[index])
        g_pSoundList[index]->Play(false);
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
