// Music and sound effects over SDL2_mixer.
//
// Background music is streamed (one track at a time); effects are decoded into memory at
// their first play and played as instances identified by an unsigned id (never 0; ids are
// not reused, so stopping a finished instance never hits another one). Volumes are 0..1.
// Nothing waits for the sound card at start-up: the device opens, and preloaded effects'
// files are read (decoding waits for the first play), when the frame loop has time to
// spare (preparePending) or when something first plays; a long sound
// preloaded as an effect (over kLongSoundBytes of file, a music track) waits for its first
// play, so an unplayed track costs no memory. When no audio device can be opened, or
// when setSilent(true) is called before first use (tests), a silent device takes its place:
// every call still succeeds, state (playing, paused, volumes) is kept, and each call is
// recorded in getLog() (at least the latest 10,000) so tests can check what was played. The
// game never fails or aborts for want of sound. end() closes the device and frees every sound.
#pragma once

#include <string>
#include <vector>

namespace eng
{

struct AudioEvent
{
    enum class Kind
    {
        PreloadMusic,
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        MusicVolume,
        PreloadEffect,
        PlayEffect,
        StopEffect,
        PauseEffect,
        ResumeEffect,
        PauseAllEffects,
        ResumeAllEffects,
        StopAllEffects,
        EffectsVolume,
        UnloadEffect
    };
    Kind kind;
    std::string path; // resolved path for file calls, else empty
    bool loop = false;
    unsigned id = 0;    // effect instance for effect calls
    float volume = 0.f; // for volume calls
};

class AudioEngine
{
public:
    static AudioEngine* getInstance();
    // Closes the device and frees all music and effects; the next call reopens.
    static void end();

    // Uses the recording silent device instead of the sound card (call before first use,
    // or any time to switch; switching stops what plays).
    void setSilent(bool silent);
    bool isSilent() const;

    void preloadBackgroundMusic(const std::string& path);
    // Replaces any music playing. A missing file plays nothing.
    void playBackgroundMusic(const std::string& path, bool loop = false);
    // Stops the music; releaseData also frees the track.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const;
    float getBackgroundMusicVolume() const { return m_musicVolume; }
    void setBackgroundMusicVolume(float volume);

    // Files larger than this, preloaded as effects, are read only when first played.
    static constexpr long kLongSoundBytes = 256 * 1024;
    // Reads the effect's file into memory; it decodes at its first play.
    void preloadEffect(const std::string& path);
    // Spare-time work of the frame loop: opens the device or reads one preloaded effect.
    // False when nothing is left to do.
    bool preparePending();
    // Preloads not yet done, whether the device is open, whether an effect is held in memory
    // (its file read, or decoded) and whether it is decoded (tests and diagnostics).
    size_t pendingCount() const { return m_pending.size(); }
    bool isDeviceOpen() const { return m_impl != nullptr; }
    bool isEffectLoaded(const std::string& path) const;
    bool isEffectDecoded(const std::string& path) const;
    // Starts an instance; 0 when the file cannot be loaded or no channel is free.
    unsigned playEffect(const std::string& path, bool loop = false);
    void stopEffect(unsigned id);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    // Whether an instance is still sounding (a silent-device instance sounds until stopped).
    bool isEffectPlaying(unsigned id) const;
    float getEffectsVolume() const { return m_effectsVolume; }
    void setEffectsVolume(float volume);
    // Frees the decoded effect (stopping its instances).
    void unloadEffect(const std::string& path);

    // Silent-device record of calls, oldest first.
    const std::vector<AudioEvent>& getLog() const { return m_log; }
    void clearLog() { m_log.clear(); }
    // Last music track asked for (resolved), empty after stop with release.
    const std::string& getCurrentMusic() const { return m_musicPath; }

private:
    AudioEngine() = default;
    struct Impl;
    Impl* impl() const;
    void record(AudioEvent::Kind kind, const std::string& path = "", bool loop = false, unsigned id = 0,
                float volume = 0.f);
    // No device yet and none asked for: preloads and volumes are only noted.
    bool deferred() const { return !m_impl && !m_forceSilent; }
    struct Pending
    {
        std::string path; // resolved
        bool music;
    };

    float m_musicVolume = 1.f;
    float m_effectsVolume = 1.f;
    std::string m_musicPath;
    std::vector<AudioEvent> m_log;
    mutable Impl* m_impl = nullptr;
    bool m_forceSilent = false;
    std::vector<Pending> m_pending;
};

} // namespace eng
