// The generated sounds as the game will find them: every file of the common sound list exists in
// <build>/assets/sounds and is a whole, uncorrupted Ogg Vorbis stream at 44.1 kHz whose length
// suits how the game plays it, and that the game's audio engine loads each one. (Levels and loop
// seams: ctest sounds_verify.)
#include <engine/AudioEngine.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

// The game's common sounds, in sound-list order.
const char* const kSoundFiles[] = {
    "music_01.ogg",         "music_02.ogg",    "button_01.ogg",       "button_02.ogg",
    "button_03.ogg",        "applause_01.ogg", "explosion_01.ogg",    "explosion_02.ogg",
    "glass_break_01.ogg",   "swoosh_01.ogg",   "swoosh_02.ogg",       "falling_tiles_01.ogg",
    "falling_tiles_02.ogg", "hammer_01.ogg",   "mallet_01.ogg",       "cash_register_01.ogg",
    "coin_01.ogg",          "coin_02.ogg",     "coin_loop.ogg",       "lightning_01.ogg",
    "lightning_02.ogg",     "great_01.ogg",    "super_genius_01.ogg",
};

std::string SoundPath(const std::string& name)
{
    return std::string(TQ_BINARY_DIR) + "/assets/sounds/" + name;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Le32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Ogg page checksum: CRC-32, polynomial 0x04c11db7, not reflected, over the page with its CRC field zeroed.
uint32_t OggCrc(const uint8_t* data, size_t len)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < len; ++i)
    {
        uint8_t byte = (i >= 22 && i < 26) ? 0 : data[i];
        crc ^= static_cast<uint32_t>(byte) << 24;
        for (int b = 0; b < 8; ++b)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

struct StreamInfo
{
    bool ok = false;
    std::string error;
    int channels = 0;
    uint32_t rate = 0;
    int64_t frames = 0; // final granule position: the decoded length in samples per channel
};

// Walks every page: capture pattern, checksum, one serial, consecutive sequence numbers, a
// beginning and an end of stream, and a Vorbis identification header first.
StreamInfo ParseOggVorbis(const std::vector<uint8_t>& d)
{
    StreamInfo info;
    size_t pos = 0;
    uint32_t serial = 0, expectSeq = 0;
    bool sawEos = false;
    while (pos < d.size())
    {
        if (sawEos)
        {
            info.error = "data after the end of stream";
            return info;
        }
        if (d.size() - pos < 27 || std::memcmp(&d[pos], "OggS", 4) != 0)
        {
            info.error = "bad page header";
            return info;
        }
        const uint8_t flags = d[pos + 5];
        const int nseg = d[pos + 26];
        if (d.size() - pos < 27u + static_cast<size_t>(nseg))
        {
            info.error = "truncated lacing";
            return info;
        }
        size_t body = 0;
        for (int i = 0; i < nseg; ++i)
            body += d[pos + 27 + static_cast<size_t>(i)];
        const size_t pageLen = 27 + static_cast<size_t>(nseg) + body;
        if (d.size() - pos < pageLen)
        {
            info.error = "truncated page";
            return info;
        }
        if (OggCrc(&d[pos], pageLen) != Le32(&d[pos + 22]))
        {
            info.error = "page checksum mismatch";
            return info;
        }
        const uint32_t pageSerial = Le32(&d[pos + 14]);
        const uint32_t seq = Le32(&d[pos + 18]);
        if (expectSeq == 0)
        {
            if (!(flags & 0x02))
            {
                info.error = "first page lacks beginning of stream";
                return info;
            }
            serial = pageSerial;
            const uint8_t* p = &d[pos + 27 + static_cast<size_t>(nseg)];
            if (body < 30 || p[0] != 1 || std::memcmp(p + 1, "vorbis", 6) != 0)
            {
                info.error = "no Vorbis header";
                return info;
            }
            info.channels = p[11];
            info.rate = Le32(p + 12);
        }
        else if (pageSerial != serial)
        {
            info.error = "second logical stream";
            return info;
        }
        if (seq != expectSeq)
        {
            info.error = "page sequence gap";
            return info;
        }
        ++expectSeq;
        int64_t granule = 0;
        for (int i = 7; i >= 0; --i)
            granule = (granule << 8) | d[pos + 6 + static_cast<size_t>(i)];
        if (flags & 0x04)
        {
            sawEos = true;
            info.frames = granule;
        }
        pos += pageLen;
    }
    if (!sawEos)
    {
        info.error = "no end of stream";
        return info;
    }
    info.ok = true;
    return info;
}

class SoundFile : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SoundFile, IsAWholeOggVorbisStreamThatSuitsItsUse)
{
    const std::string name = GetParam();
    const std::vector<uint8_t> bytes = ReadAll(SoundPath(name));
    ASSERT_FALSE(bytes.empty()) << SoundPath(name) << " is missing or empty";
    const StreamInfo s = ParseOggVorbis(bytes);
    ASSERT_TRUE(s.ok) << name << ": " << s.error;
    EXPECT_EQ(s.rate, 44100u) << name;
    const double seconds = static_cast<double>(s.frames) / 44100.0;

    if (name.rfind("music_", 0) == 0)
    {
        EXPECT_EQ(s.channels, 2) << name;
        EXPECT_GE(seconds, 60.0) << name << ": a music loop runs at least a minute before it repeats";
    }
    else
    {
        EXPECT_TRUE(s.channels == 1 || s.channels == 2) << name;
        EXPECT_GT(seconds, 0.05) << name;
        EXPECT_LE(seconds, 4.5) << name << ": effects are decoded into memory and must stay short";
    }
    if (name == "coin_02.ogg")
    {
        // One coin is counted every 0.4 s and a sound restarts rather than overlapping itself.
        EXPECT_LT(seconds, 0.4);
    }
    if (name == "coin_loop.ogg")
    {
        EXPECT_GE(seconds, 0.5) << "a loop this short would sound like a buzz";
    }
}

INSTANTIATE_TEST_SUITE_P(CommonSounds, SoundFile, ::testing::ValuesIn(kSoundFiles),
                         [](const ::testing::TestParamInfo<const char*>& p)
                         {
                             std::string n = p.param;
                             return n.substr(0, n.find('.'));
                         });

// The stream check must catch the damage it exists for: a flipped byte, a cut-off file, and a
// file that is not Ogg at all.
TEST(SoundFileCheck, RejectsDamagedStreams)
{
    const std::vector<uint8_t> good = ReadAll(SoundPath("button_01.ogg"));
    ASSERT_GT(good.size(), 200u);
    ASSERT_TRUE(ParseOggVorbis(good).ok);

    std::vector<uint8_t> flipped = good;
    flipped[flipped.size() / 2] ^= 0x40;
    EXPECT_FALSE(ParseOggVorbis(flipped).ok);

    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() - 50));
    EXPECT_FALSE(ParseOggVorbis(cut).ok);

    const char riff[] = "RIFF\x24\0\0\0WAVEfmt ";
    EXPECT_FALSE(ParseOggVorbis(std::vector<uint8_t>(riff, riff + sizeof riff)).ok);
}

// As the game loads them: the first sound streams as music, every other one (the second track
// included) is decoded into memory as an effect. SDL's dummy driver
// mixes without a sound card, so the real decoder runs; a junk file shows a failed load is seen.
TEST(SoundFilesInEngine, EveryFileLoadsThroughTheAudioEngine)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    audio->setSilent(false);
    if (audio->isSilent())
    {
        eng::AudioEngine::end();
        GTEST_SKIP() << "no SDL audio driver available";
    }
    for (const char* name : kSoundFiles)
    {
        const std::string path = SoundPath(name);
        if (name == kSoundFiles[0])
        {
            audio->playBackgroundMusic(path, true);
            EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << name;
            audio->stopBackgroundMusic(true);
        }
        else
        {
            unsigned id = audio->playEffect(path, false);
            EXPECT_NE(id, 0u) << name << " did not load as an effect";
            audio->stopEffect(id);
            audio->unloadEffect(path);
        }
    }
    const std::string junk = ::testing::TempDir() + "/not_a_sound.ogg";
    if (FILE* f = std::fopen(junk.c_str(), "wb"))
    {
        std::fputs("OggS but not really an Ogg Vorbis stream", f);
        std::fclose(f);
    }
    EXPECT_EQ(audio->playEffect(junk, false), 0u);
    std::remove(junk.c_str());
    eng::AudioEngine::end();
}

} // namespace
