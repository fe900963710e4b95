// A sound over the engine's audio engine.

#include "KvSound.h"

#include "KvFile.h"
#include "KvLog.h"
#include "KvUtils.h"

#include "engine/AudioEngine.h"

#include <cstdlib>

// Wraps one audio file as either the background track or an effect and sends each request to the
// matching calls of the audio engine. The kind is fixed at construction, and playback methods
// branch on it. Music calls carry no id, while an effect is addressed by the id its last start
// returned, with 0 meaning none.
static eng::AudioEngine* audio()
{
    return eng::AudioEngine::getInstance();
}

CKvSound::CKvSound(const char* path, bool isMusic) : m_szName(VeRev::StrDup(path)), m_bIsMusic(isMusic) {}

CKvSound* CKvSound::Create(const char* path, bool isMusic)
{
    if (!path || !CKvFile::Exists(path))
        return nullptr;
    CKvSound* sound = new CKvSound(path, isMusic);
    if (isMusic)
        audio()->preloadBackgroundMusic(sound->m_szName);
    else
        audio()->preloadEffect(sound->m_szName);
    return sound;
}

CKvSound::~CKvSound()
{
    if (m_nRefCount > 0)
        DebugLog("WARNING: Freeing CKvSound with positive ref count\n");
    if (m_bIsMusic)
    {
        // True also releases the track, where Stop() passes false.
        audio()->stopBackgroundMusic(true);
    }
    else if (m_szName)
    {
        audio()->unloadEffect(m_szName);
    }
    // The name came from StrDup, hence free; it goes last because unloadEffect still reads it.
    std::free(m_szName);
}

void CKvSound::Play(bool loop)
{
    if (m_bIsMusic)
    {
        audio()->playBackgroundMusic(m_szName, loop);
        return;
    }
    // Only one id is remembered, so the old instance must stop before its id is overwritten.
    if (m_uEffectInstance != 0)
        audio()->stopEffect(m_uEffectInstance);
    m_uEffectInstance = audio()->playEffect(m_szName, loop);
}

void CKvSound::Stop()
{
    if (m_bIsMusic)
    {
        audio()->stopBackgroundMusic(false);
        return;
    }
    if (m_uEffectInstance != 0)
    {
        audio()->stopEffect(m_uEffectInstance);
        // With the id cleared, a later Stop, Pause or Resume does nothing.
        m_uEffectInstance = 0;
    }
}

void CKvSound::Pause()
{
    if (m_bIsMusic)
        audio()->pauseBackgroundMusic();
    else if (m_uEffectInstance != 0)
        audio()->pauseEffect(m_uEffectInstance);
}

void CKvSound::Resume()
{
    if (m_bIsMusic)
        audio()->resumeBackgroundMusic();
    else if (m_uEffectInstance != 0)
        audio()->resumeEffect(m_uEffectInstance);
}

bool CKvSound::IsPlaying() const
{
    return m_bIsMusic && audio()->isBackgroundMusicPlaying();
}
