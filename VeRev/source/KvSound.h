// One loaded sound: the background music track or an effect, played through the engine's
// audio engine. Created and shared through CKvSoundManager, which counts its owners.
// Volumes are the manager's mixer's business. Main thread only.
#pragma once

class CKvSound
{
public:
    // A sound of a file (a full path or an "assets/..." path); null when the file does
    // not exist. The audio engine preloads it. The reference count starts at 0.
    static CKvSound* Create(const char* path, bool isMusic);
    // Warns when owners remain; music stops and is released, an effect is unloaded.
    virtual ~CKvSound();

    // Music replaces any track playing; an effect first stops its own last instance, so a
    // sound never overlaps itself.
    void Play(bool loop);
    void Stop();
    void Pause();
    void Resume();
    // Music: whether the track plays. Effects: always false.
    bool IsPlaying() const;

    const char* GetName() const { return m_szName; }
    bool IsMusic() const { return m_bIsMusic; }
    int GetRefCount() const { return m_nRefCount; }
    void AddRef() { ++m_nRefCount; }
    // Returns the count left.
    int RemoveRef() { return --m_nRefCount; }
    // Instance id of the effect last started, 0 when none.
    unsigned int GetEffectInstance() const { return m_uEffectInstance; }

private:
    CKvSound(const char* path, bool isMusic);
    CKvSound(const CKvSound&) = delete;
    CKvSound& operator=(const CKvSound&) = delete;

    char* m_szName = nullptr;
    bool m_bIsMusic = false;
    int m_nRefCount = 0;
    unsigned int m_uEffectInstance = 0;
};
