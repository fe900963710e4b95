// Music and effects over SDL2_mixer, with a recording silent device when no sound card
// opens (or tests ask for it).
#include "engine/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/FileUtils.h"

namespace eng
{

namespace
{
// Size of the mixer's channel pool, and so the most effects that can sound at once. channelOwner
// is sized by it, and channel numbers are checked against it before they index that array.
constexpr int kChannels = 32;
// Clamps to 0..1 before scaling to SDL_mixer's integer range, whose top is 128. Adding 0.5 before
// the cast rounds to nearest: 0.7 gives 89.6, then 90.1, and ends as 90.
int mixVolume(float v)
{
    return (int)(std::min(1.f, std::max(0.f, v)) * MIX_MAX_VOLUME + 0.5f);
}
} // namespace

// Everything that exists only once the device has been opened or replaced by the silent one.
// Deleting it shuts the mixer down, and the next impl() call builds a new one.
struct AudioEngine::Impl
{
    // Stays true until open() has fully succeeded, so the destructor closes only what was really
    // opened.
    bool silent = true;
    Mix_Music* music = nullptr;
    std::string musicLoaded;   // resolved path of `music`
    bool musicPlaying = false; // silent-device state
    bool musicPaused = false;
    // Decoded effects by resolved path. A null value marks a file that failed to load: playEffect
    // finds the entry, does not try the file again and returns 0.
    std::map<std::string, Mix_Chunk*> chunks;
    // Preloaded effects not played yet: the file's bytes, decoded at the first play.
    std::map<std::string, std::vector<uint8_t>> encoded;
    struct Instance
    {
        // Resolved path, which unloadEffect compares to find the sounds that use a file.
        std::string path;
        // Mixer channel, or -1 on the silent device, which has none.
        int channel;
        bool loop;
        bool paused;
    };
    // Effects started and not yet pruned, by the id playEffect returned. An entry may outlive its
    // sound on a real device, so alive() has to confirm it.
    std::map<unsigned, Instance> instances;
    unsigned nextId = 1;
    // Id of the last effect started on each channel. The mixer reuses channels, so an older id
    // whose channel now carries a newer sound no longer matches here; 0 means the channel has not
    // been used.
    unsigned channelOwner[kChannels] = {};

    ~Impl()
    {
        if (!silent)
        {
            // Playback stops before the chunks and the music are freed, so the mixer is not
            // reading memory that goes away. The device is closed last, after they are gone.
            Mix_HaltChannel(-1);
            Mix_HaltMusic();
        }
        for (auto& kv : chunks)
            if (kv.second)
                Mix_FreeChunk(kv.second);
        if (music)
            Mix_FreeMusic(music);
        if (!silent)
        {
            Mix_CloseAudio();
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }

    // Each failure undoes the steps before it in reverse order and leaves silent true, so the
    // engine goes on as the recording device instead of failing.
    bool open()
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        {
            std::fprintf(stderr, "engine: no audio (%s); playing silent\n", SDL_GetError());
            return false;
        }
        Mix_Init(MIX_INIT_OGG);
        // 44100 Hz stereo with a buffer of 1024 sample frames, about 23 ms of sound per buffer.
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0)
        {
            std::fprintf(stderr, "engine: no audio device (%s); playing silent\n", Mix_GetError());
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        Mix_AllocateChannels(kChannels);
        silent = false;
        return true;
    }

    // True while the instance still holds its channel and sounds.
    bool alive(unsigned id) const
    {
        auto it = instances.find(id);
        if (it == instances.end())
            return false;
        // The silent device has no channels to ask, so an instance lives there until it is
        // stopped, unloaded or pruned.
        if (silent)
            return true;
        int ch = it->second.channel;
        // Mix_Playing also reports a paused channel as playing, so a paused effect keeps its id
        // and can be resumed.
        return ch >= 0 && ch < kChannels && channelOwner[ch] == id && Mix_Playing(ch);
    }

    // Decodes an effect into memory, from its preloaded bytes when held; a file that cannot
    // be read or decoded is said once and plays nothing (it is not tried again).
    void loadChunk(const std::string& full)
    {
        Mix_Chunk* c = nullptr;
        auto held = encoded.find(full);
        if (held != encoded.end())
        {
            // The stream reads straight from the held bytes without copying them, so they are
            // erased only after the decode. The 1 passed to the loader makes it close the stream
            // itself.
            SDL_RWops* rw = SDL_RWFromConstMem(held->second.data(), (int)held->second.size());
            c = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
            encoded.erase(held);
        }
        else
        {
            c = Mix_LoadWAV(full.c_str());
        }
        if (!c)
            std::fprintf(stderr, "engine: cannot load sound '%s': %s\n", full.c_str(), Mix_GetError());
        // Stored even when null, which is what keeps a bad file from being loaded and reported at
        // every play.
        chunks[full] = c;
    }

    // Reads a preloaded effect's file into memory: decoded, a second of sound takes 176 KB
    // where its file takes a few, and most effects wait long for their first play (or never
    // come). Decoding one at its first play takes well under a frame; the disk is not read
    // then. A file that cannot be read is said once and plays nothing.
    void holdEncoded(const std::string& full)
    {
        std::vector<uint8_t> bytes;
        std::string why;
        // The upper bound is the largest int, because loadChunk passes the size to SDL as an int.
        if (!FileUtils::getInstance()->getFileData(full, bytes, &why) || bytes.empty() ||
            bytes.size() > 0x7FFFFFFF)
        {
            std::fprintf(stderr, "engine: cannot load sound '%s': %s\n", full.c_str(),
                         why.empty() ? "the file is empty or too large" : why.c_str());
            chunks[full] = nullptr;
            return;
        }
        encoded[full].swap(bytes);
    }

    // Drops instances whose sound has ended. playEffect calls it before adding one, so the map
    // does not grow with every sound played.
    void prune()
    {
        for (auto it = instances.begin(); it != instances.end();)
        {
            if (!alive(it->first))
                it = instances.erase(it);
            else
                ++it;
        }
        // The silent device never finishes a sound by itself; keep its list bounded.
        while (silent && instances.size() > 256)
            instances.erase(instances.begin());
    }
};

AudioEngine* AudioEngine::getInstance()
{
    static AudioEngine engine;
    return &engine;
}

// Creates the state on first use and opens the device then, unless silence was forced. Volumes set
// before that are only stored in members, so they are applied here. Methods that must not open the
// device test deferred() or m_impl before calling this.
AudioEngine::Impl* AudioEngine::impl() const
{
    if (!m_impl)
    {
        m_impl = new Impl();
        if (!m_forceSilent)
            m_impl->open();
        if (!m_impl->silent)
        {
            Mix_VolumeMusic(mixVolume(m_musicVolume));
            Mix_Volume(-1, mixVolume(m_effectsVolume));
        }
    }
    return m_impl;
}

// Closes the device and forgets queued preloads. The volumes, the forced-silent choice and the
// record are kept, and a later call that needs the device opens it again.
void AudioEngine::end()
{
    AudioEngine* e = getInstance();
    delete e->m_impl;
    e->m_impl = nullptr;
    e->m_musicPath.clear();
    e->m_pending.clear();
}

void AudioEngine::setSilent(bool silent)
{
    // Asking again for the current mode does nothing once the state exists. On a machine without a
    // sound card, a repeated setSilent(false) therefore does not try the device again.
    if (silent == m_forceSilent && m_impl)
        return;
    m_forceSilent = silent;
    // Only a real change of device drops the state, and with it the loaded sounds and running
    // instances. Forcing silence on a device that already fell back to silent keeps them.
    if (m_impl && m_impl->silent != silent)
    {
        delete m_impl;
        m_impl = nullptr;
        m_musicPath.clear();
    }
}

bool AudioEngine::isSilent() const
{
    return impl()->silent;
}

// Appends to the log on the silent device only; with real sound it returns at once. It calls
// impl(), so methods that should leave the device unopened check deferred() first.
void AudioEngine::record(AudioEvent::Kind kind, const std::string& path, bool loop, unsigned id, float volume)
{
    if (!impl()->silent)
        return;
    AudioEvent e;
    e.kind = kind;
    e.path = path;
    e.loop = loop;
    e.id = id;
    e.volume = volume;
    // A machine without sound plays silent for hours: keep the record bounded.
    if (m_log.size() >= 20000)
        m_log.erase(m_log.begin(), m_log.begin() + 10000);
    m_log.push_back(e);
}

// --- music ---------------------------------------------------------------------------------

void AudioEngine::preloadBackgroundMusic(const std::string& path)
{
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty())
        return;
    // While deferred, the resolved path is only queued, and preparePending() calls this method
    // again later. This keeps start-up from waiting for the device.
    if (deferred())
    {
        m_pending.push_back(Pending{full, true});
        return;
    }
    Impl* d = impl();
    record(AudioEvent::Kind::PreloadMusic, full);
    if (d->silent || d->musicLoaded == full)
        return;
    // Only one music track is held at a time, so preloading another one stops and frees the
    // current track, even while it plays.
    if (d->music)
    {
        Mix_HaltMusic();
        Mix_FreeMusic(d->music);
        d->music = nullptr;
        d->musicLoaded.clear();
    }
    d->music = Mix_LoadMUS(full.c_str());
    if (d->music)
        d->musicLoaded = full;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop)
{
    // Playing cannot wait, so this opens the device at once if nothing has opened it yet.
    Impl* d = impl();
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty())
        return;
    m_musicPath = full;
    record(AudioEvent::Kind::PlayMusic, full, loop);
    if (d->silent)
    {
        d->musicPlaying = true;
        d->musicPaused = false;
        return;
    }
    // The preload compares and stores the resolved path, so a track that is already loaded starts
    // without reading the file again. If loading fails, music stays null and nothing is played.
    if (d->musicLoaded != full)
        preloadBackgroundMusic(full);
    if (d->music)
    {
        Mix_VolumeMusic(mixVolume(m_musicVolume));
        Mix_PlayMusic(d->music, loop ? -1 : 1);
    }
}

void AudioEngine::stopBackgroundMusic(bool releaseData)
{
    if (deferred())
    {
        if (releaseData)
            m_musicPath.clear();
        return; // nothing has played
    }
    Impl* d = impl();
    // The event has no field for releaseData, so it travels in the volume: 1 for released, 0 for
    // kept.
    record(AudioEvent::Kind::StopMusic, "", false, 0, releaseData ? 1.f : 0.f);
    d->musicPlaying = false;
    d->musicPaused = false;
    if (!d->silent)
        Mix_HaltMusic();
    if (releaseData)
    {
        if (d->music)
            Mix_FreeMusic(d->music);
        d->music = nullptr;
        d->musicLoaded.clear();
        m_musicPath.clear();
    }
}

// Here and in the other controls a deferred engine returns early: nothing has played yet, so there
// is nothing to change and no reason to open the device.
void AudioEngine::pauseBackgroundMusic()
{
    if (deferred())
        return;
    Impl* d = impl();
    record(AudioEvent::Kind::PauseMusic);
    if (d->musicPlaying)
        d->musicPaused = true;
    if (!d->silent)
        Mix_PauseMusic();
}

void AudioEngine::resumeBackgroundMusic()
{
    if (deferred())
        return;
    Impl* d = impl();
    record(AudioEvent::Kind::ResumeMusic);
    d->musicPaused = false;
    if (!d->silent)
        Mix_ResumeMusic();
}

void AudioEngine::rewindBackgroundMusic()
{
    if (!deferred() && !impl()->silent)
        Mix_RewindMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() const
{
    if (deferred())
        return false;
    Impl* d = impl();
    if (d->silent)
        return d->musicPlaying && !d->musicPaused;
    // Mix_PlayingMusic stays true while the music is paused, hence the second test.
    return Mix_PlayingMusic() && !Mix_PausedMusic();
}

void AudioEngine::setBackgroundMusicVolume(float volume)
{
    m_musicVolume = std::min(1.f, std::max(0.f, volume));
    if (deferred())
        return; // applied when the device opens
    record(AudioEvent::Kind::MusicVolume, "", false, 0, m_musicVolume);
    if (!impl()->silent)
        Mix_VolumeMusic(mixVolume(m_musicVolume));
}

// --- effects --------------------------------------------------------------------------------

void AudioEngine::preloadEffect(const std::string& path)
{
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty())
        return;
    if (deferred())
    {
        m_pending.push_back(Pending{full, false});
        return;
    }
    Impl* d = impl();
    record(AudioEvent::Kind::PreloadEffect, full);
    // An entry in chunks, even a null one for a failed file, means there is nothing left to
    // preload.
    if (d->silent || d->chunks.count(full))
        return;
    if (d->encoded.count(full))
        return;
    std::error_code ec;
    // The size is asked first, because the call is what sets ec. If it fails, the file goes on to
    // holdEncoded, which reports the error.
    if ((long)std::filesystem::file_size(full, ec) > kLongSoundBytes && !ec)
        return; // a long track is read when it first plays
    d->holdEncoded(full);
}

// True when the effect is held in either form, raw bytes or decoded; a null chunk does not count.
// It reads m_impl directly, so asking never opens the device.
bool AudioEngine::isEffectLoaded(const std::string& path) const
{
    if (!m_impl)
        return false;
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty())
        full = path;
    auto it = m_impl->chunks.find(full);
    return (it != m_impl->chunks.end() && it->second) || m_impl->encoded.count(full);
}

bool AudioEngine::isEffectDecoded(const std::string& path) const
{
    if (!m_impl)
        return false;
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    auto it = m_impl->chunks.find(full.empty() ? path : full);
    return it != m_impl->chunks.end() && it->second;
}

// Does at most one piece of postponed work per call and returns whether it did any, so the frame
// loop can stop when its spare time runs out. The first call with something queued only opens the
// device; later ones preload one file each, in the order requested.
bool AudioEngine::preparePending()
{
    if (m_forceSilent && !m_impl)
        return false;
    if (!m_impl)
    {
        if (m_pending.empty())
            return false;
        impl(); // the device opens now, not during start-up
        return true;
    }
    if (m_pending.empty())
        return false;
    // Copied out and removed from the queue before the preload runs, because the erase would
    // invalidate a reference to the front.
    Pending p = m_pending.front();
    m_pending.erase(m_pending.begin());
    if (p.music)
        preloadBackgroundMusic(p.path);
    else
        preloadEffect(p.path);
    return true;
}

// Returns an id for the other effect calls, or 0 when nothing was started: an unknown path, a file
// that will not load or no free channel.
unsigned AudioEngine::playEffect(const std::string& path, bool loop)
{
    Impl* d = impl();
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty())
        return 0;
    d->prune();
    unsigned id = d->nextId++;
    // After the counter wraps round, 0 is skipped because it means failure.
    if (d->nextId == 0)
        d->nextId = 1;
    if (d->silent)
    {
        record(AudioEvent::Kind::PlayEffect, full, loop, id);
        d->instances[id] = Impl::Instance{full, -1, loop, false};
        return id;
    }
    if (!d->chunks.count(full))
        d->loadChunk(full);
    auto it = d->chunks.find(full);
    if (it == d->chunks.end() || !it->second)
        return 0;
    // Channel -1 lets the mixer pick a free one. The loop count is the number of extra repeats, so
    // 0 plays once and -1 repeats without end.
    int ch = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels)
        return 0;
    Mix_Volume(ch, mixVolume(m_effectsVolume));
    d->channelOwner[ch] = id;
    d->instances[id] = Impl::Instance{full, ch, loop, false};
    return id;
}

void AudioEngine::stopEffect(unsigned id)
{
    if (deferred())
        return;
    Impl* d = impl();
    record(AudioEvent::Kind::StopEffect, "", false, id);
    // The channel is halted only while this id still owns it; otherwise a stale id would cut off
    // the newer sound now playing there.
    if (!d->silent && d->alive(id))
        Mix_HaltChannel(d->instances[id].channel);
    d->instances.erase(id);
}

void AudioEngine::pauseEffect(unsigned id)
{
    if (deferred())
        return;
    Impl* d = impl();
    record(AudioEvent::Kind::PauseEffect, "", false, id);
    if (!d->alive(id))
        return;
    d->instances[id].paused = true;
    if (!d->silent)
        Mix_Pause(d->instances[id].channel);
}

void AudioEngine::resumeEffect(unsigned id)
{
    if (deferred())
        return;
    Impl* d = impl();
    record(AudioEvent::Kind::ResumeEffect, "", false, id);
    if (!d->alive(id))
        return;
    d->instances[id].paused = false;
    if (!d->silent)
        Mix_Resume(d->instances[id].channel);
}

void AudioEngine::pauseAllEffects()
{
    if (deferred())
        return;
    Impl* d = impl();
    record(AudioEvent::Kind::PauseAllEffects);
    for (auto& kv : d->instances)
        kv.second.paused = true;
    if (!d->silent)
        Mix_Pause(-1);
}

void AudioEngine::resumeAllEffects()
{
    if (deferred())
        return;
    Impl* d = impl();
    record(AudioEvent::Kind::ResumeAllEffects);
    for (auto& kv : d->instances)
        kv.second.paused = false;
    if (!d->silent)
        Mix_Resume(-1);
}

void AudioEngine::stopAllEffects()
{
    if (deferred())
        return;
    Impl* d = impl();
    record(AudioEvent::Kind::StopAllEffects);
    d->instances.clear();
    if (!d->silent)
        Mix_HaltChannel(-1);
}

bool AudioEngine::isEffectPlaying(unsigned id) const
{
    if (deferred())
        return false;
    Impl* d = impl();
    auto it = d->instances.find(id);
    // A paused effect is alive but does not count as playing.
    return d->alive(id) && it != d->instances.end() && !it->second.paused;
}

void AudioEngine::setEffectsVolume(float volume)
{
    m_effectsVolume = std::min(1.f, std::max(0.f, volume));
    if (deferred())
        return; // applied when the device opens
    record(AudioEvent::Kind::EffectsVolume, "", false, 0, m_effectsVolume);
    if (!impl()->silent)
        Mix_Volume(-1, mixVolume(m_effectsVolume));
}

void AudioEngine::unloadEffect(const std::string& path)
{
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty())
        full = path;
    // Queued preloads of this effect go even while deferred, so one requested earlier does not
    // load it again afterwards. Queued music with the same path stays.
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(),
                                   [&](const Pending& p) { return !p.music && p.path == full; }),
                    m_pending.end());
    if (deferred())
        return;
    Impl* d = impl();
    record(AudioEvent::Kind::UnloadEffect, full);
    // The sounds that use the file are halted and forgotten before its chunk is freed, so no
    // channel still plays from it.
    for (auto it = d->instances.begin(); it != d->instances.end();)
    {
        if (it->second.path == full)
        {
            if (!d->silent && d->alive(it->first))
                Mix_HaltChannel(it->second.channel);
            it = d->instances.erase(it);
        }
        else
        {
            ++it;
        }
    }
    d->encoded.erase(full);
    auto c = d->chunks.find(full);
    if (c != d->chunks.end())
    {
        if (c->second)
            Mix_FreeChunk(c->second);
        // Erasing the entry also clears a recorded failure, so the next play or preload tries the
        // file again.
        d->chunks.erase(c);
    }
}

} // namespace eng
