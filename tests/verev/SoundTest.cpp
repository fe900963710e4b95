// The sound registry, reference counts, effect instances and the three-channel mixer,
// checked on the engine's silent recording audio device.

#include "KvSoundManager.h"
#include "VerevTestUtil.h"

#include "engine/AudioEngine.h"
#include "engine/TestHarness.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{

using Kind = eng::AudioEvent::Kind;

// Drives the shared sound manager against the engine's audio device in silent mode and judges it
// by the log of audio events, the volumes reaching the engine and the registry's contents. Tests
// write dummy files, create sounds from their paths, play or destroy them and then filter the log
// by kind. The manager and the audio engine are shared objects that keep state between tests, so
// SetUp sets the mixer to full and empties the log. TearDown destroys the sounds recorded in
// m_owned and requires an empty registry, so a sound created directly on the manager must be
// destroyed by its test.
class SoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_harness.ok());
        audio()->setSilent(true);
        m_dir = m_harness.documentsDir();
        manager()->SetMixerVolume(kMixerMaster, 1.0f);
        manager()->SetMixerVolume(kMixerMusic, 1.0f);
        manager()->SetMixerVolume(kMixerEffects, 1.0f);
        // Comes last, so that anything logged by the set-up above is not counted by the tests.
        audio()->clearLog();
    }
    void TearDown() override
    {
        // One Destroy per recorded create call, which balances the reference counts even if a path
        // was created twice. The harness is a member and is destroyed after TearDown, so the
        // engine is still there for these calls.
        for (CKvSound* s : m_owned)
            manager()->Destroy(s);
        EXPECT_EQ(manager()->GetSoundCount(), 0);
    }
    static CKvSoundManager* manager() { return CKvSoundManager::SharedSoundManager(); }
    static eng::AudioEngine* audio() { return eng::AudioEngine::getInstance(); }

    // Creating a sound requires the file to exist, but the silent device does not need real audio
    // in it. The temporary stream closes at the end of its statement, so the file is complete
    // before the path is returned.
    std::string file(const std::string& name)
    {
        std::string path = m_dir + name;
        std::ofstream(path) << "not really audio";
        return path;
    }
    CKvSound* create(const std::string& path, bool music)
    {
        CKvSound* s = manager()->Create(path.c_str(), music);
        // A failed create returns null and is not recorded, leaving nothing for TearDown to
        // release.
        if (s)
            m_owned.push_back(s);
        return s;
    }
    std::vector<eng::AudioEvent> eventsOf(Kind kind) const
    {
        std::vector<eng::AudioEvent> out;
        for (const auto& e : audio()->getLog())
            if (e.kind == kind)
                out.push_back(e);
        return out;
    }

    eng::TestHarness m_harness;
    std::string m_dir;
    std::vector<CKvSound*> m_owned;
};

TEST_F(SoundTest, SamePathIsSharedAndCounted)
{
    std::string path = file("coin.ogg");
    CKvSound* a = manager()->Create(path.c_str(), false);
    CKvSound* b = manager()->Create(path.c_str(), false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(manager()->GetSoundCount(), 1);
    EXPECT_EQ(manager()->FindIndex(path.c_str()), 0);

    // Both pointers are the same object with a count of 2. The first Destroy lowers it to 1 and
    // the sound stays registered; the second removes it and unloads the effect, once.
    manager()->Destroy(a);
    EXPECT_EQ(manager()->Find(path.c_str()), a);
    manager()->Destroy(b);
    EXPECT_EQ(manager()->Find(path.c_str()), nullptr);
    EXPECT_EQ(manager()->FindIndex(path.c_str()), -1);
    EXPECT_EQ(eventsOf(Kind::UnloadEffect).size(), 1u);

    // Destroy accepts a sound or a name, and the cast selects the sound version. Null and an
    // unknown name are both ignored.
    manager()->Destroy(static_cast<CKvSound*>(nullptr));
    manager()->Destroy("never registered");
}

TEST_F(SoundTest, MissingFileGivesNoSound)
{
    EXPECT_EQ(manager()->Create((m_dir + "absent.ogg").c_str(), false), nullptr);
    EXPECT_EQ(manager()->Create(nullptr, true), nullptr);
    EXPECT_EQ(manager()->GetSoundCount(), 0);
    manager()->Play((m_dir + "absent.ogg").c_str(), false); // not registered: nothing
    EXPECT_TRUE(eventsOf(Kind::PlayEffect).empty());
}

TEST_F(SoundTest, RemovingCloseTheGapInOrder)
{
    CKvSound* a = create(file("a.ogg"), false);
    // Created on the manager directly because the test destroys it itself; recorded in m_owned, it
    // would be destroyed a second time in TearDown.
    CKvSound* b = manager()->Create(file("b.ogg").c_str(), false);
    CKvSound* c = create(file("c.ogg"), false);
    manager()->Destroy(b);
    EXPECT_EQ(manager()->GetSoundCount(), 2);
    EXPECT_EQ(manager()->FindIndex(a->GetName()), 0);
    // c moves from index 2 to 1, so an index is not a lasting handle across a removal.
    EXPECT_EQ(manager()->FindIndex(c->GetName()), 1);
}

TEST_F(SoundTest, AnEffectNeverOverlapsItself)
{
    CKvSound* swoosh = create(file("swoosh.ogg"), false);
    ASSERT_NE(swoosh, nullptr);
    swoosh->Play(false);
    unsigned first = swoosh->GetEffectInstance();
    EXPECT_NE(first, 0u);
    // The loop flag differs between the two plays, which lets the log search below recognise the
    // second one.
    swoosh->Play(true);
    unsigned second = swoosh->GetEffectInstance();
    EXPECT_NE(second, first);

    // The first instance was stopped before the second started.
    const auto& log = audio()->getLog();
    // The log size stands for "not found". If no stop was logged, stopAt stays at the end and the
    // less-than check fails.
    size_t stopAt = log.size(), secondPlayAt = log.size();
    for (size_t i = 0; i < log.size(); ++i)
    {
        if (log[i].kind == Kind::StopEffect && log[i].id == first)
            stopAt = i;
        if (log[i].kind == Kind::PlayEffect && log[i].loop)
            secondPlayAt = i;
    }
    EXPECT_LT(stopAt, secondPlayAt);
    EXPECT_FALSE(audio()->isEffectPlaying(first));
    EXPECT_TRUE(audio()->isEffectPlaying(second));
    EXPECT_FALSE(swoosh->IsPlaying()); // effects never report playing

    swoosh->Stop();
    // 0 means no instance; Stop clears the number so that a finished instance is not addressed
    // again.
    EXPECT_EQ(swoosh->GetEffectInstance(), 0u);
    EXPECT_FALSE(audio()->isEffectPlaying(second));
}

TEST_F(SoundTest, MusicPlaysStopsAndReportsPlaying)
{
    CKvSound* music = create(file("music_01.ogg"), true);
    ASSERT_NE(music, nullptr);
    // Music is preloaded when it is created, before any Play.
    EXPECT_EQ(eventsOf(Kind::PreloadMusic).size(), 1u);
    music->Play(true);
    EXPECT_TRUE(music->IsPlaying());
    music->Pause();
    EXPECT_FALSE(music->IsPlaying());
    music->Resume();
    EXPECT_TRUE(music->IsPlaying());
    manager()->StopAll();
    EXPECT_FALSE(music->IsPlaying());
    // StopAll stops effects as well as music, even though this test created no effect.
    EXPECT_FALSE(eventsOf(Kind::StopAllEffects).empty());
}

TEST_F(SoundTest, MixerMultipliesMasterIntoBothChannels)
{
    // Each engine volume is master times channel: in the second row 0.5 * 0.6 = 0.3 for music and
    // 0.5 * 1.0 = 0.5 for effects. A master of 0 silences both.
    const struct
    {
        float master, music, effects;
        float engineMusic, engineEffects;
    } cases[] = {
        {1.0f, 0.6f, 1.0f, 0.6f, 1.0f},
        {0.5f, 0.6f, 1.0f, 0.3f, 0.5f},
        {1.0f, 0.0f, 1.0f, 0.0f, 1.0f},
        {0.0f, 0.6f, 1.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        manager()->SetMixerVolume(kMixerMaster, c.master);
        manager()->SetMixerVolume(kMixerMusic, c.music);
        manager()->SetMixerVolume(kMixerEffects, c.effects);
        EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), c.engineMusic);
        EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), c.engineEffects);
        // Reading a channel gives its own level, not the product: 0.6 in the second row, although
        // the engine plays at 0.3.
        EXPECT_FLOAT_EQ(manager()->GetMixerVolume(kMixerMusic), c.music);
    }
}

TEST_F(SoundTest, PauseSilencesAndResumeRestoresTheMixer)
{
    CKvSound* music = create(file("music.ogg"), true);
    CKvSound* loop = create(file("coin_loop.ogg"), false);
    // Unequal levels, one of them 0, show that Resume brings back the previous values rather than
    // full volume.
    manager()->SetMixerVolume(kMixerMaster, 1.0f);
    manager()->SetMixerVolume(kMixerMusic, 0.6f);
    manager()->SetMixerVolume(kMixerEffects, 0.0f); // effects muted
    music->Play(true);
    loop->Play(true);

    manager()->Pause();
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 0.0f);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(eventsOf(Kind::PauseAllEffects).size(), 1u);

    manager()->Resume();
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 0.6f);
    EXPECT_FLOAT_EQ(audio()->getEffectsVolume(), 0.0f); // a muted channel stays silent
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(eventsOf(Kind::ResumeAllEffects).size(), 1u);
}

TEST_F(SoundTest, RegistryHolds256Sounds)
{
    std::vector<CKvSound*> sounds;
    sounds.reserve(257);
    // One more than the registry holds: indices 0 to 255 are registered and 256 is not.
    for (int i = 0; i < 257; ++i)
        sounds.push_back(create(file("s" + std::to_string(i) + ".ogg"), false));
    EXPECT_EQ(manager()->GetSoundCount(), 256);
    ASSERT_NE(sounds[256], nullptr); // returned to its creator
    EXPECT_EQ(manager()->Find(sounds[256]->GetName()), nullptr);
    EXPECT_EQ(manager()->Find(sounds[255]->GetName()), sounds[255]);
    // Destroying the unregistered one frees it without touching the registry.
    manager()->Destroy(sounds[256]);
    // It was the last one recorded, so popping it stops TearDown from destroying it again.
    m_owned.pop_back();
    EXPECT_EQ(manager()->GetSoundCount(), 256);
}

} // namespace
