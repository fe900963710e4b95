// Start-up against a private documents directory: first launch, a loaded game, the backup
// fall-back with "error.dat", an interrupted save, host facts and the board geometry.

#include "GameTestSupport.h"

#include "Categories.h"
#include "GameStart.h"
#include "Globals.h"
#include "server/DataServer.h"
#include "KvAnalytics.h"
#include "KvGameNetwork.h"
#include "KvNotice.h"
#include "Rules.h"
#include "Settings.h"
#include "VeRev.h"

#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"

#include <filesystem>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Puts InitGlobals, the start-up routine, through launches over a documents directory the test
// owns, and checks the globals it sets and the files it leaves. A test lays out files or plays and
// calls SaveGame, then starts through Launch, which first fills a few globals with leftovers, or
// calls InitGlobals itself where a refusal or the log matters. The saved game and its backup are
// the state that passes from one launch to the next within a test. UnloadGlobals ends a run, so
// tests that loop over cases call it before the next start. The last test needs none of this and
// works on a bare SLevelInfo.
class Startup : public tqtest::GameTest
{
protected:
    // The phrase lists are put in place before a test can launch, because InitGlobals refuses to
    // start when a list is missing, empty or without phrases.
    void SetUp() override
    {
        GameTest::SetUp();
        WriteCategoryFixture();
    }
    void TearDown() override
    {
        // The run is ended while the fixture's folders are still set up; the base class clears up
        // last.
        UnloadGlobals();
        // CCategories is a singleton and outlives the fixture. Loading it again with the search
        // pointed at another folder keeps this test's phrase lists from reaching the next test.
        eng::FileUtils::getInstance()->setSearchRoots({m_base + "/none/"});
        CCategories::GetInstance()->Load();
        // The geometry test overwrites these three globals. They go back to scale 1 and height 768
        // here, so the order in which tests run makes no difference.
        VeRev::g_fPosScaleX = VeRev::g_fPosScaleY = 1.0f;
        VeRev::g_nHeight = 768;
        GameTest::TearDown();
    }
    // Start-up as a new process would see it: the globals hold leftovers of an earlier run.
    void Launch()
    {
        // Neither a default nor a value the tests save is -1, so a later match on coins or lives
        // shows that the start itself wrote them. The save flag starts as false for the same
        // reason.
        g_nNumCoins = -1;
        g_nNumLives = -1;
        g_bSafeToSaveData = false;
        // A fatal assertion returns only from the function it stands in, so this helper has to
        // return void, and after a failed start the calling test still goes on to its own checks.
        ASSERT_TRUE(InitGlobals());
    }
    std::string Read(const char* name) const { return tqtest::ReadFile(DocPath(name)); }
};

// Two launches share one directory: the first finds it without a saved game and writes one, the
// second has to read that file back.
TEST_F(Startup, FirstLaunchStartsFromDefaultsAndWritesFileAndBackup)
{
    Launch();
    EXPECT_EQ(g_nNumCoins, 91);
    EXPECT_EQ(g_nNumLives, 5);
    EXPECT_EQ(g_dwNextLifeTime, 1700000000u);
    // Levels lie in one flat array, 60 to a category: category 2 owns 120 to 179, so k * 60 is a
    // first level and k * 60 + 59 a last one. The first level is open even in a locked category,
    // while the second has to be earned.
    for (int k = 0; k < kNumCategories; ++k)
    {
        EXPECT_EQ(g_bCategoryUnlocked[k], k == 0) << k;
        EXPECT_TRUE(g_sLevelInfo[k * 60].bUnlocked) << k;
        EXPECT_FALSE(g_sLevelInfo[k * 60 + 1].bUnlocked) << k;
        EXPECT_EQ(g_sLevelInfo[k * 60 + 59].nNumPuzzles, k == 0 ? 5 : 3) << k;
    }
    for (int n : g_nBoosterCounts)
        EXPECT_EQ(n, 0);
    EXPECT_FALSE(g_bMuteMusic);
    EXPECT_FALSE(g_bMuteAudio);
    EXPECT_TRUE(g_bSafeToSaveData);
    EXPECT_STREQ(VeRev::g_szAppImageResDir, "assets/images/hi");
    EXPECT_STREQ(g_szAppDataDir, "assets/data");
    for (int cell : g_nGameBoard)
        EXPECT_EQ(cell, 1);
    // Technology, the newest category, is marked new on a fresh game, also once saved and read.
    for (int k = 0; k < kNumCategorySlots; ++k)
        EXPECT_EQ(g_bNewCategory[k], k == 13) << k;

    // Existence is asserted before the comparison, since two missing files could also compare as
    // equal.
    ASSERT_TRUE(tqtest::FileExists(DocPath("tquill1.dat")));
    EXPECT_EQ(Read("backup_tquill1.dat"), Read("tquill1.dat"));
    EXPECT_FALSE(tqtest::FileExists(DocPath("error.dat"))); // there was nothing to keep
    // This time the main file exists, so the flags come from the loader and not from the defaults.
    Launch();
    for (int k = 0; k < kNumCategorySlots; ++k)
        EXPECT_EQ(g_bNewCategory[k], k == 13) << "after a restart, " << k;
    ASSERT_NE(g_pAnalytics, nullptr);
    ASSERT_NE(g_pGameNetwork, nullptr);
    // The server data exists from start-up on, not yet started: that is the logo screen's.
    ASSERT_NE(g_pDataServer, nullptr);
    EXPECT_EQ(g_pDataServer->m_pDownloader, nullptr);
}

TEST_F(Startup, LaunchLoadsTheSavedGame)
{
    // Binary mode and the stream buffer iterator copy the bytes unchanged, white space included;
    // one altered byte would break the file's checksum.
    std::ifstream in(tqtest::FixturePath("saved_game.dat"), std::ios::binary);
    tqtest::WriteFile(DocPath("tquill1.dat"), std::string(std::istreambuf_iterator<char>(in), {}));
    Launch();
    EXPECT_EQ(g_nNumCoins, 1234);
    EXPECT_EQ(g_nNumLives, 3);
    EXPECT_TRUE(g_bMuteMusic);
    EXPECT_TRUE(g_bCategoryUnlocked[1]);
    // Index 60 is the first level of category 1 and 61 the second.
    EXPECT_EQ(g_sLevelInfo[60].nStars[0], 3);
    EXPECT_TRUE(g_sLevelInfo[61].bUnlocked);
    EXPECT_EQ(g_nDailyChallengeSolved, 7);
    EXPECT_EQ(g_dwNextLifeTime, 1002u);
    EXPECT_FALSE(tqtest::FileExists(DocPath("backup_tquill1.dat"))); // a good load writes nothing
}

// One good save fills both the main file and the backup. Each round then damages the main file in
// another way and expects the start to load the backup, keep the damaged bytes and put the good
// file back.
TEST_F(Startup, DamagedFileFallsBackToTheBackupAndIsKept)
{
    Launch();
    g_nNumCoins = 500;
    g_sLevelInfo[2 * 60].nStars[0] = 3;
    ASSERT_TRUE(SaveGame());
    const std::string good = Read("tquill1.dat");

    // Payload changed under its checksum, a wrong end marker with a matching checksum,
    // a file cut short, one too large for the buffer, one shorter than the checksum.
    std::string flipped = good;
    // The first four bytes are the checksum, so byte 20 of the file is byte 16 of the payload. The
    // stored checksum stays as it was and no longer matches.
    flipped[20] ^= 0x01;
    std::string marker = good.substr(4);
    // The marker is the payload's last four bytes, and this changes the third of them. The
    // checksum is worked out afresh below, so only the marker check can reject this file.
    marker[marker.size() - 2] ^= 0x10;
    const uint32_t crc = VeRev::Crc32(reinterpret_cast<const unsigned char*>(marker.data()),
                                      static_cast<unsigned>(marker.size()));
    std::string remarked(4, '\0');
    // The checksum is stored lowest byte first: 0x11223344 becomes 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        remarked[i] = static_cast<char>(crc >> (8 * i));
    remarked += marker;
    const std::string cases[] = {flipped, remarked, good.substr(0, good.size() - 7),
                                 good + std::string(33000, '\0'), good.substr(0, 2)};
    for (const std::string& damaged : cases)
    {
        tqtest::WriteFile(DocPath("tquill1.dat"), damaged);
        Launch();
        EXPECT_EQ(g_nNumCoins, 500) << damaged.size();
        EXPECT_EQ(g_sLevelInfo[2 * 60].nStars[0], 3);
        // From the second round on an error.dat is already there. The newest reject takes that
        // name, and the older one moves on to error_1.dat, as the recovery test below checks.
        EXPECT_EQ(Read("error.dat"), damaged);
        // The restored file equals the first save byte for byte, so the next round starts from the
        // same state as this one.
        EXPECT_EQ(Read("tquill1.dat"), good);
        UnloadGlobals();
    }
}

TEST_F(Startup, BothFilesDamagedStartsFromDefaults)
{
    tqtest::WriteFile(DocPath("tquill1.dat"), "not a saved game");
    tqtest::WriteFile(DocPath("backup_tquill1.dat"), "nor this");
    // Launch does not touch this counter, so the leftover is set by hand. Finding 0 afterwards
    // shows that falling back to defaults also clears values of an earlier run.
    g_nDailyChallengeSolved = 12;
    Launch();
    EXPECT_EQ(g_nNumCoins, 91);
    EXPECT_EQ(g_nNumLives, 5);
    EXPECT_TRUE(g_bNewCategory[13]); // a fresh game, as a first start, marks Technology new
    EXPECT_EQ(g_nDailyChallengeSolved, 0);
    EXPECT_EQ(Read("error.dat"), "not a saved game");
    // A fresh, loadable file and backup replace both.
    CSettings s;
    // A separate CSettings reads the file directly, without the fall-back of a start, so a bad
    // main file cannot hide behind a good backup.
    EXPECT_TRUE(s.LoadBinary("tquill1.dat"));
    EXPECT_EQ(Read("backup_tquill1.dat"), Read("tquill1.dat"));
}

TEST_F(Startup, SaveCutShortLosesNoProgress)
{
    Launch();
    g_nNumCoins = 777;
    g_nBoosterCounts[3] = 4;
    // Three puzzles in each of the first five levels of category 4 get a result, which completes
    // levels 0 to 4.
    for (int l = 0; l < 5; ++l)
        for (int p = 0; p < 3; ++p)
            StorePuzzleResult(4, l, p, 2, 1000 + l);
    ASSERT_TRUE(SaveGame());

    // The power fails half way through the next write of the main file.
    const std::string full = Read("tquill1.dat");
    // Only the main file is cut. The backup written by the SaveGame above is whole, and the next
    // launch has to recover from it.
    tqtest::WriteFile(DocPath("tquill1.dat"), full.substr(0, full.size() / 2));

    Launch();
    EXPECT_EQ(g_nNumCoins, 777);
    EXPECT_EQ(g_nBoosterCounts[3], 4);
    // Levels count from 0, so 4 is the fifth level. Completing it opens the next one, index 4 * 60
    // + 5 = 245.
    EXPECT_EQ(GetHighestLevelCompleted(4), 4);
    EXPECT_TRUE(g_sLevelInfo[4 * 60 + 5].bUnlocked);
    EXPECT_EQ(Read("tquill1.dat"), full);
    EXPECT_EQ(Read("error.dat"), full.substr(0, full.size() / 2));
}

// A documents directory whose path, with its closing '/', is exactly length bytes long,
// made of components of at most 100 characters under base.
std::string DirOfLength(const std::string& base, size_t length)
{
    std::string dir = base;
    // The caller passes a base shorter than length - 1. With a longer one the loop does not run
    // and the result is too long, which the size check in the long path test would report.
    while (dir.size() + 1 < length)
    {
        // The 2 leaves room for this part's '/' and the closing one. From a base of 40 to a length
        // of 200: a part of 100 gives 141 characters, then 57 gives 199, and the closing '/' makes
        // 200. The loop condition keeps the subtraction from going below zero.
        size_t part = std::min<size_t>(100, length - dir.size() - 2);
        dir += "/" + std::string(part, 'd');
        // The result is not looked at: for the 4200 byte path the system refuses at some depth,
        // and the caller wants the path text all the same.
        eng::FileUtils::createDirectories(dir);
    }
    return dir + "/";
}

TEST_F(Startup, LongDataPathsSaveToTheirOwnFiles)
{
    // The lengths lie on both sides of 256. At 244 the 11 characters of tquill1.dat give 255,
    // which with the closing zero just fills 256 bytes, while the 18 characters of
    // backup_tquill1.dat already go beyond that.
    for (size_t length : {200u, 244u, 254u, 256u, 300u})
    {
        const std::string outer = m_base + "/long" + std::to_string(length);
        const std::string docs = DirOfLength(outer, length);
        ASSERT_EQ(docs.size(), length);
        eng::FileUtils::getInstance()->setWritablePath(docs);
        // Follows each change of the writable path, before the launch, so that CKvFile does not go
        // on with paths from the round before.
        CKvFile::ResetPaths();
        Launch();
        // The coins differ in each round, so reading a file of another round would show up as a
        // wrong number.
        g_nNumCoins = 300 + static_cast<int>(length);
        ASSERT_TRUE(SaveGame()) << length;
        UnloadGlobals();

        // The files have their own names, in the folder given, and nothing is written
        // beside it.
        EXPECT_TRUE(tqtest::FileExists(docs + "tquill1.dat")) << length;
        EXPECT_EQ(tqtest::ReadFile(docs + "backup_tquill1.dat"), tqtest::ReadFile(docs + "tquill1.dat"))
            << length;
        // Searching from size - 2 steps over the closing '/' and finds the one before the last
        // part: "/a/bb/" gives "/a/". The parent folder must hold no saved game, and a missing
        // file reads as empty.
        EXPECT_EQ(tqtest::ReadFile(docs.substr(0, docs.rfind('/', docs.size() - 2) + 1) + "tquill1.dat"), "")
            << length;
        Launch();
        EXPECT_EQ(g_nNumCoins, 300 + static_cast<int>(length)) << length;
        UnloadGlobals();
    }
}

TEST_F(Startup, UnusableDataPathsStopTheStartWithAMessage)
{
    // A plain file used as if it were a folder makes the system answer "Not a directory" for any
    // path below it.
    const std::string file = m_base + "/plain_file";
    tqtest::WriteFile(file, "not a folder");
    // The first two rows break different limits: the 4200 byte path has parts of at most 100
    // characters but is too long as a whole, while the second has a single name of 300 characters,
    // more than the 255 file systems commonly allow.
    const struct
    {
        std::string dir;
        const char* reason;
    } cases[] = {
        {DirOfLength(m_base + "/huge", 4200), "File name too long"},
        {m_base + "/" + std::string(300, 'n') + "/", "File name too long"},
        {file + "/tilequill/", "Not a directory"},
    };
    for (const auto& c : cases)
    {
        eng::FileUtils::getInstance()->setWritablePath(c.dir);
        CKvFile::ResetPaths();
        // Set to false beforehand, so the check below shows that a refused start does not switch
        // saving on.
        g_bSafeToSaveData = false;
        EXPECT_FALSE(InitGlobals()) << c.dir.size();
        const std::string error = GetStartupError();
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The message has to say which folder failed; its first 40 characters are enough, since
        // the path can be thousands long.
        EXPECT_NE(error.find(c.dir.substr(0, 40)), std::string::npos) << error;
        EXPECT_FALSE(g_bSafeToSaveData);
        UnloadGlobals();
    }
    EXPECT_EQ(tqtest::ReadFile(file), "not a folder");
}

// The file form of a payload: its CRC-32, then the payload.
std::string Sealed(const std::string& payload)
{
    const uint32_t crc = VeRev::Crc32(reinterpret_cast<const unsigned char*>(payload.data()),
                                      static_cast<unsigned>(payload.size()));
    std::string file(4, '\0');
    for (int i = 0; i < 4; ++i)
        file[i] = static_cast<char>(crc >> (8 * i));
    return file + payload;
}

// Four bytes, lowest first, as the saved game stores its numbers: 900 is 0x384 and becomes 84 03
// 00 00.
std::string Le32(uint32_t v)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(v >> (8 * i));
    return out;
}

// Each row lays out a documents directory, starts once and checks the result, the message and the
// files. Two rules run through the table: damaged files are moved aside under a free name and the
// start goes on, while files of a newer version stop the start and stay untouched.
TEST_F(Startup, RecoveryNeverOverwritesWhatItCouldNotRead)
{
    // The notices need the game's font; the phrase lists still come from the fixture.
    eng::FileUtils::getInstance()->setSearchRoots({m_root, std::string(TQ_BINARY_DIR) + "/"});
    eng::AudioEngine::getInstance()->setSilent(true);
    Launch();
    g_nNumCoins = 500;
    g_sLevelInfo[2 * 60].nStars[0] = 3;
    ASSERT_TRUE(SaveGame());
    const std::string good = Read("tquill1.dat");
    const std::string payload = good.substr(4);
    UnloadGlobals();

    // A file that speaks of more than this version knows, and one of a later format number.
    const std::string newerTag = Sealed(Le32(41) + Le32(7) + payload);
    std::string format14 = payload;
    // The format number is the second four-byte value of the payload. Replacing four bytes by four
    // leaves everything behind it in place.
    format14.replace(4, 4, Le32(14));
    const std::string newerFormat = Sealed(format14);
    // Ten solved levels of category 1, then a wrong end marker: the checksum holds, the file
    // is rejected at its end, after its levels were read.
    std::string leaky = Le32(7) + Le32(10) + std::string(1, '\1');
    // A level takes 25 bytes: five star counts, then five four-byte scores, of which the first
    // three are filled. The explicit length of 5 is needed because a plain C string would end at
    // the first zero byte.
    for (int l = 0; l < 10; ++l)
        leaky += std::string("\3\3\3\0\0", 5) + Le32(900) + Le32(900) + Le32(900) + Le32(0) + Le32(0);
    leaky = Sealed(leaky + Le32(5) + Le32(1234));

    const bool root = ::geteuid() == 0;
    const struct
    {
        const char* name;
        std::vector<std::pair<const char*, std::string>> files; // name, content ("/" = a directory)
        bool starts;
        // Compared only when the start succeeds; the 0 in the refusing rows is not used.
        int coins;
        std::vector<std::pair<const char*, std::string>> after; // "" = must not exist
        const char* message;                                    // in the notice or the error
    } cases[] = {
        {"damaged main, no backup",
         {{"tquill1.dat", "not a saved game"}},
         true,
         91,
         {{"error.dat", "not a saved game"}},
         "kept as error.dat"},
        {"both damaged",
         {{"tquill1.dat", "damaged main"}, {"backup_tquill1.dat", "damaged backup"}},
         true,
         91,
         {{"error.dat", "damaged main"}, {"error_1.dat", "damaged backup"}},
         "A new game was started"},
        {"an earlier error.dat is kept",
         {{"error.dat", "older reject"}, {"tquill1.dat", "damaged main"}, {"backup_tquill1.dat", good}},
         true,
         500,
         {{"error.dat", "damaged main"}, {"error_1.dat", "older reject"}, {"tquill1.dat", good}},
         "The backup copy was loaded"},
        {"a directory in the main file's place",
         {{"tquill1.dat", "/"}},
         true,
         91,
         {{"error.dat/inside", "kept"}},
         "kept as error.dat"},
        {"newer main (unknown record)",
         {{"tquill1.dat", newerTag}, {"backup_tquill1.dat", good}},
         false,
         0,
         {{"tquill1.dat", newerTag}, {"backup_tquill1.dat", good}, {"error.dat", ""}},
         "newer version"},
        {"newer main (later format)",
         {{"tquill1.dat", newerFormat}},
         false,
         0,
         {{"tquill1.dat", newerFormat}, {"backup_tquill1.dat", ""}, {"error.dat", ""}},
         "newer version"},
        {"newer backup, no main",
         {{"backup_tquill1.dat", newerTag}},
         false,
         0,
         {{"backup_tquill1.dat", newerTag}, {"tquill1.dat", ""}},
         "newer version"},
        {"damaged main, a directory as backup",
         {{"tquill1.dat", "damaged main"}, {"backup_tquill1.dat", "/"}},
         true,
         91,
         {{"error.dat", "damaged main"}, {"error_1.dat/inside", "kept"}},
         "Its backup was kept as error_1.dat"},
        {"rejected main leaks nothing into the backup",
         {{"tquill1.dat", leaky}, {"backup_tquill1.dat", good}},
         true,
         500,
         {{"error.dat", leaky}, {"tquill1.dat", good}},
         "The backup copy was loaded"},
    };
    for (const auto& c : cases)
    {
        std::error_code ec;
        // Rows leave error files and even directories behind, so each one begins with a new
        // folder. The error_code form does not throw.
        std::filesystem::remove_all(m_docs, ec);
        eng::FileUtils::createDirectories(m_docs);
        for (const auto& f : c.files)
        {
            // The file inside lets the row check that a directory in a saved game's place is moved
            // with its contents.
            if (f.second == "/")
            {
                ::mkdir(DocPath(f.first).c_str(), 0755);
                tqtest::WriteFile(DocPath(f.first) + "/inside", "kept");
            }
            else
            {
                tqtest::WriteFile(DocPath(f.first), f.second);
            }
        }
        // Without this, the notice of the row before could satisfy the search for this row's
        // message.
        CKvNotice::Clear();
        g_nNumCoins = -1;
        // InitGlobals is called directly because some rows expect false, which Launch would report
        // as a failure. The capture ends before the first assertion, so a failing row can print
        // the log.
        testing::internal::CaptureStderr();
        const bool started = InitGlobals();
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_EQ(started, c.starts) << c.name << "\n" << log;
        // A start that goes on tells the player through a notice; one that stops leaves its reason
        // in GetStartupError.
        const std::string said = started ? CKvNotice::GetShownText() : GetStartupError();
        EXPECT_NE(said.find(c.message), std::string::npos) << c.name << ": " << said;
        if (started)
        {
            EXPECT_EQ(g_nNumCoins, c.coins) << c.name;
            EXPECT_EQ(CKvNotice::GetNumWaiting(), 0) << c.name; // told once
            EXPECT_NE(log.find(m_docs), std::string::npos) << c.name << ": " << log;
            // A loadable file and backup are in place.
            CSettings check;
            EXPECT_TRUE(check.LoadBinary("tquill1.dat")) << c.name;
            EXPECT_EQ(Read("backup_tquill1.dat"), Read("tquill1.dat")) << c.name;
            // Nothing of category 1's ten rejected levels was kept or saved.
            EXPECT_EQ(GetHighestLevelCompleted(1), -1) << c.name;
        }
        else
        {
            EXPECT_FALSE(g_bSafeToSaveData) << c.name;
        }
        for (const auto& f : c.after)
        {
            if (f.second.empty())
                EXPECT_FALSE(tqtest::FileExists(DocPath(f.first))) << c.name << ": " << f.first;
            else
                EXPECT_EQ(Read(f.first), f.second) << c.name << ": " << f.first;
        }
        UnloadGlobals();
    }
    CKvNotice::Clear();

    // A good start tells nothing.
    Launch();
    // The last row restored its good file, so this start loads a sound game of 500 coins and has
    // nothing to report.
    EXPECT_EQ(CKvNotice::GetShownText(), "");
    UnloadGlobals();

    // A main file that cannot be opened at all is set aside whole too (root reads anything).
    if (!root)
    {
        // The backup from the start above still holds 500 coins, which is what the launch has to
        // come up with once this file is out of the way.
        tqtest::WriteFile(DocPath("tquill1.dat"), "locked away");
        ::chmod(DocPath("tquill1.dat").c_str(), 0);
        Launch();
        ::chmod(DocPath("error.dat").c_str(), 0644);
        // Moving a file keeps its mode, so error.dat also arrives without read permission and gets
        // it back before its content is compared.
        EXPECT_EQ(Read("error.dat"), "locked away");
        EXPECT_EQ(g_nNumCoins, 500);
    }
}

TEST_F(Startup, FifoInPlaceOfTheSavedGameNeverBlocksTheStart)
{
    eng::FileUtils::createDirectories(m_docs);
    // Opening a FIFO for reading normally waits until someone opens it for writing, so a start
    // that simply opened its saved game would stand still here.
    ASSERT_EQ(::mkfifo(DocPath("tquill1.dat").c_str(), 0644), 0);
    // Should the start wait on the FIFO, a writer comes after two seconds and lets it go on,
    // so the test fails on the time taken instead of hanging.
    std::atomic<bool> started{false};
    // The thread waits up to 40 times 50 ms, two seconds, and then tries for about two more to
    // open the writing end. It leaves early once started is set.
    std::thread rescue(
        [&]
        {
            for (int i = 0; i < 40 && !started; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            for (int i = 0; i < 100 && !started; ++i)
            {
                // With O_NONBLOCK this open fails at once while nobody reads the FIFO, so the
                // helper cannot get stuck itself. Opening and closing the writing end gives a
                // waiting reader an end of file.
                int fd = ::open(DocPath("tquill1.dat").c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                {
                    ::close(fd);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    const auto begin = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    const bool ok = InitGlobals();
    const std::string log = testing::internal::GetCapturedStderr();
    // Set before the join so that the thread stops at its next look. Results are only stored until
    // then: an assertion that returned earlier would destroy a thread not yet joined, which ends
    // the whole program.
    started = true;
    rescue.join();
    EXPECT_TRUE(ok);
    // The limit lies well under the two seconds after which the helper steps in, so a start that
    // had to be rescued fails here. The join adds at most about one 50 ms sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
    EXPECT_NE(log.find("not a regular file"), std::string::npos) << log;
    // The FIFO was set aside and a real saved game written.
    struct stat st;
    // lstat looks at the entry without opening it; reading error.dat like the other tests do would
    // wait on the FIFO.
    ASSERT_EQ(::lstat(DocPath("error.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    CSettings check;
    EXPECT_TRUE(check.LoadBinary("tquill1.dat"));
}

TEST_F(Startup, PhraseListsThatCannotBeUsedStopTheStartNamingTheFile)
{
    const struct
    {
        const char* name;
        const char* file; // under assets/data; null = removed
        const char* content;
        const char* message;
    } cases[] = {
        {"no category list", "categories.txt", nullptr, "categories.txt: no such file"},
        {"an empty category list", "categories.txt", "", "categories.txt: the file is empty"},
        {"three categories", "categories.txt", "A,random.txt\nB,actors.txt\nC,athletes.txt\n",
         "categories.txt lists 3 categories, not 14"},
        {"a missing phrase list", "movies.txt", nullptr, "movies.txt: no such file"},
        {"an empty phrase list", "tv.txt", "", "tv.txt: the file is empty"},
        {"a phrase list without phrases", "books.txt", "3\n3,\n3,1234\n", "books.txt: it holds no phrase"},
    };
    for (const auto& c : cases)
    {
        // The full set is written again in each round, so a row differs from a good folder in one
        // file only.
        WriteCategoryFixture();
        const std::string path = m_root + "assets/data/" + c.file;
        if (c.content)
            tqtest::WriteFile(path, c.content);
        else
            std::remove(path.c_str());
        eng::FileUtils::getInstance()->purgeCachedPaths(); // the content folder changed
        // Set to true here, unlike in the other tests: a start stopped by its phrase lists has to
        // switch saving off, not just leave it off.
        g_bSafeToSaveData = true;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(InitGlobals()) << c.name;
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string(GetStartupError()).find(c.message), std::string::npos)
            << c.name << ": " << GetStartupError();
        // The reason has to reach both the error text and the log.
        EXPECT_NE(log.find(c.message), std::string::npos) << c.name << ": " << log;
        // Nothing was read or written, and nothing will be saved.
        EXPECT_FALSE(g_bSafeToSaveData) << c.name;
        EXPECT_FALSE(tqtest::FileExists(DocPath("tquill1.dat"))) << c.name;
        UnloadGlobals();
    }
}

TEST_F(Startup, HostFactsAndTheirFallbacks)
{
    // No host method is registered by this test yet, so the texts set here have to survive the
    // start, and the system version falls back to 4.0.0.
    std::snprintf(g_szVersion, sizeof(g_szVersion), "1.5.9");
    std::snprintf(g_szBuildVersion, sizeof(g_szBuildVersion), "???");
    Launch();
    EXPECT_STREQ(g_szVersion, "1.5.9");
    EXPECT_STREQ(g_szBuildVersion, "???");
    EXPECT_EQ(g_nOSMajor, 4);
    EXPECT_EQ(g_nOSMinor, 0);
    EXPECT_EQ(g_nOSRevision, 0);
    UnloadGlobals();

    std::vector<std::string> analyticsKeys;
    // Makes a host method that answers with a fixed text. It keeps only the pointer, which is
    // enough for string literals, since they live as long as the program.
    auto text = [](const char* s)
    { return [s](const std::vector<std::string>&) { return SKvHostValue::Str(s); }; };
    // The answers are registered before the launch, because the start is when the host is asked.
    CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "GetVersionString", KV_SIG_S_V,
                                        text("2.0.1-a-very-long-version-text"));
    CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "GetBuildString", KV_SIG_S_V, text("b77"));
    CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "GetOSVersionString", KV_SIG_S_V, text("5.1"));
    CKvHostBridge::RegisterStaticMethod(KV_HOST_HELPER_CLASS, "InitAnalytics", KV_SIG_V_S,
                                        [&](const std::vector<std::string>& args)
                                        {
                                            analyticsKeys.push_back(args.at(0));
                                            return SKvHostValue();
                                        });
    Launch();
    EXPECT_STREQ(g_szVersion, "2.0.1-a-very-long-v"); // cut to the 20-byte field
    EXPECT_STREQ(g_szBuildVersion, "b77");
    // "5.1" has no third part, so the revision becomes 0.
    EXPECT_EQ(g_nOSMajor, 5);
    EXPECT_EQ(g_nOSMinor, 1);
    EXPECT_EQ(g_nOSRevision, 0);
    // Only the second launch can count, as the first ran before the method was registered; it has
    // to call the method exactly once.
    EXPECT_EQ(analyticsKeys.size(), 1u);
    EXPECT_TRUE(g_pAnalytics->isInitialised());
}

TEST_F(Startup, BoardGeometryAndPhraseDisplayScale)
{
    // The expected numbers follow from the scales, each term rounded. boardY is the height less 88
    // * sy, plus 380 * sx, less 382 * sy: 1024 - 88 + 380 - 382 = 934 in the first row. goalY is
    // the height less 852 * sy: 1024 - 852 = 172. In the last row 84 * 1.40625 = 118.125 gives a
    // tile of 118, and 4 * 1.40625 = 5.625 gives boardX 6.
    const struct
    {
        float sx, sy;
        int height;
        int scale, boardX, boardY, tile, goalY;
    } cases[] = {
        {1.0f, 1.0f, 1024, 80, 4, 934, 84, 172},
        {1.0f, 1.5f, 1536, 100, 4, 1536 - 132 + (380 - 573), 84, 1536 - 1278},
        {1.0f, 0.9f, 922, 100, 4, 922 - 79 + (380 - 344), 84, 922 - 767}, // nothing fits: 100
        {1.40625f, 1.875f, 1920, 100, 6, 1920 - 165 + (534 - 716), 118, 1920 - 1598},
    };
    for (const auto& c : cases)
    {
        // SetupBoardGeometry takes no arguments and works from these globals, so they are set
        // before the call; TearDown puts them back.
        VeRev::g_fPosScaleX = c.sx;
        VeRev::g_fPosScaleY = c.sy;
        VeRev::g_nHeight = c.height;
        SetupBoardGeometry();
        EXPECT_EQ(g_nGoalDisplayScale, c.scale) << c.sx << "x" << c.sy;
        EXPECT_EQ(g_nBoardX, c.boardX) << c.sx << "x" << c.sy;
        EXPECT_EQ(g_nBoardY, c.boardY) << c.sx << "x" << c.sy;
        EXPECT_EQ(g_nScaledTileWidth, c.tile);
        EXPECT_EQ(g_nScaledTileHeight, c.tile);
        EXPECT_EQ(g_nGoalDisplayY, c.goalY) << c.sx << "x" << c.sy;
        EXPECT_EQ(g_nBoardXOffset, 0);
    }
}

TEST(LevelInfo, CountsAndAverages)
{
    SLevelInfo info;
    info.Init();
    EXPECT_FALSE(info.IsSolved());
    EXPECT_EQ(info.GetSolvedCount(), 0);
    // With nothing solved the averages have to be 0, a case where dividing by the solved count
    // would fail.
    EXPECT_EQ(info.GetAverageStars(), 0);
    EXPECT_EQ(info.GetAverageScore(), 0);

    info.nNumPuzzles = 3;
    info.nStars[0] = 3, info.nStars[1] = 2, info.nStars[2] = 1;
    info.nScores[0] = 100, info.nScores[1] = 101, info.nScores[2] = 103;
    info.nStars[3] = 3; // beyond the level's puzzles: not counted
    EXPECT_TRUE(info.IsSolved());
    EXPECT_EQ(info.GetSolvedCount(), 3);
    // Stars are averaged in hundredths: (3 + 2 + 1) / 3 = 2.00 gives 200. Scores are whole
    // numbers: 304 / 3 = 101.33 gives 101.
    EXPECT_EQ(info.GetAverageStars(), 200);
    EXPECT_EQ(info.GetAverageScore(), 101);

    // No stars means not solved, and one such puzzle is enough to leave the whole level unsolved.
    info.nStars[1] = 0;
    EXPECT_FALSE(info.IsSolved());
    EXPECT_EQ(info.GetSolvedCount(), 2);

    info.nNumPuzzles = 1000; // a damaged count never reads past the five puzzles
    EXPECT_FALSE(info.IsSolved());
    EXPECT_LE(info.GetSolvedCount(), 5);
}

} // namespace
