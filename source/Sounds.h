// The 23 common sounds of g_pSoundList and the mixer volumes set at start-up.
#pragma once

// Creates g_pSoundList from g_szCommonSounds (music 0 streamed, the rest effects).
void LoadSounds();
// Destroys every handle of g_pSoundList and clears it.
void UnloadSounds();
// Master 1.0; music 0.6 (0 when muted); effects 1.0 (0 when muted).
void SetupSoundMixer();
