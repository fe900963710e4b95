// The saved-game file: the exact bytes, round trips, every rejection, the parser's rules
// for category records, versions and indices, and the backup.

#include "FileSizeLimit.h"
#include "GameTestSupport.h"

#include "Categories.h"
#include "Globals.h"
#include "KvGameNetwork.h"
#include "Rules.h"
#include "Settings.h"
#include "KvNotice.h"
#include "KvUtils.h"

#include "engine/FileUtils.h"

#include <atomic>
#include <filesystem>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Builds payloads record by record, little-endian, for the parser tests.
class Payload
{
public:
    // Writes the least significant byte first whatever the machine's own byte order: 0x0088A30A
    // goes out as 0A A3 88 00. It returns the object, as the other builders do, so that a record
    // can be chained in one expression.
    Payload& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    // The cast keeps the bit pattern of a negative number, so -1 becomes FF FF FF FF. The
    // rejection tests need this for their negative indices and lengths.
    Payload& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Payload& Byte(unsigned char v)
    {
        m_bytes.push_back(v);
        return *this;
    }
    Payload& Bytes(const std::string& s)
    {
        m_bytes.insert(m_bytes.end(), s.begin(), s.end());
        return *this;
    }
    Payload& Tag(uint32_t tag, int32_t value) { return U32(tag).I32(value); }
    // A category record with n levels, each with the given stars on its first three puzzles.
    Payload& Category(uint32_t tag, int32_t n, bool unlocked, const std::vector<std::vector<int>>& stars = {})
    {
        // A record is a 9-byte head (tag, count, unlocked flag) followed by 25 bytes per level:
        // five star bytes and five 4-byte scores. A negative n writes the head alone, because the
        // loop never runs.
        U32(tag).I32(n).Byte(unlocked ? 1 : 0);
        for (int i = 0; i < n; ++i)
        {
            // Levels without an entry in stars, and puzzles 3 and 4 of every level, get 0 stars.
            // An inner list must hold at least three values, since the index p is not checked
            // against its size.
            for (int p = 0; p < 5; ++p)
                Byte(static_cast<unsigned char>(i < static_cast<int>(stars.size()) && p < 3 ? stars[i][p]
                                                                                            : 0));
            // The scores are numbered so that a misplaced read shows: level 2, puzzle 4 gets 100 *
            // 2 + 4 = 204, the value ParserRulesForCategoryRecords looks for.
            for (int p = 0; p < 5; ++p)
                I32(100 * i + p);
        }
        return *this;
    }
    // Writes the end record, tag 5 with its fixed marker value. Tests leave it out on purpose
    // where a payload without it must still load.
    Payload& End() { return Tag(5, 0x0088A30A); }

    // Runs the parser directly on the bytes, with no file and no checksum, and it writes straight
    // into the game's globals. An empty payload is passed as null with length 0.
    bool Parse() { return ParseLoadBuffer(m_bytes.empty() ? nullptr : m_bytes.data(), m_bytes.size()); }
    std::vector<unsigned char>& bytes() { return m_bytes; }

private:
    std::vector<unsigned char> m_bytes;
};

// Puts the CRC-32 of the payload in front of it, low byte first, as the saved file has it. Damaged
// payloads wrapped this way pass the checksum, so a rejection must come from a later check.
std::string WithCrc(const std::string& payload)
{
    uint32_t crc = VeRev::Crc32(reinterpret_cast<const unsigned char*>(payload.data()),
                                static_cast<unsigned>(payload.size()));
    std::string file(4, '\0');
    for (int i = 0; i < 4; ++i)
        file[i] = static_cast<char>(crc >> (8 * i));
    return file + payload;
}

std::string ToString(const std::vector<unsigned char>& v)
{
    return std::string(v.begin(), v.end());
}

// Fixture for the tests that touch the saved globals. It loads the fourteen-category fixture and
// resets the game state before each test, because the reader and writer work on globals that would
// otherwise carry over from one test to the next.
class Settings : public tqtest::GameTest
{
protected:
    void SetUp() override
    {
        // The base class must run first: it creates the asset root that WriteCategoryFixture
        // writes into and makes it the search root through which the relative data folder is
        // found.
        GameTest::SetUp();
        std::snprintf(g_szAppDataDir, sizeof(g_szAppDataDir), "%s", "assets/data");
        WriteCategoryFixture();
        CCategories::GetInstance()->Load();
        // A fatal check, because the level limits and category records used below assume all
        // fourteen categories are present.
        ASSERT_EQ(CCategories::GetInstance()->GetNumCategories(), kNumCategories);
        ResetGlobalData(true);
        // These globals are set by hand too, so that the tests start from known values whatever
        // the reset covers.
        g_nDailyChallengeSolved = 0;
        g_szSupportGUID[0] = '\0';
        g_dwNextLifeTime = 0;
    }
    void TearDown() override
    {
        // Loads the categories again from a folder that was never created, so the shared instance
        // does not go on holding this test's lists. It has to happen before the base class
        // restores the search roots and deletes the temporary tree.
        eng::FileUtils::getInstance()->setSearchRoots({m_base + "/none/"});
        CCategories::GetInstance()->Load();
        GameTest::TearDown();
    }

    // The state that fixtures/saved_game.dat holds (see make_saved_game.py).
    static void SetFixtureState()
    {
        // Nearly all the numbers here differ from one another, so two fields swapped in the writer
        // or the reader would show. Any change must be matched in the fixture file, which is
        // compared byte by byte.
        g_nNumCoins = 1234;
        g_nNumLives = 3;
        for (int i = 0; i < 6; ++i)
            g_nBoosterCounts[i] = i + 1;
        g_nVolumeSfx = 70;
        g_nVolumeMusic = 20;
        g_bMuteAudio = false;
        g_bMuteMusic = true;
        g_bSeenTutorial[0] = g_bSeenTutorial[2] = true;
        g_bFirstTimeBoosterShown = true;
        g_bCategoryUnlocked[1] = true;
        g_bCategoryUnlocked[13] = true;
        // Category k starts at record 60 * k, so category 1 begins at 60 and category 13 at 780.
        // Level 0 of category 1 has stars on its three puzzles and level 1 on just one, which
        // gives the load test a solved and a partly solved level.
        SLevelInfo* cat1 = &g_sLevelInfo[60];
        const uint8_t stars0[5] = {3, 2, 1, 0, 0};
        const int scores0[5] = {5000, 4000, 3000, 0, 0};
        std::memcpy(cat1[0].nStars, stars0, 5);
        std::memcpy(cat1[0].nScores, scores0, sizeof(scores0));
        cat1[1].nStars[0] = 1;
        cat1[1].nScores[0] = 700;
        SLevelInfo* cat13 = &g_sLevelInfo[13 * 60];
        for (int p = 0; p < 3; ++p)
        {
            cat13[0].nStars[p] = 2;
            cat13[0].nScores[p] = 10 * (p + 1);
        }
        for (bool& b : g_bNewCategory)
            b = false;
        g_bNewCategory[5] = g_bNewCategory[13] = true;
        std::strcpy(g_szSupportGUID, "A1B2C3");
        g_nDailyChallengeSolved = 7;
        g_dwLastChallengeTime = 1000;
        g_dwRatePopupTime = 1001;
        g_dwNextLifeTime = 1002;
        g_dwCheckForUpdateTime = 1004;
        g_nDataBuildNum = 42;
        g_nLastNewsNum = 9;
    }

    // Puts the given bytes where the game keeps its save and loads them through the normal path,
    // checksum included. The return value is the loader's verdict; the globals may have changed.
    bool LoadFile(const std::string& content)
    {
        tqtest::WriteFile(DocPath(kSaveFileName), content);
        CSettings s;
        return s.LoadBinary(kSaveFileName);
    }
    // Saves the current globals and drops the first four bytes, the checksum, leaving the payload
    // that WithCrc can wrap again after a test has altered it.
    std::string SavedPayload()
    {
        CSettings s;
        EXPECT_TRUE(s.SaveBinary(kSaveFileName));
        return tqtest::ReadFile(DocPath(kSaveFileName)).substr(4);
    }
};

// Every saved global, for comparing a state before and after a round trip.
struct Snapshot
{
    int coins, lives, sfx, music, daily, build, news;
    uint32_t nextLife, challenge, rate, update;
    bool muteAudio, muteMusic, help, booster;
    int boosters[6];
    bool tutorials[5], unlocked[14], isNew[16];
    uint8_t stars[kNumLevelRecords][5];
    int32_t scores[kNumLevelRecords][5];
    bool levelUnlocked[kNumLevelRecords];
    char guid[64];

    static Snapshot Take()
    {
        Snapshot s;
        std::memset(&s, 0, sizeof(s));
        s.coins = g_nNumCoins, s.lives = g_nNumLives, s.sfx = g_nVolumeSfx, s.music = g_nVolumeMusic;
        s.daily = g_nDailyChallengeSolved, s.build = g_nDataBuildNum, s.news = g_nLastNewsNum;
        s.nextLife = g_dwNextLifeTime, s.challenge = g_dwLastChallengeTime, s.rate = g_dwRatePopupTime;
        s.update = g_dwCheckForUpdateTime;
        s.muteAudio = g_bMuteAudio, s.muteMusic = g_bMuteMusic, s.help = g_bFirstTimeHelpShown;
        s.booster = g_bFirstTimeBoosterShown;
        // The sizes come from the snapshot's arrays, so each global must be at least that long. If
        // one of the globals grows, its array here must grow too, or the added entries are left
        // out of the comparison.
        std::memcpy(s.boosters, g_nBoosterCounts, sizeof(s.boosters));
        std::memcpy(s.tutorials, g_bSeenTutorial, sizeof(s.tutorials));
        std::memcpy(s.unlocked, g_bCategoryUnlocked, sizeof(s.unlocked));
        std::memcpy(s.isNew, g_bNewCategory, sizeof(s.isNew));
        for (int i = 0; i < kNumLevelRecords; ++i)
        {
            std::memcpy(s.stars[i], g_sLevelInfo[i].nStars, 5);
            std::memcpy(s.scores[i], g_sLevelInfo[i].nScores, sizeof(s.scores[i]));
            s.levelUnlocked[i] = g_sLevelInfo[i].bUnlocked;
        }
        std::memcpy(s.guid, g_szSupportGUID, sizeof(s.guid));
        return s;
    }
    // Take() zeroes the whole object first, padding included, so the bytes compare.
    bool operator==(const Snapshot& o) const
    {
        return std::memcmp(this, &o, sizeof(*this)) == 0; // NOLINT(bugprone-suspicious-memory-comparison)
    }
};

TEST_F(Settings, WrittenFileMatchesTheHandBuiltFixture)
{
    SetFixtureState();
    CSettings s;
    ASSERT_TRUE(s.SaveBinary(kSaveFileName));
    const std::string expected = tqtest::ReadFile(tqtest::FixturePath("saved_game.dat"));
    // Four bytes of checksum, the 544-byte default payload, six characters of the support id
    // \"A1B2C3\", and 25 bytes for each of three stored levels (two in category 1, one in category
    // 13): 629 in all.
    ASSERT_EQ(expected.size(), 4u + 544u + 6u + 3u * 25u);
    EXPECT_EQ(tqtest::ReadFile(DocPath(kSaveFileName)), expected);
}

TEST_F(Settings, FixtureLoadsIntoTheGlobals)
{
    SetFixtureState();
    // The reader unlocks the stored levels and, after a fully solved last one, the next.
    for (int i : {60, 61, 13 * 60, 13 * 60 + 1})
        g_sLevelInfo[i].bUnlocked = true;
    // Records 60 and 61 are the two stored levels of category 1, and 780 is the one of category
    // 13. That one has stars on all three puzzles, so 781 opens as well.
    const Snapshot expected = Snapshot::Take();

    // Clears what SetFixtureState put there, so that the match below can come only from the file.
    ResetGlobalData(true);
    g_nDailyChallengeSolved = 0;
    g_szSupportGUID[0] = '\0';
    ASSERT_TRUE(LoadFile(tqtest::ReadFile(tqtest::FixturePath("saved_game.dat"))));
    EXPECT_FALSE(g_sLevelInfo[62].bUnlocked); // level 1 of category 1 is only partly solved
    EXPECT_TRUE(Snapshot::Take() == expected);
    EXPECT_EQ(g_nNumCoins, 1234);
    EXPECT_STREQ(g_szSupportGUID, "A1B2C3");
}

TEST(Crc32, StandardCheckValue)
{
    const char* text = "123456789";
    // 0xCBF43926 is the published check value of the common CRC-32 for the digits 1 to 9. Another
    // polynomial or bit order would give a different number and make existing saves unreadable.
    EXPECT_EQ(VeRev::Crc32(reinterpret_cast<const unsigned char*>(text), 9), 0xCBF43926u);
    EXPECT_EQ(VeRev::Crc32(nullptr, 0), 0u);
}

// The saved game's checksum is worked out wherever a save is written: threads that ask for it at
// once, the first time in the process, all get the right value (the thread sanitizer watches).
TEST(Crc32Threads, ThreadsAskingAtOnceAllGetTheCheckValue)
{
    const char* text = "123456789";
    // Atomic because four threads may add to it. The lambda captures it and text by reference,
    // which holds because both outlive the joins below.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    threads.reserve(4);
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(
            [&]
            {
                for (int k = 0; k < 200; ++k)
                    if (VeRev::Crc32(reinterpret_cast<const unsigned char*>(text), 9) != 0xCBF43926u)
                        ++wrong;
            });
    // Each thread must be joined before the vector goes, since destroying a joinable std::thread
    // ends the program. The joins also make the final count visible here.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(Settings, RichStateRoundTrips)
{
    // A fixed seed makes the random progress the same on every run, so a failure can be repeated.
    srand48(99);
    for (int k = 1; k < kNumCategories; ++k)
    {
        g_bCategoryUnlocked[k] = (k % 2) == 1;
        // The remainder is taken of the limit plus one, so a category may come out untouched (0)
        // or completely solved (the limit itself).
        int solved = static_cast<int>(lrand48() % (g_nMaxLevelPerCategory[k] + 1));
        for (int l = 0; l < solved; ++l)
        {
            SLevelInfo& info = g_sLevelInfo[k * 60 + l];
            for (int p = 0; p < 3; ++p)
            {
                // Stars run from 1 to 3, never 0. A 0 would leave the level partly solved, and the
                // reader would then not unlock the level after it as the code below expects.
                info.nStars[p] = static_cast<uint8_t>(1 + lrand48() % 3);
                info.nScores[p] = static_cast<int>(lrand48() % 100000);
            }
            info.bUnlocked = true;
        }
        // The reader opens the level after the last solved one, so the state must already have it
        // open to compare equal. With 0 solved that is level 0; at the limit there is no next
        // level to open.
        if (solved < g_nMaxLevelPerCategory[k])
            g_sLevelInfo[k * 60 + solved].bUnlocked = true;
    }
    // Every category at its limit, so the largest file is covered.
    for (int l = 0; l < 30; ++l)
        for (int p = 0; p < 3; ++p)
            g_sLevelInfo[13 * 60 + l].nStars[p] = 3;
    // All 30 levels now have stars, so all must be marked open, as the reader will do, whatever
    // number the draw above gave category 13.
    for (int l = 0; l < 30; ++l)
        g_sLevelInfo[13 * 60 + l].bUnlocked = true;
    for (int i = 0; i < 6; ++i)
        g_nBoosterCounts[i] = 100 + i;
    for (bool& b : g_bSeenTutorial)
        b = true;
    // The loop stops at 14 because the parser clears flags 14 and 15 on each load; set here, they
    // would not come back.
    for (int i = 0; i < 14; ++i)
        g_bNewCategory[i] = i % 3 == 0;
    // The parser sets flag 13 when the file has no record for it, so a false value survives only
    // if the writer stores it explicitly.
    g_bNewCategory[13] = false;
    g_bFirstTimeHelpShown = g_bFirstTimeBoosterShown = g_bMuteAudio = g_bMuteMusic = true;
    g_nNumCoins = 999999999; // the highest a file may hold
    g_nNumLives = 0;
    g_nVolumeSfx = 1;
    g_nVolumeMusic = 2;
    g_nDailyChallengeSolved = 199;
    // Above the largest signed 32-bit value, so a time handled as a signed, clamped number on the
    // way would not come back the same.
    g_dwNextLifeTime = 0xFFFFFFF0u;
    g_dwLastChallengeTime = 3, g_dwRatePopupTime = 4, g_dwCheckForUpdateTime = 5;
    g_nDataBuildNum = -6, g_nLastNewsNum = 7; // a signed value comes back negative
    // The longest id the format takes: 63 characters and the closing zero fill the 64 bytes
    // allowed.
    std::memset(g_szSupportGUID, 'G', 63);
    g_szSupportGUID[63] = '\0';
    const Snapshot before = Snapshot::Take();

    CSettings save;
    ASSERT_TRUE(save.SaveBinary(kSaveFileName));
    ResetGlobalData(true);
    g_nDailyChallengeSolved = 0;
    g_szSupportGUID[0] = '\0';
    CSettings load;
    ASSERT_TRUE(load.LoadBinary(kSaveFileName));
    EXPECT_TRUE(Snapshot::Take() == before);
}

TEST_F(Settings, DefaultPayloadIs544BytesAndTheSupportIdAddsItsCharacters)
{
    EXPECT_EQ(SavedPayload().size(), 544u);
    std::strcpy(g_szSupportGUID, "ABCD");
    EXPECT_EQ(SavedPayload().size(), 548u);

    // An empty id is written as length 1 and a single zero byte.
    g_szSupportGUID[0] = '\0';
    const std::string payload = SavedPayload();
    // The length 9 is given explicitly because the bytes hold zeros, at which a plain C string
    // would end. They are tag 32 (0x20), length 1 and the single zero byte.
    const std::string tag32("\x20\0\0\0\x01\0\0\0\0", 9);
    EXPECT_NE(payload.find(tag32), std::string::npos);
}

TEST_F(Settings, DamagedFilesAreRejected)
{
    const std::string good = SavedPayload();
    const std::string file = WithCrc(good);
    // The undamaged file has to load first; otherwise the rejections below would prove nothing
    // about the damage.
    ASSERT_TRUE(LoadFile(file));

    std::string flipped = file;
    // Byte 100 lies in the payload, past the four checksum bytes, so one changed bit there makes
    // the stored checksum wrong.
    flipped[100] ^= 0x40;
    std::string badMarker = good;
    // The end record comes last, and its final byte is the high byte of 0x0088A30A, which is 0.
    // Setting it to 1 changes the marker to 0x0188A30A, and WithCrc then gives the file a matching
    // checksum, leaving the marker as its one fault.
    badMarker[badMarker.size() - 1] = 1;
    const struct
    {
        const char* what;
        std::string content;
    } cases[] = {
        {"empty file", ""},
        {"shorter than the checksum", file.substr(0, 3)},
        {"checksum mismatch", flipped},
        {"cut short (checksum of the whole)", file.substr(0, file.size() / 2)},
        {"last record cut, checksum matching", WithCrc(good.substr(0, good.size() - 2))},
        {"wrong end marker", WithCrc(badMarker)},
        {"payload above 32,768 bytes", WithCrc(std::string(32769, '\0'))},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(LoadFile(c.content)) << c.what;

    std::remove(DocPath(kSaveFileName).c_str());
    CSettings s;
    EXPECT_FALSE(s.LoadBinary(kSaveFileName)) << "no file";
}

TEST_F(Settings, PayloadOfExactlyTheBufferSizeLoadsOneByteMoreDoesNot)
{
    Payload full;
    // A tag and its value take 8 bytes, so 32768 / 8 = 4096 records fill the buffer exactly. Each
    // record sets the coins to its own index and the last one stands, hence 4095 below.
    for (int i = 0; i < 32768 / 8; ++i)
        full.Tag(22, i);
    ASSERT_EQ(full.bytes().size(), 32768u);
    ASSERT_TRUE(LoadFile(WithCrc(ToString(full.bytes()))));
    EXPECT_EQ(g_nNumCoins, 32768 / 8 - 1);

    g_nNumCoins = 5;
    full.Byte(0);
    EXPECT_FALSE(LoadFile(WithCrc(ToString(full.bytes()))));
    EXPECT_EQ(g_nNumCoins, 5); // rejected before parsing
}

TEST_F(Settings, ParserRejectsOutOfRangeValues)
{
    // Each payload has one fault and is otherwise well formed. The id of 65 bytes does carry all
    // 65 and its closing zero, so the length is what fails, while the 64-character one has an
    // allowed length but no closing zero. Two category levels need 50 bytes, and that case
    // supplies 30.
    const struct
    {
        const char* what;
        Payload payload;
    } cases[] = {
        {"tag above 40", Payload().Tag(41, 0)},
        {"huge tag", Payload().Tag(0xFFFFFFFF, 0)},
        {"booster index 6", Payload().U32(23).I32(6).I32(1)},
        {"booster index -1", Payload().U32(23).I32(-1).I32(1)},
        {"tutorial index 5", Payload().U32(26).I32(5).Byte(1)},
        {"new-category index 16", Payload().U32(39).I32(16).Byte(1)},
        {"new-category index -1", Payload().U32(39).I32(-1).Byte(1)},
        {"support id of 65 bytes", Payload().U32(32).I32(65).Bytes(std::string(64, 'x')).Byte(0)},
        {"support id of 64 characters", Payload().U32(32).I32(64).Bytes(std::string(64, 'x'))},
        {"support id length 0", Payload().U32(32).I32(0)},
        {"support id length negative", Payload().U32(32).I32(-4).Bytes("abcd")},
        {"support id running past the end", Payload().U32(32).I32(10).Bytes("abc")},
        {"category of 61 levels", Payload().Category(7, 61, true)},
        {"category with a negative count", Payload().Category(7, -1, true)},
        {"category entries past the end", Payload().U32(7).I32(2).Byte(1).Bytes(std::string(30, '\0'))},
        {"category head cut", Payload().U32(8).I32(0)},
        {"value cut", Payload().U32(22).Byte(1)},
        {"tag cut", Payload().Tag(22, 1).Byte(0)},
        {"flag missing", Payload().U32(3)},
    };
    // The cases are const and Parse is not, so each one is copied.
    for (auto c : cases)
        EXPECT_FALSE(c.payload.Parse()) << c.what;

    // The accepted edge beside the rejected ones: length 64 with 63 characters and a zero.
    Payload guid;
    guid.U32(32).I32(64).Bytes(std::string(63, 'y')).Byte(0);
    EXPECT_TRUE(guid.Parse());
    EXPECT_EQ(std::string(g_szSupportGUID), std::string(63, 'y'));
}

TEST_F(Settings, ValuesReadAreKeptInTheirRanges)
{
    const int32_t kMax = 2147483647;
    // Written as a subtraction because 2147483648 does not fit in an int, so the lowest value
    // cannot be spelled as a negated literal of that type.
    const int32_t kMin = -kMax - 1;
    const struct
    {
        const char* what;
        Payload payload;
        // Points at the global the record should change; null means the loop checks only that
        // parsing succeeds. Out-of-range amounts are pulled to the nearest limit and do not reject
        // the file, unlike the bad indices and lengths in the test above.
        const int* global;
        int expected;
    } cases[] = {
        {"coins at the top of int", Payload().Tag(22, kMax), &g_nNumCoins, 999999999},
        {"negative coins", Payload().Tag(22, -5), &g_nNumCoins, 0},
        {"coins in range", Payload().Tag(22, 1234), &g_nNumCoins, 1234},
        {"nine lives", Payload().Tag(30, 9), &g_nNumLives, 5},
        {"negative lives", Payload().Tag(30, kMin), &g_nNumLives, 0},
        {"boosters at the top of int", Payload().U32(23).I32(2).I32(kMax), &g_nBoosterCounts[2], 99999},
        {"negative boosters", Payload().U32(23).I32(2).I32(-3), &g_nBoosterCounts[2], 0},
        {"loud effects", Payload().Tag(1, 500), &g_nVolumeSfx, 100},
        {"negative music", Payload().Tag(2, -1), &g_nVolumeMusic, 0},
        {"daily challenges beyond the last", Payload().Tag(31, 100000), &g_nDailyChallengeSolved, 200},
        {"negative score",
         Payload().U32(7).I32(1).Byte(1).Bytes(std::string(5, '\1')).I32(-7).Bytes(std::string(16, '\0')),
         &g_sLevelInfo[60].nScores[0], 0},
        {"stars above three",
         Payload()
             .U32(7)
             .I32(1)
             .Byte(1)
             .Bytes(std::string("\xC8\x03\x04\x01\x00", 5))
             .Bytes(std::string(20, '\0')),
         nullptr, 0},
    };
    for (auto c : cases)
    {
        EXPECT_TRUE(c.payload.Parse()) << c.what;
        if (c.global)
        {
            EXPECT_EQ(*c.global, c.expected) << c.what;
        }
    }
    // These are the stars of the last case, which must stay last because the negative-score case
    // writes the same level. Its bytes 200, 3, 4, 1, 0 come back as 3, 3, 3, 1, 0.
    const uint8_t* stars = g_sLevelInfo[60].nStars;
    EXPECT_EQ(std::vector<int>(stars, stars + 5), (std::vector<int>{3, 3, 3, 1, 0}));
}

TEST_F(Settings, ParserRulesForCategoryRecords)
{
    // Count 0 unlocks level 0; count 3 with level 2 solved unlocks 0 to 3; partly solved 0 to 2.
    Payload p;
    // Tags 9 to 12 land in categories 3 to 6, that is, tag minus 6. The flag byte governs the
    // category alone: category 3 stays locked here although its level 0 is opened.
    p.Category(9, 0, false)
        .Category(10, 3, true, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}})
        .Category(11, 3, true, {{1, 1, 1}, {2, 2, 2}, {3, 0, 3}})
        .Category(12, 30, true, std::vector<std::vector<int>>(30, {3, 3, 3})) // category 6: all 30
        .End();
    ASSERT_TRUE(p.Parse());
    EXPECT_TRUE(g_sLevelInfo[3 * 60].bUnlocked);
    EXPECT_FALSE(g_bCategoryUnlocked[3]);
    for (int l = 0; l < 5; ++l)
    {
        // Category 4 has level 2 solved, so level 3 opens too. In category 5 the second puzzle of
        // level 2 has no star, so nothing opens beyond the stored levels.
        EXPECT_EQ(g_sLevelInfo[4 * 60 + l].bUnlocked, l <= 3) << l;
        EXPECT_EQ(g_sLevelInfo[5 * 60 + l].bUnlocked, l <= 2) << l;
    }
    EXPECT_EQ(g_sLevelInfo[4 * 60 + 2].nStars[2], 3);
    EXPECT_EQ(g_sLevelInfo[4 * 60 + 2].nScores[4], 204);
    // Category 6 has 30 levels but 60 record slots, so slot 30 exists and would be opened if the
    // reader looked only at the array size.
    EXPECT_FALSE(g_sLevelInfo[6 * 60 + 30].bUnlocked); // at the level limit, nothing further
    EXPECT_TRUE(g_sLevelInfo[6 * 60 + 29].bUnlocked);

    // A category file without any category record keeps the start-up flags.
    ResetGlobalData(true);
    ASSERT_TRUE(Payload().Tag(22, 10).End().Parse());
    for (int k = 0; k < kNumCategories; ++k)
        EXPECT_TRUE(g_sLevelInfo[k * 60].bUnlocked) << k;
}

TEST_F(Settings, OldFilesTakeTheDailyCounterFromTheDailyRecord)
{
    const struct
    {
        const char* what;
        bool withVersion;
        int version;
        int expected;
    } cases[] = {
        {"no version", false, 0, 4},
        {"version 8", true, 8, 4},
        {"version 13", true, 13, 11},
    };
    for (const auto& c : cases)
    {
        Payload p;
        if (c.withVersion)
            p.Tag(0, c.version);
        // The two sources disagree on purpose: tag 31 says 11 while the daily category's record
        // (tag 6) holds 4 levels. Without a version, or with version 8, the record count wins
        // although tag 31 was read first; with version 13 the stored counter stands.
        p.Tag(31, 11).Category(6, 4, true).End();
        ASSERT_TRUE(p.Parse()) << c.what;
        EXPECT_EQ(g_nDailyChallengeSolved, c.expected) << c.what;
    }
    // Category 13's record never touches the counter.
    g_nDailyChallengeSolved = 2;
    ASSERT_TRUE(Payload().Category(40, 1, true).Parse());
    EXPECT_EQ(g_nDailyChallengeSolved, 2);
}

TEST_F(Settings, MarkerDuplicatesNewFlagsAndPartialApplication)
{
    EXPECT_TRUE(Payload().Tag(22, 7).Parse()); // no end marker: still loads
    // Repeated tags are not an error; the last value read is kept.
    EXPECT_TRUE(Payload().Tag(22, 1).Tag(22, 2).Tag(30, 4).Tag(30, 3).Parse());
    EXPECT_EQ(g_nNumCoins, 2);
    EXPECT_EQ(g_nNumLives, 3);
    EXPECT_TRUE(Payload().Parse()); // an empty payload is a valid (empty) record list

    // New-category flags: 14 and 15 always clear, 13 set unless the file says otherwise.
    for (bool& b : g_bNewCategory)
        b = true;
    ASSERT_TRUE(Payload().End().Parse());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(g_bNewCategory[i], i == 13) << i;
    ASSERT_TRUE(Payload().U32(39).I32(13).Byte(0).U32(39).I32(2).Byte(1).Parse());
    EXPECT_FALSE(g_bNewCategory[13]);
    EXPECT_TRUE(g_bNewCategory[2]);

    // Records before a fault stay applied.
    EXPECT_FALSE(Payload().Tag(22, 555).Tag(41, 0).Tag(30, 1).Parse());
    EXPECT_EQ(g_nNumCoins, 555);
    EXPECT_EQ(g_nNumLives, 3);
}

TEST_F(Settings, BufferAppendsStopAtTheCapacity)
{
    CSettings s;
    s.InitDataBuffer();
    EXPECT_EQ(s.GetCapacity(), 32768u);
    // Leaves exactly four bytes free. The tag of the next append takes them and its value is
    // refused, so the length ends at 32768 with half a record in the buffer. After a failed append
    // the contents are not a usable payload.
    std::vector<unsigned char> big(32764, 0xAB);
    EXPECT_TRUE(s.AppendData(big.data(), 32764));
    const int one = 1;
    EXPECT_FALSE(s.AppendTagData(eDataTag_NumCoins, &one, 4)); // the tag fits, the value does not
    EXPECT_EQ(s.GetLength(), 32768u);
    EXPECT_FALSE(s.AppendData(&one, 1));
    EXPECT_EQ(s.GetLength(), 32768u);
}

TEST_F(Settings, BackupCopiesAndRestores)
{
    CSettings s;
    EXPECT_FALSE(s.SaveBackup(kSaveFileName)); // nothing to copy yet
    g_nNumCoins = 321;
    // SaveGame writes the main file and then refreshes the backup, which is why the two can be
    // compared right away.
    ASSERT_TRUE(SaveGame());
    const std::string saved = tqtest::ReadFile(DocPath(kSaveFileName));
    EXPECT_EQ(tqtest::ReadFile(DocPath("backup_tquill1.dat")), saved);

    // Loading the backup must also repair the main file, so both the coins and the bytes on disk
    // are checked.
    tqtest::WriteFile(DocPath(kSaveFileName), "garbage");
    g_nNumCoins = 0;
    EXPECT_TRUE(s.LoadBackup(kSaveFileName));
    EXPECT_EQ(g_nNumCoins, 321);
    EXPECT_EQ(tqtest::ReadFile(DocPath(kSaveFileName)), saved);

    // When the backup cannot be copied into place it is still read where it is.
    std::remove(DocPath(kSaveFileName).c_str());
    // Writing a file below that name turns the save's own path into a directory that is not empty,
    // which a file cannot replace. The blocker has to be removed first afterwards, as rmdir takes
    // only empty directories.
    tqtest::WriteFile(DocPath("tquill1.dat/blocker"), "x");
    g_nNumCoins = 0;
    EXPECT_TRUE(s.LoadBackup(kSaveFileName));
    EXPECT_EQ(g_nNumCoins, 321);
    std::remove(DocPath("tquill1.dat/blocker").c_str());
    ::rmdir(DocPath(kSaveFileName).c_str());

    std::remove(DocPath("backup_tquill1.dat").c_str());
    EXPECT_FALSE(s.LoadBackup(kSaveFileName));
}

// Makes path unchangeable (the immutable attribute); false where that cannot be done.
bool SetImmutable(const std::string& path, bool on)
{
    // Changing this attribute needs privileges and a file system that supports it. The command's
    // error text is discarded and its exit status is the answer.
    const std::string cmd = std::string("chattr ") + (on ? "+i" : "-i") + " '" + path + "' 2>/dev/null";
    return std::system(cmd.c_str()) == 0;
}

using tqtest::FileSizeLimit;

// The side files of the saved game and its backup left in folder dir.
std::vector<std::string> SideFilesIn(const std::string& dir)
{
    // Looks at the folder itself, not below it, and leaves the naming rule to the engine's own
    // function, for the main file and for the backup.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
    {
        const std::string name = entry.path().filename().string();
        if (eng::FileUtils::isSideFileName(name, kSaveFileName) ||
            eng::FileUtils::isSideFileName(name, std::string("backup_") + kSaveFileName))
            found.push_back(name);
    }
    return found;
}

TEST_F(Settings, EverySaveFailureIsReportedAndKeepsTheLastGoodFiles)
{
    // The notice needs the game's font.
    eng::FileUtils::getInstance()->setSearchRoots({m_root, std::string(TQ_BINARY_DIR) + "/"});
    CKvNotice::SetFont("assets/fonts/futura_condensed_bold_white_32_shadow_black_2.fnt");
    const std::string main = DocPath(kSaveFileName);
    // Declared outside the cases because one lambda creates the limit and another removes it; it
    // must stay in force while SaveGame runs between the two.
    std::unique_ptr<FileSizeLimit> limit;
    // One way for a save to fail: damage sets the fault up, repair undoes it, and reason is the
    // system's error text that must appear in both the log and the notice.
    struct Case
    {
        const char* name;
        std::function<bool()> damage; // false: this machine cannot make the fault
        std::function<void()> repair;
        const char* reason;
    };
    const Case cases[] = {
        {"disk full",
         [&]
         {
             // A save is at least 548 bytes (4 of checksum and 544 of payload), so a limit of 256
             // lets the write begin but not finish.
             limit = std::make_unique<FileSizeLimit>(256);
             return limit->On();
         },
         [&] { limit.reset(); }, "File too large"},
        {"read-only folder",
         [&]
         {
             // Root ignores the permission bits; an immutable folder refuses it too.
             ::chmod(m_docs.c_str(), 0555);
             // For an ordinary user the permission bits are enough and the second half is not
             // tried. For root the access check still succeeds, so the folder is made immutable,
             // which is why the expected reason depends on the user.
             return ::access(m_docs.c_str(), W_OK) != 0 || SetImmutable(m_docs, true);
         },
         [&]
         {
             // The attribute must go first, because the mode of an immutable folder cannot be
             // changed.
             SetImmutable(m_docs, false);
             ::chmod(m_docs.c_str(), 0755);
         },
         ::geteuid() == 0 ? "Operation not permitted" : "Permission denied"},
        {"immutable file", [&] { return SetImmutable(main, true); }, [&] { SetImmutable(main, false); },
         "Operation not permitted"},
        {"a directory in the file's place",
         [&]
         {
             // The good save is moved aside, to be put back by repair for the comparison. The
             // inner directory keeps the new one from being empty, so it cannot simply be removed
             // or replaced.
             std::rename(main.c_str(), (main + ".kept").c_str());
             return ::mkdir(main.c_str(), 0755) == 0 && ::mkdir((main + "/inside").c_str(), 0755) == 0;
         },
         [&]
         {
             std::error_code ec;
             std::filesystem::remove_all(main, ec);
             std::rename((main + ".kept").c_str(), main.c_str());
         },
         "Is a directory"},
    };
    for (const Case& c : cases)
    {
        // Removes the previous case's notice, so the text checked below belongs to this failure.
        CKvNotice::Clear();
        g_nNumCoins = 111;
        ASSERT_TRUE(SaveGame()) << c.name;
        EXPECT_EQ(CSettings::GetLastSaveResult(), 1);
        const std::string good = tqtest::ReadFile(main);
        if (!c.damage())
        {
            // Repair runs even when damage reports failure, since part of it may have been done,
            // such as the changed folder mode.
            c.repair();
            std::printf("skipped \"%s\": this machine cannot make that fault\n", c.name);
            continue;
        }
        // A different amount from the good save, so a main file or backup that was overwritten
        // after all would not match.
        g_nNumCoins = 222;
        testing::internal::CaptureStderr();
        const bool saved = SaveGame();
        const std::string log = testing::internal::GetCapturedStderr();
        // Undone before the checks, so that the files can be read at their usual paths and a
        // failed check leaves no locked folder for TearDown.
        c.repair();

        EXPECT_FALSE(saved) << c.name;
        EXPECT_EQ(CSettings::GetLastSaveResult(), 0) << c.name;
        EXPECT_NE(log.find(c.reason), std::string::npos) << c.name << ": " << log;
        EXPECT_NE(log.find(m_docs), std::string::npos) << c.name << ": " << log;
        EXPECT_NE(CKvNotice::GetShownText().find(c.reason), std::string::npos) << CKvNotice::GetShownText();
        EXPECT_EQ(tqtest::ReadFile(main), good) << c.name;
        EXPECT_EQ(tqtest::ReadFile(DocPath("backup_tquill1.dat")), good) << c.name;
        EXPECT_EQ(SideFilesIn(m_docs), std::vector<std::string>()) << c.name; // none left behind
    }
    CKvNotice::Clear();
}

TEST_F(Settings, BackupRefreshThatCannotCompleteKeepsThePreviousBackup)
{
    g_nNumCoins = 111;
    ASSERT_TRUE(SaveGame());
    const std::string previous = tqtest::ReadFile(DocPath("backup_tquill1.dat"));

    // The copy cannot be written whole (the disk filled after the main file was saved): the
    // old backup stays whole, the cut side file is gone, and the failure is named.
    g_nNumCoins = 222;
    CSettings s;
    // SaveBinary writes the main file alone. It now holds 222 coins and the backup still 111, so a
    // refreshed backup could be told from the old one.
    ASSERT_TRUE(s.SaveBinary(kSaveFileName));
    {
        FileSizeLimit full(256);
        ASSERT_TRUE(full.On());
        testing::internal::CaptureStderr();
        s.SaveBackup(kSaveFileName);
        full.Lift();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("backup_tquill1.dat could not be refreshed: File too large"), std::string::npos)
            << log;
    }
    EXPECT_EQ(tqtest::ReadFile(DocPath("backup_tquill1.dat")), previous);
    EXPECT_EQ(SideFilesIn(m_docs), std::vector<std::string>());

    // Next time it can: the backup becomes a copy of the new file and no side file is left.
    ASSERT_TRUE(s.SaveBackup(kSaveFileName));
    EXPECT_EQ(tqtest::ReadFile(DocPath("backup_tquill1.dat")), tqtest::ReadFile(DocPath(kSaveFileName)));
    EXPECT_EQ(SideFilesIn(m_docs), std::vector<std::string>());
}

// Links, pipes and files planted at the side files' old fixed names: a save never writes
// through them (each save's side file has a fresh name and is created exclusively), so what
// they point to keeps its bytes, and the save and its backup are good.
TEST_F(Settings, PlantedSideFilesAreNeverWrittenThrough)
{
    // SetUp creates only the asset root, and the links are planted before anything has been saved,
    // so the folder must be made here.
    ASSERT_TRUE(eng::FileUtils::createDirectories(m_docs));
    const std::string victim = m_base + "/victim.txt";
    tqtest::WriteFile(victim, "the player's own file");
    const struct
    {
        const char* name;
        std::function<bool(const std::string&)> plant;
    } plants[] = {
        {"a symbolic link to another file",
         [&](const std::string& at) { return ::symlink(victim.c_str(), at.c_str()) == 0; }},
        {"a hard link to another file",
         [&](const std::string& at) { return ::link(victim.c_str(), at.c_str()) == 0; }},
        {"a named pipe", [](const std::string& at) { return ::mkfifo(at.c_str(), 0644) == 0; }},
        {"a link to /dev/full",
         [](const std::string& at) { return ::symlink("/dev/full", at.c_str()) == 0; }},
    };
    // Each plant would betray a save that used the fixed name: the links would change the victim's
    // text, opening the pipe for writing would wait for a reader, and writes to /dev/full fail as
    // on a full disk.
    for (const auto& p : plants)
    {
        for (const char* side : {"tquill1.dat.new", "backup_tquill1.dat.new"})
            ASSERT_TRUE(p.plant(DocPath(side))) << p.name;
        g_nNumCoins = 4242;
        ASSERT_TRUE(SaveGame()) << p.name;
        EXPECT_EQ(tqtest::ReadFile(victim), "the player's own file") << p.name;
        EXPECT_EQ(tqtest::ReadFile(DocPath("backup_tquill1.dat")), tqtest::ReadFile(DocPath(kSaveFileName)))
            << p.name;
        // Cleared so that 4242 can come only from the file.
        g_nNumCoins = 0;
        CSettings load;
        ASSERT_TRUE(load.LoadBinary(kSaveFileName)) << p.name;
        EXPECT_EQ(g_nNumCoins, 4242) << p.name;
        // The planted entries must go before the next round, because creating a link or pipe fails
        // if the name exists. Removing a link leaves its target alone.
        for (const char* side : {"tquill1.dat.new", "backup_tquill1.dat.new"})
            std::remove(DocPath(side).c_str());
    }
}

// A link where the saved game or its backup should be is refused, not followed: named in the
// log, set aside (the link itself: what it points to is untouched), and never loaded.
TEST_F(Settings, ALinkInPlaceOfTheSavedGameIsRefusedAndSetAside)
{
    // Another folder's good saved game, worth 777 coins: reading it through the link would
    // make this game someone else's.
    g_nNumCoins = 777;
    // This also writes a backup with 777 coins. The first round finds that backup beside the
    // linked save and loads it; in the second round the backup is a link as well, so a fresh game
    // starts.
    ASSERT_TRUE(SaveGame());
    const std::string elsewhere = m_base + "/elsewhere.dat";
    ASSERT_EQ(std::rename(DocPath(kSaveFileName).c_str(), elsewhere.c_str()), 0);
    const std::string good = tqtest::ReadFile(elsewhere);
    for (const bool backupToo : {false, true})
    {
        // The first round leaves a regular file at this name, and symlink does not replace an
        // existing one.
        std::remove(DocPath(kSaveFileName).c_str());
        ASSERT_EQ(::symlink(elsewhere.c_str(), DocPath(kSaveFileName).c_str()), 0);
        if (backupToo)
        {
            std::remove(DocPath("backup_tquill1.dat").c_str());
            ::symlink(elsewhere.c_str(), DocPath("backup_tquill1.dat").c_str());
        }
        // Drops the 777 coins from memory, so seeing them again means a file was read.
        ResetGlobalData(true);
        testing::internal::CaptureStderr();
        std::string error;
        ASSERT_TRUE(LoadGameAtStartUp(error)) << error;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(DocPath(kSaveFileName) + " cannot be used (it is a symbolic link)"),
                  std::string::npos)
            << log;
        if (backupToo)
        {
            EXPECT_NE(log.find(DocPath("backup_tquill1.dat") + " cannot be used (it is a symbolic link)"),
                      std::string::npos)
                << log;
            EXPECT_NE(g_nNumCoins, 777) << "a fresh game, not the linked one";
        }
        else
        {
            EXPECT_EQ(g_nNumCoins, 777) << "the backup beside it is loaded";
        }
        struct stat st;
        // lstat describes the link itself; stat would follow it and report the regular file behind
        // it.
        ASSERT_EQ(::lstat(DocPath("error.dat").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link is what is set aside";
        EXPECT_EQ(tqtest::ReadFile(elsewhere), good) << "what it points to is untouched";
        ASSERT_EQ(::lstat(DocPath(kSaveFileName).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // Frees these names, so that the next round's link is again set aside as error.dat, where
        // the check looks.
        for (const char* name : {"error.dat", "error_1.dat", "error_2.dat"})
            std::remove(DocPath(name).c_str());
    }
}

// Side files left by saves cut short (a process killed mid-save, of this version and of
// earlier ones) are cleared at start-up, by the one game holding the folder; other files stay.
TEST_F(Settings, StartUpClearsSideFilesOfSavesCutShort)
{
    g_nNumCoins = 55;
    ASSERT_TRUE(SaveGame());
    // Both forms are covered for each file: the plain .new name and the one with two numbers
    // before it.
    const std::vector<std::string> left = {"tquill1.dat.new", "tquill1.dat.4711-3.new",
                                           "backup_tquill1.dat.12-1.new", "backup_tquill1.dat.new"};
    for (const std::string& name : left)
        tqtest::WriteFile(DocPath(name), "cut");
    // Near misses that must survive: one does not end in .new, one has a letter where a number
    // belongs, and one merely contains the save's name after other characters.
    for (const char* kept : {"tquill1.dat.notes", "tquill1.dat.x-1.new", "mytquill1.dat.1-1.new"})
        tqtest::WriteFile(DocPath(kept), "mine");
    std::string error;
    ASSERT_TRUE(LoadGameAtStartUp(error)) << error;
    EXPECT_EQ(g_nNumCoins, 55);
    EXPECT_EQ(SideFilesIn(m_docs), std::vector<std::string>());
    // Checked by content, because SideFilesIn does not count these names and would not notice
    // their loss.
    for (const char* kept : {"tquill1.dat.notes", "tquill1.dat.x-1.new", "mytquill1.dat.1-1.new"})
        EXPECT_EQ(tqtest::ReadFile(DocPath(kept)), "mine") << kept;
}

TEST_F(Settings, CloudRestoreHook)
{
    // With no network there is nothing to wait for, so the hook reports done at once. With one, it
    // clears the flag and leaves it to the callback to set.
    g_pGameNetwork = nullptr;
    g_bLoadFromCloudDone = false;
    CSettings::LoadFromCloud();
    EXPECT_TRUE(g_bLoadFromCloudDone);

    CKvGameNetwork network;
    g_pGameNetwork = &network;
    CSettings::LoadFromCloud();
    EXPECT_FALSE(g_bLoadFromCloudDone); // the service never delivers a copy
    // The network object is local to this test, so the global pointer must not outlive it.
    g_pGameNetwork = nullptr;

    // No data counts as a failed load but still finishes the restore, so whatever waits on the
    // flag is released.
    EXPECT_FALSE(CSettings::LoadFromCloudCallback(nullptr, 0));
    EXPECT_TRUE(g_bLoadFromCloudDone);
    Payload p;
    p.Tag(22, 77).End();
    g_bLoadFromCloudDone = false;
    // The callback takes the bare payload, without the four checksum bytes that a file starts
    // with.
    EXPECT_TRUE(CSettings::LoadFromCloudCallback(p.bytes().data(), p.bytes().size()));
    EXPECT_TRUE(g_bLoadFromCloudDone);
    EXPECT_EQ(g_nNumCoins, 77);
}

} // namespace
