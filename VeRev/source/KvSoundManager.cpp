// Sound registry and mixer over the engine's audio engine and director.

#include "KvSoundManager.h"

#include "engine/AudioEngine.h"
#include "engine/Director.h"

#include <cstring>

// Keeps an array of shared sounds keyed by path, and a mixer whose products are pushed to the
// audio engine. Create finds or loads a sound and adds a reference; Destroy drops one and, when
// none is left, removes and deletes the sound. Entries fill the first m_nSoundCount slots without
// gaps, which the loops here rely on. Pause silences the engine but leaves the stored volumes
// alone, so Resume can compute the products again.
static eng::AudioEngine* audio()
{
    return eng::AudioEngine::getInstance();
}

CKvSoundManager* CKvSoundManager::SharedSoundManager()
{
    static CKvSoundManager* s_pInstance = nullptr;
    if (!s_pInstance)
    {
        s_pInstance = new CKvSoundManager(); // the one reference, kept for the process
        // This is the node's inherited set-up; attaching to the director waits for Init().
        s_pInstance->init();
    }
    return s_pInstance;
}

void CKvSoundManager::Init()
{
    if (m_bInitialised)
        return;
    eng::Director::getInstance()->setNotificationNode(this);
    m_bInitialised = true;
}

void CKvSoundManager::Shutdown()
{
    if (!m_bInitialised)
        return;
    eng::Director* director = eng::Director::getInstance();
    // The slot is cleared only while it still holds this manager, so a node set there since then
    // stays.
    if (director->getNotificationNode() == this)
        director->setNotificationNode(nullptr);
    eng::AudioEngine::end();
    m_bInitialised = false;
}

int CKvSoundManager::FindIndex(const char* path) const
{
    if (!path)
        return -1;
    // The match is byte for byte, so two spellings of one file's path count as two sounds.
    for (int i = 0; i < m_nSoundCount; ++i)
        if (std::strcmp(m_pSounds[i]->GetName(), path) == 0)
            return i;
    return -1;
}

CKvSound* CKvSoundManager::Find(const char* path) const
{
    int index = FindIndex(path);
    return index < 0 ? nullptr : m_pSounds[index];
}

CKvSound* CKvSoundManager::Create(const char* path, bool isMusic)
{
    CKvSound* sound = Find(path);
    if (!sound)
    {
        sound = CKvSound::Create(path, isMusic);
        if (!sound)
            return nullptr;
        AddSound(sound);
    }
    sound->AddRef();
    return sound;
}

void CKvSoundManager::Destroy(CKvSound* sound)
{
    if (!sound)
        return;
    if (sound->RemoveRef() <= 0)
    {
        // The array holds bare pointers, so the entry must go before the delete or later searches
        // would read freed memory.
        RemoveSound(sound);
        delete sound;
    }
}

void CKvSoundManager::Destroy(const char* path)
{
    if (CKvSound* sound = Find(path))
        Destroy(sound);
}

void CKvSoundManager::Play(const char* path, bool loop)
{
    if (CKvSound* sound = Find(path))
        sound->Play(loop);
}

void CKvSoundManager::Stop(const char* path)
{
    if (CKvSound* sound = Find(path))
        sound->Stop();
}

void CKvSoundManager::StopAll()
{
    for (int i = 0; i < m_nSoundCount; ++i)
        m_pSounds[i]->Stop();
    // Catches effect instances whose id no registered sound holds.
    audio()->stopAllEffects();
}

void CKvSoundManager::SetMixerVolume(eMixerType mixer, float volume)
{
    if (mixer < kMixerMaster || mixer >= kMixerCount)
        return;
    m_fMixerVolume[mixer] = volume;
    // Master feeds both products, so both are sent whichever channel changed: master 0.5 and music
    // 0.8 give 0.4.
    audio()->setBackgroundMusicVolume(m_fMixerVolume[kMixerMaster] * m_fMixerVolume[kMixerMusic]);
    audio()->setEffectsVolume(m_fMixerVolume[kMixerMaster] * m_fMixerVolume[kMixerEffects]);
}

float CKvSoundManager::GetMixerVolume(eMixerType mixer) const
{
    if (mixer < kMixerMaster || mixer >= kMixerCount)
        return 0.0f;
    return m_fMixerVolume[mixer];
}

void CKvSoundManager::Pause()
{
    audio()->pauseBackgroundMusic();
    audio()->pauseAllEffects();
    audio()->setBackgroundMusicVolume(0.0f);
    audio()->setEffectsVolume(0.0f);
}

void CKvSoundManager::Resume()
{
    audio()->resumeBackgroundMusic();
    audio()->resumeAllEffects();
    // The same products SetMixerVolume applies, so a resume never changes the loudness.
    audio()->setBackgroundMusicVolume(m_fMixerVolume[kMixerMaster] * m_fMixerVolume[kMixerMusic]);
    audio()->setEffectsVolume(m_fMixerVolume[kMixerMaster] * m_fMixerVolume[kMixerEffects]);
}

void CKvSoundManager::AddSound(CKvSound* sound)
{
    if (!sound || m_nSoundCount >= kMaxSounds)
        return;
    m_pSounds[m_nSoundCount++] = sound;
}

void CKvSoundManager::RemoveSound(CKvSound* sound)
{
    for (int i = 0; i < m_nSoundCount; ++i)
    {
        if (m_pSounds[i] == sound)
        {
            // Closes the gap and keeps the order: removing index 1 of 4 moves entries 2 and 3
            // down, then slot 3 is cleared.
            for (int k = i + 1; k < m_nSoundCount; ++k)
                m_pSounds[k - 1] = m_pSounds[k];
            m_pSounds[--m_nSoundCount] = nullptr;
            return;
        }
    }
}
