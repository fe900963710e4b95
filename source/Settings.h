// The saved game "tquill1.dat" in the documents directory: a CRC-32 and a flat list of
// tagged little-endian records, assembled in and parsed from one static 32,768-byte buffer
// (nothing is allocated while saving or loading), plus its "backup_" copy. Main thread only;
// two loads or saves must never overlap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum eDataTag : uint32_t
{
    eDataTag_Version = 0,
    eDataTag_VolumeSfx = 1,
    eDataTag_VolumeMusic = 2,
    eDataTag_MuteAudio = 3,
    eDataTag_MuteMusic = 4,
    eDataTag_EndMarker = 5,
    eDataTag_Category0 = 6, // 6 to 18: categories 0 to 12
    eDataTag_Category12 = 18,
    eDataTag_FirstTimeHelp = 19,
    eDataTag_Reserved20 = 20,
    eDataTag_Reserved21 = 21,
    eDataTag_NumCoins = 22,
    eDataTag_BoosterCount = 23,
    eDataTag_LastChallengeTime = 24,
    eDataTag_FirstTimeBooster = 25,
    eDataTag_SeenTutorial = 26,
    eDataTag_Reserved27 = 27,
    eDataTag_RatePopupTime = 28,
    eDataTag_NextLifeTime = 29,
    eDataTag_NumLives = 30,
    eDataTag_DailyChallengeSolved = 31,
    eDataTag_SupportGUID = 32,
    eDataTag_DataBuildNum = 33,
    eDataTag_LastNewsNum = 34,
    eDataTag_CheckForUpdateTime = 35,
    eDataTag_Reserved36 = 36,
    eDataTag_Reserved37 = 37,
    eDataTag_Reserved38 = 38,
    eDataTag_NewCategory = 39,
    eDataTag_Category13 = 40,
    eDataTag_Last = 40
};

constexpr int kSaveFileVersion = 13;
constexpr uint32_t kSaveEndMarker = 0x0088A30A;
constexpr unsigned kSaveBufferSize = 32768;

class CSettings
{
public:
    CSettings() = default;
    virtual ~CSettings() = default;

    // Zero-fills the buffer; capacity 32,768, length 0.
    void InitDataBuffer();
    // Appends size bytes; false (nothing copied) when they would not fit.
    bool AppendData(const void* data, unsigned size);
    bool AppendTagData(eDataTag tag, const void* data, unsigned size);

    // Builds the payload and writes documents-directory file name. The file is replaced only
    // once the new content is completely on disk; a failure leaves the old file as it was.
    bool SaveBinary(const char* name);
    // Copies that file to "backup_" + name. A copy that fails is logged; the result stays true
    // (the main file is good).
    bool SaveBackup(const char* name);
    // Outcome of the last SaveBinary of this run: 1 saved, 0 failed (logged with its reason
    // and shown to the player as a notice), -1 none yet. InitGlobals starts it afresh.
    static int GetLastSaveResult();
    static void ResetLastSaveResult();
    // What the last LoadBinary found: loaded; no such file; a file that cannot be used (not a
    // regular file, unreadable, damaged); a sound file from a newer version of the game.
    enum ELoadResult
    {
        kLoadOk,
        kLoadMissing,
        kLoadUnusable,
        kLoadNewer
    };
    // Reads, checks and parses documents-directory file name. Never blocks: a FIFO or device
    // in the file's place is refused before it is read.
    bool LoadBinary(const char* name);
    ELoadResult GetLoadResult() const { return m_eLoadResult; }
    // Why the file could not be used; "" after a load or when there was no file.
    const std::string& GetLoadError() const { return m_sLoadError; }
    // Puts the backup in place of the main file and loads it.
    bool LoadBackup(const char* name);

    // The globals as start-up set them before reading the saved game; a rejected file's
    // values are undone to these.
    static void RememberStartDefaults();

    static void LoadFromCloud();
    static bool LoadFromCloudCallback(void* data, unsigned long size);

    // The shared buffer and what the last save assembled in it (tests, cloud copy).
    static const unsigned char* GetDataBuffer();
    unsigned GetLength() const { return m_nLength; }
    unsigned GetCapacity() const { return m_nCapacity; }

private:
    bool BuildPayload();
    bool AppendInt(eDataTag tag, int32_t value);
    bool AppendUInt(eDataTag tag, uint32_t value);
    bool AppendFlag(eDataTag tag, bool value);
    bool AppendIndexed(eDataTag tag, int32_t index, const void* value, unsigned size);
    bool AppendCategory(eDataTag tag, int category);

    bool LoadFailed(ELoadResult result, const char* reason);

    uint32_t m_nCapacity = 0;
    uint32_t m_nLength = 0;
    ELoadResult m_eLoadResult = kLoadMissing;
    std::string m_sLoadError;
};

// Start-up: loads the saved game, else its backup, else starts a new game and saves it. A file
// that cannot be used (damaged, unreadable, not a regular file) is moved aside before anything
// is written in its place: the main file to "error.dat" (an earlier one moves on to
// "error_N.dat"), a backup to "error_N.dat"; values read from it are undone. A file from a
// newer version is never touched: false, with error saying so. The player is told once, by a
// notice, when a file had to be set aside.
bool LoadGameAtStartUp(std::string& error);

// Applies a payload (without its checksum) to the globals; false for a malformed payload.
// Values read before a fault stay applied.
bool ParseLoadBuffer(void* data, unsigned long size);
// Backup file name for a saved-game name ("backup_" + name).
void GetBackupFileName(char* dst, unsigned dstSize, const char* name);
// Every name the saved game, its backup, their side files and the kept rejected files take in
// the documents directory; "error_*" stands for the numbered copies.
std::vector<std::string> GetSavedGameFileNames();
