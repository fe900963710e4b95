// Common sounds and mixer set-up. Placeholder until the sound manager exists: logs only.

#include "Sounds.h"

#include "KvLog.h"

void LoadSounds()
{
    DebugLog("LoadSounds: no sound manager yet\n");
}

void UnloadSounds()
{
    DebugLog("UnloadSounds: no sound manager yet\n");
}

void SetupSoundMixer()
{
    DebugLog("SetupSoundMixer: no sound manager yet\n");
}
