// The saved-game file: building, writing, reading, checking and parsing the tagged records,
// all through one static buffer, and the backup copy.

#include "Settings.h"

#include "Globals.h"
#include "KvAnalytics.h"
#include "KvFile.h"
#include "KvGameNetwork.h"
#include "KvLog.h"
#include "KvNotice.h"
#include "KvUtils.h"

#include "engine/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static unsigned char s_dataBuffer[kSaveBufferSize];

static const char* kBackupPrefix = "backup_";
static const int kMaxStoredLevels = kLevelSlotsPerCategory;
static const unsigned kLevelEntrySize = kMaxPuzzlesPerLevel * 1 + kMaxPuzzlesPerLevel * 4;
// Ranges of the values read from a file: the play adds to coins, boosters and scores, so a
// damaged or hand-edited file must leave room above them.
static const int kMaxSavedBoosters = 99999;
static const int kMaxSavedScore = 999999999;
static const int kMaxVolume = 100;
static const uint8_t kMaxStars = 3;

static void PutLE32(unsigned char* p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

static uint32_t GetLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// What a parse found beyond yes or no.
struct SParseOutcome
{
    int version = 0;         // of the tag 0 record, 0 without one
    bool unknownTag = false; // a tag above 40: a file of a newer version
    const char* fault = "a record is cut short or out of range";
};

static bool ParsePayload(void* data, unsigned long size, SParseOutcome* outcome);

// Reads exactly size bytes; false at an early end (errno 0) or a read error.
static bool ReadFully(int fd, unsigned char* dst, size_t size)
{
    errno = 0;
    while (size > 0)
    {
        const ssize_t got = ::read(fd, dst, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        dst += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// A regular file at path itself: a link in its place does not count, whatever it points to.
static bool FileExists(const char* path)
{
    struct stat st;
    return ::lstat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Categories 0 to 12 have tags 6 to 18; category 13 came later and has tag 40.
static eDataTag CategoryTag(int category)
{
    return category == 13 ? eDataTag_Category13 : static_cast<eDataTag>(eDataTag_Category0 + category);
}

void GetBackupFileName(char* dst, unsigned dstSize, const char* name)
{
    std::snprintf(dst, dstSize, "%s%s", kBackupPrefix, name);
}

std::vector<std::string> GetSavedGameFileNames()
{
    const std::string main = kSaveFileName;
    const std::string backup = kBackupPrefix + main;
    // Side files are "<name>.<process>-<n>.new" (and "<name>.new" of earlier versions).
    return {main, backup, main + ".*", backup + ".*", kErrorFileName, "error_*"};
}

// The documents-directory paths a save or load works on. Built into kept strings, so once
// they have grown to size, saving and loading allocate nothing.
enum ESavePath
{
    kPathMain,
    kPathMainTemp, // the side file of a save, named afresh by each (FileUtils::createSideFile)
    kPathBackup,
    kPathCount
};

static std::string& SavePath(ESavePath which, const char* name)
{
    static std::string s_paths[kPathCount];
    std::string& path = s_paths[which];
    path.assign(CKvFile::GetDocPath());
    if (which == kPathBackup)
        path.append(kBackupPrefix);
    path.append(name);
    return path;
}

const unsigned char* CSettings::GetDataBuffer()
{
    return s_dataBuffer;
}

void CSettings::InitDataBuffer()
{
    std::memset(s_dataBuffer, 0, sizeof(s_dataBuffer));
    m_nCapacity = kSaveBufferSize;
    m_nLength = 0;
}

bool CSettings::AppendData(const void* data, unsigned size)
{
    if (size > m_nCapacity || m_nLength > m_nCapacity - size)
        return false;
    if (size > 0)
        std::memcpy(s_dataBuffer + m_nLength, data, size);
    m_nLength += size;
    return true;
}

bool CSettings::AppendTagData(eDataTag tag, const void* data, unsigned size)
{
    unsigned char t[4];
    PutLE32(t, static_cast<uint32_t>(tag));
    return AppendData(t, 4) && AppendData(data, size);
}

bool CSettings::AppendUInt(eDataTag tag, uint32_t value)
{
    unsigned char v[4];
    PutLE32(v, value);
    return AppendTagData(tag, v, 4);
}

bool CSettings::AppendInt(eDataTag tag, int32_t value)
{
    return AppendUInt(tag, static_cast<uint32_t>(value));
}

bool CSettings::AppendFlag(eDataTag tag, bool value)
{
    unsigned char v = value ? 1 : 0;
    return AppendTagData(tag, &v, 1);
}

bool CSettings::AppendIndexed(eDataTag tag, int32_t index, const void* value, unsigned size)
{
    unsigned char v[8];
    PutLE32(v, static_cast<uint32_t>(index));
    std::memcpy(v + 4, value, size);
    return AppendTagData(tag, v, 4 + size);
}

bool CSettings::AppendCategory(eDataTag tag, int category)
{
    // The leading levels with at least one solved puzzle.
    int limit = g_nMaxLevelPerCategory[category];
    if (limit > kMaxStoredLevels)
        limit = kMaxStoredLevels;
    const SLevelInfo* levels = &g_sLevelInfo[category * kLevelSlotsPerCategory];
    int n = 0;
    while (n < limit && levels[n].GetSolvedCount() > 0)
        ++n;

    unsigned char head[5];
    PutLE32(head, static_cast<uint32_t>(n));
    head[4] = g_bCategoryUnlocked[category] ? 1 : 0;
    if (!AppendTagData(tag, head, sizeof(head)))
        return false;
    for (int i = 0; i < n; ++i)
    {
        unsigned char entry[kLevelEntrySize];
        for (int p = 0; p < kMaxPuzzlesPerLevel; ++p)
        {
            entry[p] = levels[i].nStars[p];
            PutLE32(entry + kMaxPuzzlesPerLevel + 4 * p, static_cast<uint32_t>(levels[i].nScores[p]));
        }
        if (!AppendData(entry, sizeof(entry)))
            return false;
    }
    return true;
}

bool CSettings::BuildPayload()
{
    InitDataBuffer();
    bool ok = AppendInt(eDataTag_Version, kSaveFileVersion) && AppendInt(eDataTag_VolumeSfx, g_nVolumeSfx) &&
              AppendInt(eDataTag_VolumeMusic, g_nVolumeMusic) &&
              AppendFlag(eDataTag_MuteAudio, g_bMuteAudio) && AppendFlag(eDataTag_MuteMusic, g_bMuteMusic);
    for (int k = 0; ok && k <= 12; ++k)
        ok = AppendCategory(CategoryTag(k), k);
    ok = ok && AppendFlag(eDataTag_FirstTimeHelp, g_bFirstTimeHelpShown) &&
         AppendFlag(eDataTag_Reserved20, false) && AppendFlag(eDataTag_Reserved21, false) &&
         AppendInt(eDataTag_NumCoins, g_nNumCoins);
    for (int i = 0; ok && i < kNumBoosterTypes; ++i)
    {
        unsigned char count[4];
        PutLE32(count, static_cast<uint32_t>(g_nBoosterCounts[i]));
        ok = AppendIndexed(eDataTag_BoosterCount, i, count, 4);
    }
    ok = ok && AppendUInt(eDataTag_LastChallengeTime, g_dwLastChallengeTime) &&
         AppendFlag(eDataTag_FirstTimeBooster, g_bFirstTimeBoosterShown);
    for (int i = 0; ok && i < kNumTutorials; ++i)
    {
        unsigned char flag = g_bSeenTutorial[i] ? 1 : 0;
        ok = AppendIndexed(eDataTag_SeenTutorial, i, &flag, 1);
    }
    ok = ok && AppendUInt(eDataTag_Reserved27, 0) && AppendUInt(eDataTag_RatePopupTime, g_dwRatePopupTime) &&
         AppendUInt(eDataTag_NextLifeTime, g_dwNextLifeTime) && AppendInt(eDataTag_NumLives, g_nNumLives) &&
         AppendInt(eDataTag_DailyChallengeSolved, g_nDailyChallengeSolved);
    if (ok)
    {
        // Length with the terminating zero, then the characters and the zero.
        unsigned char guid[4 + sizeof(g_szSupportGUID)];
        size_t len = strnlen(g_szSupportGUID, sizeof(g_szSupportGUID) - 1);
        PutLE32(guid, static_cast<uint32_t>(len + 1));
        std::memcpy(guid + 4, g_szSupportGUID, len);
        guid[4 + len] = 0;
        ok = AppendTagData(eDataTag_SupportGUID, guid, static_cast<unsigned>(4 + len + 1));
    }
    ok = ok && AppendInt(eDataTag_DataBuildNum, g_nDataBuildNum) &&
         AppendInt(eDataTag_LastNewsNum, g_nLastNewsNum) &&
         AppendUInt(eDataTag_CheckForUpdateTime, g_dwCheckForUpdateTime) &&
         AppendUInt(eDataTag_Reserved36, 0) && AppendUInt(eDataTag_Reserved37, 0) &&
         AppendUInt(eDataTag_Reserved38, 0);
    for (int i = 0; ok && i < kNumCategories; ++i)
    {
        unsigned char flag = g_bNewCategory[i] ? 1 : 0;
        ok = AppendIndexed(eDataTag_NewCategory, i, &flag, 1);
    }
    ok = ok && AppendCategory(eDataTag_Category13, 13) && AppendUInt(eDataTag_EndMarker, kSaveEndMarker);
    return ok;
}

// Outcome of the last SaveBinary of this run: 1 saved, 0 failed, -1 none yet.
static int s_nLastSaveResult = -1;

// A save that did not reach the disk: named with its reason in the log, and a notice on the
// screen, since the progress since the last good save is not kept.
static bool SaveFailed(const char* step, const std::string& path, const char* reason)
{
    s_nLastSaveResult = 0;
    KvReport("the game could not be saved: cannot %s %s: %s", step, path.c_str(), reason);
    std::string notice = std::string("Your progress could not be saved (") + reason + ").";
    CKvNotice::Post(notice.c_str());
    return false;
}

int CSettings::GetLastSaveResult()
{
    return s_nLastSaveResult;
}

void CSettings::ResetLastSaveResult()
{
    s_nLastSaveResult = -1;
}

bool CSettings::SaveBinary(const char* name)
{
    if (!name)
        return false;
    const std::string& path = SavePath(kPathMain, name);
    if (!BuildPayload())
        return SaveFailed("build", path, "the game does not fit in the saved-game buffer");
    std::string& tempPath = SavePath(kPathMainTemp, name);

    // The new content goes to a side file that replaces the old one only once it is
    // completely on disk, so a save cut short never damages the file that is there. Its name
    // is fresh and it is created exclusively: never a planted link, never another writer's.
    std::string why;
    const int fd = eng::FileUtils::createSideFile(path, tempPath, &why);
    FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f)
    {
        if (fd >= 0)
        {
            why = std::strerror(errno);
            ::close(fd);
            std::remove(tempPath.c_str());
        }
        return SaveFailed("create a side file for", path, why.c_str());
    }
    unsigned char crc[4];
    PutLE32(crc, VeRev::Crc32(s_dataBuffer, m_nLength));
    bool ok = std::fwrite(crc, 1, 4, f) == 4 && std::fwrite(s_dataBuffer, 1, m_nLength, f) == m_nLength;
    ok = ok && std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    int code = ok ? 0 : errno;
    if (std::fclose(f) != 0 && ok)
    {
        ok = false;
        code = errno;
    }
    if (!ok)
    {
        std::remove(tempPath.c_str());
        return SaveFailed("write", tempPath, std::strerror(code ? code : EIO));
    }
    if (std::rename(tempPath.c_str(), path.c_str()) != 0)
    {
        code = errno;
        std::remove(tempPath.c_str());
        return SaveFailed("replace", path, std::strerror(code));
    }
    s_nLastSaveResult = 1;

    if (g_pGameNetwork)
        g_pGameNetwork->SaveGameDataToCloud(name, s_dataBuffer, m_nLength);
    return true;
}

bool CSettings::SaveBackup(const char* name)
{
    if (!name)
        return false;
    const std::string& mainPath = SavePath(kPathMain, name);
    const std::string& backupPath = SavePath(kPathBackup, name);
    if (!FileExists(mainPath.c_str()))
        return false;
    // The copy goes to a side file first (copyFile), so the previous backup stays whole until
    // the new one is complete. The copy's result is not returned: the main file is already
    // good; a backup left behind is only logged.
    std::string why;
    if (CKvFile::copyFile(mainPath.c_str(), backupPath.c_str(), &why))
        return true;
    KvReport("the backup %s could not be refreshed: %s", backupPath.c_str(), why.c_str());
    return true;
}

bool CSettings::LoadFailed(ELoadResult result, const char* reason)
{
    m_eLoadResult = result;
    m_sLoadError = reason;
    return false;
}

bool CSettings::LoadBinary(const char* name)
{
    InitDataBuffer();
    m_eLoadResult = kLoadMissing;
    m_sLoadError.clear();
    if (!name)
        return false;
    // Opened without blocking and checked before any read: a FIFO or a device in the file's
    // place must not hang the start, a directory is no saved game, and a link in its place
    // is refused rather than followed to whatever file it names.
    const std::string& filePath = SavePath(kPathMain, name);
    const int fd = ::open(filePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
    {
        struct stat link;
        if (errno == ELOOP && ::lstat(filePath.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return LoadFailed(kLoadUnusable, "it is a symbolic link");
        return errno == ENOENT ? false : LoadFailed(kLoadUnusable, std::strerror(errno));
    }
    struct FdCloser
    {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return LoadFailed(kLoadUnusable, std::strerror(errno));
    if (S_ISDIR(st.st_mode))
        return LoadFailed(kLoadUnusable, std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode))
        return LoadFailed(kLoadUnusable, "not a regular file");
    const off_t fileSize = st.st_size;
    m_nCapacity = fileSize > 0xFFFFFFFFL ? 0xFFFFFFFFu : static_cast<uint32_t>(fileSize);
    if (fileSize < 4)
        return LoadFailed(kLoadUnusable, "shorter than its checksum");
    const off_t payloadSize = fileSize - 4;
    if (payloadSize > static_cast<off_t>(kSaveBufferSize))
        return LoadFailed(kLoadUnusable, "larger than a saved game can be");

    unsigned char stored[4];
    const size_t payload = static_cast<size_t>(payloadSize);
    if (!ReadFully(fd, stored, 4) || !ReadFully(fd, s_dataBuffer, payload))
    {
        if (g_pAnalytics)
            g_pAnalytics->logEvent("ErrorLoadBinary_Buffer_Size_Mismatch");
        return LoadFailed(kLoadUnusable, errno ? std::strerror(errno) : "shorter than its size said");
    }
    if (VeRev::Crc32(s_dataBuffer, static_cast<unsigned>(payload)) != GetLE32(stored))
        return LoadFailed(kLoadUnusable, "its checksum does not match");
    m_nLength = static_cast<uint32_t>(payload);
    SParseOutcome outcome;
    const bool parsed = ParsePayload(s_dataBuffer, payload, &outcome);
    // A file whose checksum holds but which speaks of more than this version knows was
    // written by a newer game: it is not damaged, only beyond us.
    if (outcome.unknownTag || outcome.version > kSaveFileVersion)
        return LoadFailed(kLoadNewer, "written by a newer version of the game");
    if (!parsed)
        return LoadFailed(kLoadUnusable, outcome.fault);
    m_eLoadResult = kLoadOk;
    return true;
}

bool CSettings::LoadBackup(const char* name)
{
    if (!name)
        return false;
    const std::string& mainPath = SavePath(kPathMain, name);
    const std::string& backupPath = SavePath(kPathBackup, name);
    if (!FileExists(backupPath.c_str()))
        return false;
    std::remove(mainPath.c_str());
    if (CKvFile::copyFile(backupPath.c_str(), mainPath.c_str()))
        return LoadBinary(name);
    // The copy failed (a full disk): read the backup where it is rather than lose it to a
    // reset, which would then overwrite it with a fresh game.
    const std::string backupName = std::string(kBackupPrefix) + name;
    return LoadBinary(backupName.c_str());
}

// --- start-up ---

namespace
{

// Every global a parse may write, so that values read from a rejected file can be undone
// before the backup is read (the backup holds fewer levels than a damaged file may claim).
struct SSavedGlobals
{
    int nNumCoins, nNumLives, nVolumeSfx, nVolumeMusic, nDailyChallengeSolved, nDataBuildNum, nLastNewsNum;
    uint32_t dwNextLifeTime, dwLastChallengeTime, dwRatePopupTime, dwCheckForUpdateTime;
    bool bMuteAudio, bMuteMusic, bFirstTimeHelpShown, bFirstTimeBoosterShown;
    int nBoosterCounts[kNumBoosterTypes];
    bool bSeenTutorial[kNumTutorials];
    bool bCategoryUnlocked[kNumCategories];
    bool bNewCategory[kNumCategorySlots];
    SLevelInfo levels[kNumLevelRecords];
    char szSupportGUID[sizeof(g_szSupportGUID)];

    // Copies this record from the globals (capture) or back into them (restore).
    void Transfer(bool restore)
    {
        auto value = [restore](auto& kept, auto& global)
        {
            if (restore)
                global = kept;
            else
                kept = global;
        };
        auto block = [restore](void* kept, void* global, size_t size)
        { std::memcpy(restore ? global : kept, restore ? kept : global, size); };
        value(nNumCoins, g_nNumCoins), value(nNumLives, g_nNumLives), value(nVolumeSfx, g_nVolumeSfx);
        value(nVolumeMusic, g_nVolumeMusic), value(nDailyChallengeSolved, g_nDailyChallengeSolved);
        value(nDataBuildNum, g_nDataBuildNum), value(nLastNewsNum, g_nLastNewsNum);
        value(dwNextLifeTime, g_dwNextLifeTime), value(dwLastChallengeTime, g_dwLastChallengeTime);
        value(dwRatePopupTime, g_dwRatePopupTime), value(dwCheckForUpdateTime, g_dwCheckForUpdateTime);
        value(bMuteAudio, g_bMuteAudio), value(bMuteMusic, g_bMuteMusic);
        value(bFirstTimeHelpShown, g_bFirstTimeHelpShown),
            value(bFirstTimeBoosterShown, g_bFirstTimeBoosterShown);
        block(nBoosterCounts, g_nBoosterCounts, sizeof(nBoosterCounts));
        block(bSeenTutorial, g_bSeenTutorial, sizeof(bSeenTutorial));
        block(bCategoryUnlocked, g_bCategoryUnlocked, sizeof(bCategoryUnlocked));
        block(bNewCategory, g_bNewCategory, sizeof(bNewCategory));
        block(levels, g_sLevelInfo, sizeof(levels));
        block(szSupportGUID, g_szSupportGUID, sizeof(szSupportGUID));
    }
};

SSavedGlobals s_startDefaults;

bool PathTaken(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// "error_N.dat" for the first N from 1 that names nothing yet; "" when all 999 are taken.
std::string FreeNumberedErrorPath()
{
    const std::string base = CKvFile::GetFileWithDocPath(kErrorFileName);
    const std::string stem = base.substr(0, base.size() - 4); // without ".dat"
    for (int n = 1; n <= 999; ++n)
    {
        std::string candidate = stem + "_" + std::to_string(n) + ".dat";
        if (!PathTaken(candidate))
            return candidate;
    }
    return std::string();
}

// Moves path aside without copying (so a full disk cannot stop it) and without replacing
// anything: to "error.dat" when asked (an earlier "error.dat" first moves to a numbered
// name), else to a numbered name. The name it got goes into keptAs.
bool MoveAside(const std::string& path, bool asErrorDat, std::string& keptAs, std::string& error)
{
    const std::string errorDat = CKvFile::GetFileWithDocPath(kErrorFileName);
    std::string target = asErrorDat ? errorDat : FreeNumberedErrorPath();
    if (asErrorDat && PathTaken(errorDat))
    {
        const std::string older = FreeNumberedErrorPath();
        if (older.empty() || std::rename(errorDat.c_str(), older.c_str()) != 0)
            target = FreeNumberedErrorPath(); // error.dat stays; this file takes a number
    }
    if (target.empty())
    {
        error = "cannot set aside " + path + ": error.dat and error_1.dat to error_999.dat are all taken";
        return false;
    }
    if (std::rename(path.c_str(), target.c_str()) != 0)
    {
        error = "cannot set aside " + path + ": " + std::strerror(errno);
        return false;
    }
    keptAs = target.substr(target.rfind('/') + 1);
    return true;
}

// What a path holds that is no file to load, for the log: a link or some other entry.
std::string WhatIsThere(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return "it is a symbolic link";
    return "not a regular file";
}

// Side files left by a save that was cut short (the process killed, the machine off). Only
// the one instance that holds the data folder runs this, so none of them is being written.
void RemoveLeftSideFiles()
{
    const std::string dir = CKvFile::GetDocPath();
    const std::string main = kSaveFileName;
    const std::string backup = kBackupPrefix + main;
    DIR* folder = ::opendir(dir.c_str());
    if (!folder)
        return;
    while (const struct dirent* entry = ::readdir(folder))
    {
        const std::string name = entry->d_name;
        if (!eng::FileUtils::isSideFileName(name, main) && !eng::FileUtils::isSideFileName(name, backup))
            continue;
        if (::unlink((dir + name).c_str()) == 0)
            DebugLogInfo("removed the side file %s%s of a save that did not finish\n", dir.c_str(),
                         name.c_str());
        else
            KvReport("cannot remove the side file %s%s: %s", dir.c_str(), name.c_str(), std::strerror(errno));
    }
    ::closedir(folder);
}

std::string NewerVersionMessage(const std::string& path)
{
    return "the saved game " + path +
           " was written by a newer version of Tilequill; this version cannot read it and leaves it as it "
           "is. Start the newer version, or move the file away to start a new game.";
}

} // namespace

void CSettings::RememberStartDefaults()
{
    s_startDefaults.Transfer(false);
}

bool LoadGameAtStartUp(std::string& error)
{
    const std::string mainPath = CKvFile::GetFileWithDocPath(kSaveFileName);
    const std::string backupPath =
        CKvFile::GetFileWithDocPath((std::string(kBackupPrefix) + kSaveFileName).c_str());
    CSettings::RememberStartDefaults();
    RemoveLeftSideFiles();

    CSettings settings;
    if (settings.LoadBinary(kSaveFileName))
        return true;
    std::string notice;
    if (settings.GetLoadResult() == CSettings::kLoadNewer)
    {
        error = NewerVersionMessage(mainPath);
        return false;
    }
    if (settings.GetLoadResult() == CSettings::kLoadUnusable)
    {
        // Kept for inspection before anything new is written in its place.
        std::string keptAs;
        const std::string& reason = settings.GetLoadError();
        if (!MoveAside(mainPath, true, keptAs, error))
        {
            error = "the saved game " + mainPath + " cannot be used (" + reason + ") and " + error;
            return false;
        }
        KvReport("the saved game %s cannot be used (%s); it was kept as %s", mainPath.c_str(), reason.c_str(),
                 keptAs.c_str());
        notice = "Your saved game could not be read; it was kept as " + keptAs + ".";
    }
    // Nothing of a rejected file stays applied.
    s_startDefaults.Transfer(true);

    const bool backupThere = PathTaken(backupPath);
    CSettings backup;
    if (backup.LoadBackup(kSaveFileName))
    {
        if (!notice.empty())
            CKvNotice::Post((notice + " The backup copy was loaded.").c_str());
        return true;
    }
    if (backupThere)
    {
        // The copy made in the main file's place is only a copy of the backup: drop it.
        // (A backup that is no regular file is not even read: no result, no reason.)
        const CSettings::ELoadResult result = backup.GetLoadResult();
        const std::string reason =
            backup.GetLoadError().empty() ? WhatIsThere(backupPath) : backup.GetLoadError();
        std::remove(mainPath.c_str());
        if (result == CSettings::kLoadNewer)
        {
            error = NewerVersionMessage(backupPath);
            return false;
        }
        std::string keptAs;
        if (!MoveAside(backupPath, false, keptAs, error))
        {
            error = "the backup " + backupPath + " cannot be used (" + reason + ") and " + error;
            return false;
        }
        KvReport("the backup %s cannot be used (%s); it was kept as %s", backupPath.c_str(), reason.c_str(),
                 keptAs.c_str());
        if (notice.empty())
            notice = "Your saved game could not be read.";
        notice += " Its backup was kept as " + keptAs + ".";
    }
    s_startDefaults.Transfer(true);
    ResetGlobalData(true);
    // A fresh game starts as a first start does, with Technology, the newest category, marked new (the
    // reset clears every mark for a game that already had its start).
    g_bNewCategory[13] = true;
    if (!notice.empty())
        CKvNotice::Post((notice + " A new game was started.").c_str());
    CSettings fresh;
    if (fresh.SaveBinary(kSaveFileName))
        fresh.SaveBackup(kSaveFileName);
    return true;
}

void CSettings::LoadFromCloud()
{
    if (g_pGameNetwork)
    {
        g_bLoadFromCloudDone = false;
        g_pGameNetwork->LoadGameDataFromCloud(LoadFromCloudCallback);
    }
    else
    {
        g_bLoadFromCloudDone = true;
    }
}

bool CSettings::LoadFromCloudCallback(void* data, unsigned long size)
{
    bool ok = false;
    if (data && size)
        ok = ParseLoadBuffer(data, size);
    g_bLoadFromCloudDone = true;
    return ok;
}

// --- parsing ---

namespace
{

struct Reader
{
    const unsigned char* p;
    const unsigned char* end;

    bool Has(size_t n) const { return static_cast<size_t>(end - p) >= n; }
    uint32_t U32()
    {
        uint32_t v = GetLE32(p);
        p += 4;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    bool Flag() { return *p++ != 0; }
};

// Reads one category record; false when it is cut short or holds more levels than the
// category has record slots (or a negative count).
bool ReadCategory(Reader& r, int category, int fileVersion, bool dailyCounter)
{
    if (!r.Has(5))
        return false;
    int32_t n = r.I32();
    if (n < 0 || n > kMaxStoredLevels)
        return false;
    g_bCategoryUnlocked[category] = r.Flag();
    if (!r.Has(static_cast<size_t>(n) * kLevelEntrySize))
        return false;
    SLevelInfo* levels = &g_sLevelInfo[category * kLevelSlotsPerCategory];
    for (int i = 0; i < n; ++i)
    {
        for (int p = 0; p < kMaxPuzzlesPerLevel; ++p)
        {
            const uint8_t stars = *r.p++;
            levels[i].nStars[p] = stars > kMaxStars ? kMaxStars : stars;
        }
        for (int p = 0; p < kMaxPuzzlesPerLevel; ++p)
            levels[i].nScores[p] = KvClamp(r.I32(), 0, kMaxSavedScore);
        levels[i].bUnlocked = true;
    }
    if (n == 0)
        levels[0].bUnlocked = true;
    else if (n < g_nMaxLevelPerCategory[category] && n < kLevelSlotsPerCategory && levels[n - 1].IsSolved())
        levels[n].bUnlocked = true;
    if (dailyCounter && fileVersion <= 8)
        g_nDailyChallengeSolved = n;
    return true;
}

} // namespace

static bool ParsePayload(void* data, unsigned long size, SParseOutcome* outcome)
{
    SParseOutcome unused;
    SParseOutcome& out = outcome ? *outcome : unused;
    out = SParseOutcome();
    for (bool& b : g_bNewCategory)
        b = false;
    g_bNewCategory[13] = true;
    if (!data && size > 0)
        return false;

    Reader r{static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size};
    int version = 0;
    while (r.p < r.end)
    {
        if (!r.Has(4))
            return false;
        uint32_t tag = r.U32();
        if (tag > eDataTag_Last)
        {
            out.unknownTag = true;
            out.fault = "it holds a record this version does not know";
            return false;
        }
        switch (tag)
        {
        case eDataTag_Category13:
            if (!ReadCategory(r, 13, version, false))
                return false;
            continue;
        case eDataTag_MuteAudio:
        case eDataTag_MuteMusic:
        case eDataTag_FirstTimeHelp:
        case eDataTag_FirstTimeBooster:
        case eDataTag_Reserved20:
        case eDataTag_Reserved21:
        {
            if (!r.Has(1))
                return false;
            bool flag = r.Flag();
            if (tag == eDataTag_MuteAudio)
                g_bMuteAudio = flag;
            else if (tag == eDataTag_MuteMusic)
                g_bMuteMusic = flag;
            else if (tag == eDataTag_FirstTimeHelp)
                g_bFirstTimeHelpShown = flag;
            else if (tag == eDataTag_FirstTimeBooster)
                g_bFirstTimeBoosterShown = flag;
            continue;
        }
        case eDataTag_BoosterCount:
        {
            if (!r.Has(8))
                return false;
            uint32_t index = r.U32();
            int32_t count = r.I32();
            if (index >= static_cast<uint32_t>(kNumBoosterTypes))
                return false;
            g_nBoosterCounts[index] = KvClamp(count, 0, kMaxSavedBoosters);
            continue;
        }
        case eDataTag_SeenTutorial:
        case eDataTag_NewCategory:
        {
            if (!r.Has(5))
                return false;
            uint32_t index = r.U32();
            bool flag = r.Flag();
            if (tag == eDataTag_SeenTutorial)
            {
                if (index >= static_cast<uint32_t>(kNumTutorials))
                    return false;
                g_bSeenTutorial[index] = flag;
            }
            else
            {
                if (index >= static_cast<uint32_t>(kNumCategorySlots))
                    return false;
                g_bNewCategory[index] = flag;
            }
            continue;
        }
        case eDataTag_SupportGUID:
        {
            if (!r.Has(4))
                return false;
            int32_t n = r.I32();
            if (n < 1 || n > static_cast<int32_t>(sizeof(g_szSupportGUID)) || !r.Has(static_cast<size_t>(n)))
                return false;
            size_t len = strnlen(reinterpret_cast<const char*>(r.p), static_cast<size_t>(n));
            if (len >= sizeof(g_szSupportGUID))
                return false;
            std::memcpy(g_szSupportGUID, r.p, len);
            g_szSupportGUID[len] = '\0';
            r.p += n;
            continue;
        }
        default:
            break;
        }
        if (tag >= eDataTag_Category0 && tag <= eDataTag_Category12)
        {
            int category = static_cast<int>(tag - eDataTag_Category0);
            if (!ReadCategory(r, category, version, tag == eDataTag_Category0))
                return false;
            continue;
        }
        // Every remaining tag holds one 32-bit value.
        if (!r.Has(4))
            return false;
        uint32_t value = r.U32();
        switch (tag)
        {
        case eDataTag_Version:
            version = static_cast<int32_t>(value);
            out.version = version;
            break;
        case eDataTag_VolumeSfx:
            g_nVolumeSfx = KvClamp(static_cast<int32_t>(value), 0, kMaxVolume);
            break;
        case eDataTag_VolumeMusic:
            g_nVolumeMusic = KvClamp(static_cast<int32_t>(value), 0, kMaxVolume);
            break;
        case eDataTag_EndMarker:
            if (value != kSaveEndMarker)
            {
                out.fault = "its end marker is wrong";
                return false;
            }
            break;
        case eDataTag_NumCoins:
            SetCoins(static_cast<int32_t>(value));
            break;
        case eDataTag_LastChallengeTime:
            g_dwLastChallengeTime = value;
            break;
        case eDataTag_RatePopupTime:
            g_dwRatePopupTime = value;
            break;
        case eDataTag_NextLifeTime:
            g_dwNextLifeTime = value;
            break;
        case eDataTag_NumLives:
            g_nNumLives = KvClamp(static_cast<int32_t>(value), 0, kMaxLives);
            break;
        case eDataTag_DailyChallengeSolved:
            g_nDailyChallengeSolved = KvClamp(static_cast<int32_t>(value), 0, g_nMaxLevelPerCategory[0]);
            break;
        case eDataTag_DataBuildNum:
            g_nDataBuildNum = static_cast<int32_t>(value);
            break;
        case eDataTag_LastNewsNum:
            g_nLastNewsNum = static_cast<int32_t>(value);
            break;
        case eDataTag_CheckForUpdateTime:
            g_dwCheckForUpdateTime = value;
            break;
        default:
            break; // reserved values 27, 36, 37, 38
        }
    }
    return r.p == r.end;
}

bool ParseLoadBuffer(void* data, unsigned long size)
{
    return ParsePayload(data, size, nullptr);
}
