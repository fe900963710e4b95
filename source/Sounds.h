// The 23 common sounds of g_pSoundList and the mixer volumes set at start-up.
#pragma once

// Indices of g_pSoundList the screens play by name.
constexpr int kSoundMusic01 = 0;
constexpr int kSoundButton01 = 2;
constexpr int kSoundButton02 = 3;
constexpr int kSoundSwoosh01 = 9;
constexpr int kSoundSwoosh02 = 10;
constexpr int kSoundCoin01 = 16;

// Plays common sound index once; a missing sound is skipped.
void PlayCommonSound(int index);
// Creates g_pSoundList from g_szCommonSounds (music 0 streamed, the rest effects).
void LoadSounds();
// Destroys every handle of g_pSoundList and clears it.
void UnloadSounds();
// Master 1.0; music 0.6 (0 when muted); effects 1.0 (0 when muted).
void SetupSoundMixer();
