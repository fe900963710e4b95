// The maker's server files as the game reads them: line splitting, the status and support
// grammars, and the check on the paths a status file names. Pure functions with no engine
// or file access, shared by CDataServer, the maker's server tool and the fuzzers, so the
// tool can refuse any line the game would read differently.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A text field holds up to 255 characters; longer ones are cut there.
constexpr size_t kServerTextSize = 256;
// Bodies larger than these fail their download.
constexpr size_t kMaxServerTextFileBytes = 64 * 1024; // status and support files
constexpr size_t kMaxNewsPictureBytes = 4 * 1024 * 1024;
// A status file asks for at most this many news pictures a check: the last ones it names
// (the last decides what is shown), so a file of thousands of lines cannot fill the disk.
constexpr size_t kMaxNewsPicturesPerCheck = 4;
// Support grants are held to this many coins (set or added) so the coin count stays a
// count the saved game can hold after the grant.
constexpr int kMaxSupportCoins = 999999999;

// The non-empty lines of a server text file: the body up to its first zero byte, split on
// "\r\n" when it holds one anywhere, else on "\n".
std::vector<std::string> SplitServerLines(const char* data, size_t size);

// The path of a server-named file without its query ("news/a.png?v=2" -> "news/a.png").
std::string ServerLocalPart(const std::string& path);

// One status line as the game reads it.
struct SStatusLine
{
    enum eKey
    {
        kUnknown,
        kNews,
        kLinkNews,
        kSoftware,
        kOSForced,
        kOSOptional,
        kData,
    };
    eKey key = kUnknown;
    bool readable = false; // every value the key sets could be read (and its paths are safe)
    bool refused = false;  // readable, but it names a file outside the download folder
    std::string problem;   // why it is not readable or refused

    int number = 0;      // news, link_news
    std::string picture; // news picture on the server
    std::string folder;  // local folder it goes to (no trailing "/")
    std::string link;    // link_news: the URL the picture opens
    bool forced = false; // software: forced (else optional)
    int build = 0;       // software, os_*, data
    int major = 0, minor = 0, revision = 0;
    std::string texts[3]; // data: the three texts after the build (not used by the game)
};
SStatusLine ReadStatusLine(const std::string& text);

// What the status file sets. The caller seeds it with the values before the file.
struct SStatusState
{
    int newsNumber = 0;
    bool hasNews = false;
    bool hasNewsLink = false;
    std::string newsLink;
    int forcedMajor = 0, forcedMinor = 0, forcedRevision = 0, forcedBuild = -1;
    int optionalMajor = 0, optionalMinor = 0, optionalRevision = 0, optionalBuild = -1;
    int dataBuild = 0;
};
// The device and application the file is read for.
struct SStatusDevice
{
    int osMajor = 0, osMinor = 0, osRevision = 0;
    int applicationBuild = 0;
};
struct SNewsPicture
{
    int number = 0;
    std::string picture;
    std::string folder;
};
// Side results: the pictures to download, in line order, and the lines refused. A picture
// named again (the same folder and file name) counts once, at its last line; of the rest
// only the last kMaxNewsPicturesPerCheck are kept.
struct SStatusOutcome
{
    std::vector<SNewsPicture> pictures;
    std::vector<std::string> refused; // "line N: reason"
    size_t picturesLeftOut = 0;       // news lines whose picture is not fetched (over the cap)
};
void ApplyStatusText(const char* data, size_t size, const SStatusDevice& device, SStatusState& state,
                     SStatusOutcome& outcome);

// One support line as the game reads it.
struct SSupportLine
{
    enum eKey
    {
        kUnknown,
        kCoins,
        kAddCoins,
        kAnalytics,
    };
    eKey key = kUnknown;
    bool readable = false;
    bool clamped = false; // the value was outside the coins range and was held to it
    int value = 0;
};
SSupportLine ReadSupportLine(const std::string& text);

struct SSupportState
{
    int coins = 0;
    int addedCoins = 0;
    bool analyticsSet = false; // an analytics line was read
    bool analyticsOn = true;
};
void ApplySupportText(const char* data, size_t size, SSupportState& state);

// True when a path a status file names may be joined to the download folder (see
// KvIsSafeDownloadPath), with the reason when not. A folder may end with "/".
bool IsSafeServerPath(const std::string& path, std::string* reason = nullptr);
bool IsSafeServerFolder(const std::string& folder, std::string* reason = nullptr);
// The folder without its trailing "/".
std::string TrimServerFolder(const std::string& folder);
