// The process-wide sound registry: sounds shared by path with reference counts, the
// three-channel mixer (master, music, effects) and pause/resume of all audio when the
// application leaves and re-enters the foreground. An engine node so it can be attached to
// the director; it draws nothing. Main thread only.
#pragma once

#include "KvSound.h"

#include "engine/Node.h"

enum eMixerType
{
    kMixerMaster = 0,
    kMixerMusic = 1,
    kMixerEffects = 2,
    kMixerCount = 3
};

class CKvSoundManager : public eng::Node
{
public:
    static constexpr int kMaxSounds = 256;

    // The single instance, created and retained on first use.
    static CKvSoundManager* SharedSoundManager();

    // Attaches the manager to the director (once).
    void Init();
    // Detaches it and ends the audio engine.
    void Shutdown();
    bool IsInitialised() const { return m_bInitialised; }

    // The registered sound of this exact path, or a new one (registered when there is
    // room); its count goes up by one. Null when the file is missing.
    CKvSound* Create(const char* path, bool isMusic);
    // One owner fewer; at 0 the sound leaves the registry and is deleted. Null does nothing.
    void Destroy(CKvSound* sound);
    void Destroy(const char* path);
    CKvSound* Find(const char* path) const;
    int FindIndex(const char* path) const;
    void Play(const char* path, bool loop);
    void Stop(const char* path);
    // Stops every registered sound, then every effect of the audio engine.
    void StopAll();

    // Stores a channel's volume (0 to 1) and applies master times music and master times
    // effects to the audio engine.
    void SetMixerVolume(eMixerType mixer, float volume);
    float GetMixerVolume(eMixerType mixer) const;
    // Pauses music and effects and silences both; Resume brings back the mixer's volumes.
    void Pause();
    void Resume();

    // Registry append (ignored when full or null) and remove-and-close-gap.
    void AddSound(CKvSound* sound);
    void RemoveSound(CKvSound* sound);
    int GetSoundCount() const { return m_nSoundCount; }

    void draw(eng::Renderer&, const eng::AffineTransform&) override {}
    const char* typeName() const override { return "CKvSoundManager"; }

private:
    CKvSoundManager() = default;
    ~CKvSoundManager() override = default;

    bool m_bInitialised = false;
    float m_fMixerVolume[kMixerCount] = {0.0f, 0.0f, 0.0f};
    int m_nSoundCount = 0;
    CKvSound* m_pSounds[kMaxSounds] = {};
};
