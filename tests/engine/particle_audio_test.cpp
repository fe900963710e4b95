// Particle systems (counts over time with a seed, duration, auto-removal, the engine's own
// random stream) and the audio engine's silent recording device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "EngineFixtures.h"
#include "engine/Engine.h"

using namespace eng;

namespace
{

// The harness is the first member, so it is built before the constructor body asks it for a folder
// and destroyed after the other members.
struct Stage
{
    TestHarness h{320, 480, Backend::Offscreen};
    std::string dir;
    Scene* scene = nullptr;
    Stage()
    {
        dir = h.documentsDir() + "fx/";
        std::filesystem::create_directories(dir);
        scene = Scene::create();
        h.run(scene);
    }
};

// Steps one frame at a time and reads the count after each, so entry i is the count at time (i +
// 1) * dt and the result has one entry per frame.
std::vector<unsigned> countsOver(Stage& st, ParticleSystem* ps, int frames, float dt)
{
    std::vector<unsigned> out;
    for (int i = 0; i < frames; ++i)
    {
        st.h.step(1, dt);
        out.push_back(ps->getParticleCount());
    }
    return out;
}

} // namespace

TEST(Particles, CountsOverTimeFollowRateLifespanAndDuration)
{
    Stage st;
    // 10 per second, each lives exactly 1 s, emitting for 0.5 s.
    ParticleSystem* ps = ParticleSystem::create(fixtures::writeEmitter(st.dir, "burst.plist", 0.5));
    ASSERT_NE(ps, nullptr);
    EXPECT_TRUE(ps->isBlendAdditive());
    ps->setPosition(Vec2(160, 100));
    st.scene->addChild(ps);
    // Twenty frames of 0.1 s cover 2 s. Entry 1 holds the first particle, emitted in the frame
    // that starts at 0.1 s, so it is gone at 1.1 s, which is entry 10, where the count falls to 4.
    // The last one starts at 0.5 s and is gone in entry 14.
    std::vector<unsigned> counts = countsOver(st, ps, 20, 0.1f);
    // One particle per 0.1 s while emitting (the first once the counter passes the rate);
    // each lives one second counted from the start of the frame that emitted it.
    std::vector<unsigned> expected = {0, 1, 2, 3, 4, 5, 5, 5, 5, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(counts, expected);
    EXPECT_FALSE(ps->isActive());
}

TEST(Particles, MaxParticlesCapsTheCount)
{
    Stage st;
    // At 100 a second the 0.5 s stepped below would emit about 50 particles, so a count of 5 can
    // come from the cap alone.
    ParticleSystem* ps = ParticleSystem::create(fixtures::writeEmitter(st.dir, "cap.plist", -1, 5, 100.0));
    st.scene->addChild(ps);
    st.h.step(30, 1.f / 60.f);
    EXPECT_EQ(ps->getParticleCount(), 5u);
    EXPECT_TRUE(ps->isActive()) << "duration -1 emits for ever";
    ps->stopSystem();
    // Seventy frames are about 1.17 s, longer than the one second a particle lives, so those alive
    // at the stop have all run out.
    st.h.step(70, 1.f / 60.f);
    EXPECT_EQ(ps->getParticleCount(), 0u);
}

TEST(Particles, AutoRemoveTakesTheSystemOutWhenItsLastParticleDies)
{
    Stage st;
    ParticleSystem* ps = ParticleSystem::create(fixtures::writeEmitter(st.dir, "once.plist", 0.2));
    ps->setAutoRemoveOnFinish(true);
    st.scene->addChild(ps, 110);
    // After 1.0 s emission has long ended, but particles born after the first frame are still
    // alive and keep the system in the scene. At 1.5 s the last has died. The checks ask the scene
    // for its child count, so ps is not touched after its removal.
    st.h.step(10, 0.1f);
    EXPECT_EQ(st.scene->getChildrenCount(), 1u);
    st.h.step(5, 0.1f);
    EXPECT_EQ(st.scene->getChildrenCount(), 0u);
}

TEST(Particles, ASeedRepeatsExactlyAndTheGameStreamIsUntouched)
{
    // Each call builds its own harness and scene, so two runs share no engine objects and can
    // differ through the seed alone. The pixels go to the caller's vector, which outlives the
    // harness.
    auto run = [](uint64_t seed, std::vector<uint8_t>& pixels)
    {
        TestHarness::Options o;
        o.width = 64;
        o.height = 64;
        o.randomSeed = seed;
        TestHarness h(o);
        std::string dir = h.documentsDir();
        Scene* s = Scene::create();
        h.run(s);
        ParticleSystem* ps =
            ParticleSystem::create(fixtures::writeEmitter(dir, "p.plist", -1, 40, 30.0, false));
        ps->setPosition(Vec2(32, 10));
        s->addChild(ps);
        h.step(40, 1.f / 60.f);
        int w, hh;
        h.capture(pixels, w, hh);
    };
    // Notes the first value the stream gives after this seed, then seeds again to put the stream
    // back at its start. A draw during the three runs would move it on, and the read after them
    // would return a later value.
    srand48(42);
    long before = lrand48();
    srand48(42);
    std::vector<uint8_t> a, b, c;
    run(7, a);
    run(7, b);
    run(8, c);
    EXPECT_EQ(lrand48(), before) << "particles must not draw from the game's lrand48 stream";
    EXPECT_EQ(a, b);
    // Guards the equality above: if the seed were ignored or the frames were blank, a and b would
    // match as well, but so would c.
    EXPECT_NE(a, c);
}

TEST(Particles, MissingOrMalformedFilesGiveNull)
{
    Stage st;
    EXPECT_EQ(ParticleSystem::create(st.dir + "none.plist"), nullptr);
    // This file is well-formed XML with an empty dictionary, so it is the absence of emitter
    // settings, not a parse error, that has to give null.
    fixtures::writeText(st.dir + "empty.plist", "<plist version=\"1.0\"><dict></dict></plist>");
    EXPECT_EQ(ParticleSystem::create(st.dir + "empty.plist"), nullptr);
    // A missing picture still gives a working system (drawn with the built-in dot).
    std::string p = fixtures::writeEmitter(st.dir, "nodot.plist", -1);
    // Just the picture goes; the plist that p names stays, so create gets as far as loading the
    // texture.
    std::filesystem::remove(st.dir + "dot.png");
    ParticleSystem* ps = ParticleSystem::create(p);
    ASSERT_NE(ps, nullptr);
    EXPECT_NE(ps->getTexture(), nullptr);
}

TEST(Audio, SilentDeviceRecordsWhatWasPlayedAndKeepsState)
{
    TestHarness h(64, 64, Backend::Null);
    const std::string& dir = h.documentsDir();
    // Plain text is enough here because the silent device does not decode. The files still have to
    // exist, as the missing.ogg check further down shows.
    fixtures::writeText(dir + "music_01.ogg", "not really audio");
    fixtures::writeText(dir + "click.ogg", "not really audio");
    AudioEngine* a = AudioEngine::getInstance();
    // Fatal on failure, because the log compared at the end is filled by the silent device and
    // stays empty on a real one.
    ASSERT_TRUE(a->isSilent());

    a->playBackgroundMusic(dir + "music_01.ogg", true);
    EXPECT_TRUE(a->isBackgroundMusicPlaying());
    a->pauseBackgroundMusic();
    EXPECT_FALSE(a->isBackgroundMusicPlaying());
    a->resumeBackgroundMusic();
    EXPECT_TRUE(a->isBackgroundMusicPlaying());
    a->setBackgroundMusicVolume(0.6f);
    EXPECT_FLOAT_EQ(a->getBackgroundMusicVolume(), 0.6f);
    a->setEffectsVolume(1.5f);
    EXPECT_FLOAT_EQ(a->getEffectsVolume(), 1.f) << "volumes are clamped to 0..1";

    // An id names one playing instance, not a file: the same path played twice gives two ids. Zero
    // is kept for a play that failed.
    unsigned first = a->playEffect(dir + "click.ogg");
    unsigned second = a->playEffect(dir + "click.ogg", true);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_TRUE(a->isEffectPlaying(second));
    a->pauseEffect(second);
    EXPECT_FALSE(a->isEffectPlaying(second));
    a->resumeEffect(second);
    EXPECT_TRUE(a->isEffectPlaying(second));
    a->stopEffect(second);
    EXPECT_FALSE(a->isEffectPlaying(second));
    a->stopEffect(second); // stopping twice is harmless
    // A failed play leaves no entry in the log, which is why the list below has two PlayEffect
    // entries and not three.
    EXPECT_EQ(a->playEffect(dir + "missing.ogg"), 0u);
    a->stopBackgroundMusic();
    EXPECT_FALSE(a->isBackgroundMusicPlaying());

    using K = AudioEvent::Kind;
    std::vector<K> kinds;
    for (const auto& e : a->getLog())
        kinds.push_back(e.kind);
    // Compares length and order too, so the log must be empty when the test starts. The second
    // stop of the same effect is recorded again, while the isEffectPlaying queries and the failed
    // play are not.
    EXPECT_EQ(kinds, (std::vector<K>{K::PlayMusic, K::PauseMusic, K::ResumeMusic, K::MusicVolume,
                                     K::EffectsVolume, K::PlayEffect, K::PlayEffect, K::PauseEffect,
                                     K::ResumeEffect, K::StopEffect, K::StopEffect, K::StopMusic}));
    EXPECT_TRUE(a->getLog()[0].loop);
    EXPECT_EQ(a->getLog()[0].path, dir + "music_01.ogg");
    // Entries 5 and 6 are the two plays of click.ogg, the plain one and the looped one; entry 9 is
    // the first of the two stops.
    EXPECT_FALSE(a->getLog()[5].loop);
    EXPECT_TRUE(a->getLog()[6].loop);
    EXPECT_EQ(a->getLog()[9].id, second);
}

TEST(Audio, NoSoundCardMeansSilenceNotFailure)
{
    // An audio driver that does not exist stands for a machine without sound.
    TestHarness h(64, 64, Backend::Null);
    // Set before the engine is ended and fetched again, so that the device is opened under this
    // driver name. The variable belongs to the whole process and is removed at the end for the
    // tests that follow.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    AudioEngine::end();
    // This is a request for a real device; when none opens, the engine reports itself silent
    // again.
    AudioEngine::getInstance()->setSilent(false);
    EXPECT_TRUE(AudioEngine::getInstance()->isSilent());
    AudioEngine::getInstance()->playBackgroundMusic("assets/sounds/none.ogg", true);
    EXPECT_EQ(AudioEngine::getInstance()->playEffect("assets/sounds/none.ogg"), 0u);
    unsetenv("SDL_AUDIODRIVER");
    AudioEngine::getInstance()->setSilent(true);
}

TEST(Particles, RadialEmittersBornOnTheirRadius)
{
    Stage st;
    std::string p = fixtures::writeEmitter(st.dir, "ring.plist", -1, 200, 200.0, false);
    // Turn the gravity emitter into a radial one: born 60 points out, drifting inwards.
    std::string text;
    {
        // The inner block closes the stream before the same file is written again below.
        std::ifstream in(p);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Replaces the text of the value element that follows a key. The 11 is the length of the key
    // element's two tags, so the search starts just past its closing tag; the text between the
    // next '>' and the '<' after it is swapped. The key must be present and its value must have an
    // opening and a closing tag.
    auto set = [&](const std::string& key, const std::string& value)
    {
        size_t k = text.find("<key>" + key + "</key>");
        size_t open = text.find('>', text.find('<', k + key.size() + 11));
        size_t close = text.find('<', open);
        text.replace(open + 1, close - open - 1, value);
    };
    set("emitterType", "1");
    set("angleVariance", "180");
    // The new keys go before the first closing dict tag, which is the end of the settings as long
    // as no dictionary is nested in them.
    text.insert(text.find("</dict>"), "<key>maxRadius</key><real>60</real><key>minRadius</key><real>0</real>"
                                      "<key>rotatePerSecond</key><real>90</real>");
    fixtures::writeText(p, text);
    ParticleSystem* ps = ParticleSystem::create(p);
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->getEmitterMode(), ParticleSystem::EmitterMode::Radius);
    ps->setPosition(Vec2(160, 240));
    st.scene->addChild(ps);
    // Six frames are 0.1 s. A particle that takes one second to drift from 60 to 0 has moved about
    // 6 points by then, to a radius near 54, inside the ring measured below.
    st.h.step(6, 1.f / 60.f);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(st.h.capture(px, w, h));
    long ring = 0, centre = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Measures from the pixel's centre to the emitter. Captured rows run downwards while
            // scene y runs upwards, so the emitter's height of 240 becomes h - 240.
            float d = std::hypot(x + 0.5f - 160.f, y + 0.5f - (h - 240.f));
            int lit = px[((size_t)y * w + x) * 4];
            // Pixels between 30 and 45 count for neither sum, which leaves room for the size of
            // the drawn dots.
            if (d < 30.f)
                centre += lit;
            else if (d > 45.f && d < 70.f)
                ring += lit;
        }
    EXPECT_GT(ring, 0);
    EXPECT_EQ(centre, 0) << "nothing has drifted to the middle after 0.1 s";
}

namespace
{
// One second of a quiet 440 Hz tone as 16-bit mono PCM WAV (the mixer reads WAV as well).
void writeWav(const std::string& path, int seconds = 1)
{
    const int rate = 22050, n = rate * seconds;
    std::string d;
    // Writes the lowest byte first, as WAV requires, whatever the byte order of the machine: 22050
    // is 0x5622 and becomes 22 56 00 00.
    auto u32 = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            d += (char)((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v)
    {
        d += (char)(v & 0xFF);
        d += (char)(v >> 8);
    };
    d += "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file. One second is 22050 samples of 2
    // bytes, 44100 in all, so this is 44136 and the file is 44144 bytes long.
    u32(36 + n * 2);
    d += "WAVEfmt ";
    // The format block: 16 bytes long, PCM, one channel, the sample rate, bytes per second, bytes
    // per sample frame, bits per sample. The rate and width here must agree with n and with the 2
    // bytes written for each sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    d += "data";
    u32(n * 2);
    // Samples pass through int16_t before uint16_t so that negative ones keep their two's
    // complement bits: -2000 is written as 0xF830.
    for (int i = 0; i < n; ++i)
        u16((uint16_t)(int16_t)(2000 * std::sin(i * 2 * 3.14159265 * 440 / rate)));
    fixtures::writeText(path, d);
}
} // namespace

TEST(Audio, MixerPathTracksInstancesOnARealDevice)
{
    TestHarness h(64, 64, Backend::Null);
    const std::string& dir = h.documentsDir();
    writeWav(dir + "tone.wav");
    writeWav(dir + "song.wav", 3);
    // The dummy driver plays into nothing but runs the whole mixer.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioEngine::end();
    AudioEngine* a = AudioEngine::getInstance();
    a->setSilent(false);
    // A build of SDL without the dummy driver leaves the engine silent. The environment and the
    // silent mode are put back first, because GTEST_SKIP returns from the test.
    if (a->isSilent())
    {
        unsetenv("SDL_AUDIODRIVER");
        a->setSilent(true);
        GTEST_SKIP() << "no dummy audio driver";
    }
    // The tone lasts one second and the checks follow at once, so the unlooped instance should
    // still be playing when it is asked about.
    unsigned first = a->playEffect(dir + "tone.wav");
    unsigned looped = a->playEffect(dir + "tone.wav", true);
    EXPECT_NE(first, 0u);
    EXPECT_NE(looped, first);
    EXPECT_TRUE(a->isEffectPlaying(first));
    EXPECT_TRUE(a->isEffectPlaying(looped));
    a->stopEffect(first);
    EXPECT_FALSE(a->isEffectPlaying(first));
    EXPECT_TRUE(a->isEffectPlaying(looped)) << "stopping one instance leaves the other";
    a->pauseAllEffects();
    EXPECT_FALSE(a->isEffectPlaying(looped));
    a->resumeAllEffects();
    EXPECT_TRUE(a->isEffectPlaying(looped));
    // Unloading a sound also ends the instances still playing it, here the looped one that would
    // not end by itself.
    a->unloadEffect(dir + "tone.wav");
    EXPECT_FALSE(a->isEffectPlaying(looped));

    a->playBackgroundMusic(dir + "song.wav", true);
    EXPECT_TRUE(a->isBackgroundMusicPlaying());
    a->pauseBackgroundMusic();
    EXPECT_FALSE(a->isBackgroundMusicPlaying());
    a->resumeBackgroundMusic();
    EXPECT_TRUE(a->isBackgroundMusicPlaying());
    a->stopBackgroundMusic(true);
    EXPECT_FALSE(a->isBackgroundMusicPlaying());
    EXPECT_TRUE(a->getLog().empty()) << "a real device records nothing";

    AudioEngine::end();
    unsetenv("SDL_AUDIODRIVER");
    a->setSilent(true);
}

TEST(Audio, StartUpWaitsForNoDeviceAndALongTrackWaitsForItsPlay)
{
    TestHarness h(64, 64, Backend::Null);
    const std::string& dir = h.documentsDir();
    writeWav(dir + "tone.wav");
    // Seven seconds come to 308744 bytes, against 44144 for the tone.
    writeWav(dir + "long.wav", 7); // over the long-sound size as a file
    writeWav(dir + "song.wav", 2);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioEngine::end();
    AudioEngine* a = AudioEngine::getInstance();
    a->setSilent(false);
    // Set while no device is open; the check after the preparation steps makes sure that opening
    // it does not lose the value.
    a->setEffectsVolume(0.5f);
    a->preloadBackgroundMusic(dir + "song.wav");
    a->preloadEffect(dir + "tone.wav");
    a->preloadEffect(dir + "long.wav");
    EXPECT_FALSE(a->isDeviceOpen()) << "preloads and volumes wait for spare time";
    // The three preloads are counted, the music and both effects. The volume and the opening of
    // the device are not, although the device takes a step of its own below.
    EXPECT_EQ(a->pendingCount(), 3u);

    int steps = 0;
    // Each call does one piece of work and returns true, until a call finds nothing left and
    // returns false. The long track uses up a step too, though it is not loaded by it.
    while (a->preparePending())
        ++steps;
    EXPECT_EQ(steps, 4) << "the device, then one preload a step";
    if (a->isSilent())
    {
        unsetenv("SDL_AUDIODRIVER");
        a->setSilent(true);
        GTEST_SKIP() << "no dummy audio driver";
    }
    EXPECT_TRUE(a->isEffectLoaded(dir + "tone.wav"));
    EXPECT_FALSE(a->isEffectDecoded(dir + "tone.wav")) << "a preloaded effect decodes at its first play";
    EXPECT_FALSE(a->isEffectLoaded(dir + "long.wav")) << "a long track costs nothing until it plays";
    EXPECT_FLOAT_EQ(a->getEffectsVolume(), 0.5f);
    EXPECT_NE(a->playEffect(dir + "long.wav"), 0u);
    EXPECT_TRUE(a->isEffectLoaded(dir + "long.wav"));
    EXPECT_NE(a->playEffect(dir + "tone.wav"), 0u);
    EXPECT_TRUE(a->isEffectDecoded(dir + "tone.wav"));
    a->unloadEffect(dir + "tone.wav");
    EXPECT_FALSE(a->isEffectLoaded(dir + "tone.wav"));

    // Something played before spare time came opens the device at once.
    AudioEngine::end();
    a->setSilent(false);
    // preparePending is not called this time, so the play itself has to open the device.
    a->preloadEffect(dir + "tone.wav");
    EXPECT_NE(a->playEffect(dir + "tone.wav"), 0u);
    EXPECT_TRUE(a->isDeviceOpen());

    AudioEngine::end();
    unsetenv("SDL_AUDIODRIVER");
    a->setSilent(true);
}
