// The library logger: mask test, prefixes, indentation, optional time stamps, and the
// day's file in the documents directory (kept open once opened, capped, the last few kept).

#include "KvLog.h"

#include "engine/FileUtils.h"

#include "KvFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace VeRev
{
// Bit mask tested by the masked log functions. At 0 no bit matches, so they stay silent until a
// level is set; DebugLogToFile and KvReport do not look at it.
int g_nLogLevel = 0;
bool g_bLogOutputOn = true;
bool g_bAddTimeStamp = false;
bool g_bTraceOutputOn = false;
// Handle of the day's file, shared by OpenLogFile, Output and KvReportV. It stays open until
// DebugShutdown, so callers must not close it.
FILE* g_hDefaultLogFile = nullptr;
} // namespace VeRev

// Number of tabs Output writes when a call begins at the start of a line; zero or less writes
// none. A change made in the middle of a line shows from the next line on.
int CKvIndent::g_IndentLevel = 0;

static const size_t kLineBufferSize = 2048;
static char s_lastChar = '\n';
static bool s_bLineStart = true;
static long s_maxDayBytes = 0;   // cap of the day's file, 0 for none
static long s_dayBytes = -1;     // size of the day's file, -1 until it is measured
static std::string s_refusedLog; // a day's log found to be no file to write, not tried again

// Opens a log for appending without following a link or waiting on a FIFO, and only when it
// is a regular file of its own (FileUtils::openForAppend). A refused file is named on stderr
// once; its lines then go to stderr only.
static FILE* OpenForAppend(const std::string& path)
{
    if (path == s_refusedLog)
        return nullptr;
    std::string why;
    const int fd = eng::FileUtils::openForAppend(path, &why);
    FILE* f = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
    if (f)
        return f;
    if (fd >= 0)
    {
        why = std::strerror(errno);
        ::close(fd);
    }
    s_refusedLog = path;
    std::fprintf(stderr, "%s: the log %s is not written: %s\n", program_invocation_short_name, path.c_str(),
                 why.c_str());
    return nullptr;
}

static struct tm LocalNow()
{
    time_t now = std::time(nullptr);
    struct tm local;
    // The _r form fills the caller's struct instead of a static one shared by the whole process.
    localtime_r(&now, &local);
    return local;
}

// "kv_log_YYYY_MM_DD.txt" of the local date.
static std::string DayLogFileName()
{
    struct tm local = LocalNow();
    char name[64];
    // tm_year counts from 1900 and tm_mon from 0, so 115, 5 and 30 give "kv_log_2015_06_30.txt".
    // The zero padding keeps names in date order when sorted as text, which KvLimitLogFiles relies
    // on.
    std::snprintf(name, sizeof(name), "%s_%4d_%02d_%02d.txt", "kv_log", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday);
    return name;
}

// Only ever sets the line-start flag; clearing it is left to the caller, before this call. Empty
// text changes nothing.
static void NoteLineState(const char* text)
{
    size_t n = std::strlen(text);
    if (n > 0)
    {
        s_lastChar = text[n - 1];
        if (s_lastChar == '\n')
            s_bLineStart = true;
    }
}

// Writes text to the default file, or to the named file (opened and closed around it).
static void Output(const char* text, const char* fileName)
{
    struct tm local = LocalNow();
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "%2d_%02d_%02d ", local.tm_hour, local.tm_min, local.tm_sec);

    FILE* f = nullptr;
    if (VeRev::g_bLogOutputOn)
        f = OpenLogFile(fileName);
    // The cap concerns the day's file alone; named files are never measured or held back.
    if (f && !fileName && s_maxDayBytes > 0)
    {
        // A full day's file takes one line saying so, then nothing more today.
        if (s_dayBytes < 0 && std::fseek(f, 0, SEEK_END) == 0)
            s_dayBytes = std::ftell(f);
        const long length = static_cast<long>(std::strlen(text));
        if (s_dayBytes >= s_maxDayBytes)
            return;
        // With a cap of 1000 and 990 bytes counted, a text of 20 would reach 1010, so the notice
        // is written in its place. Setting the count to the cap makes the check above drop the
        // lines that follow.
        if (s_dayBytes + length > s_maxDayBytes)
        {
            static const char kFull[] = "\n[WARNING] the log is full for today; later lines are left out\n";
            std::fputs(kFull, f);
            std::fflush(f);
            s_dayBytes = s_maxDayBytes;
            return;
        }
        s_dayBytes += length;
    }
    // The stamp goes in front of the indentation and only at the start of a line, so a line built
    // from several calls gets one stamp. 9:05:03 is written as " 9_05_03 ".
    if (VeRev::g_bAddTimeStamp && s_lastChar == '\n' && f)
        std::fputs(stamp, f);
    if (s_bLineStart)
    {
        if (f)
            for (int i = 0; i < CKvIndent::g_IndentLevel; ++i)
                std::fputc('\t', f);
        s_bLineStart = false;
    }
    if (f)
        std::fputs(text, f);
    // Runs even when no file is open, so the line state follows the text while output is switched
    // off.
    NoteLineState(text);
    if (!f)
        return;
    // A named file was opened for this call alone. The day's file stays open and is flushed
    // instead, so its lines reach the system even if the program stops abruptly.
    if (fileName)
        std::fclose(f);
    else
        std::fflush(f);
}

static void FormatAndOutput(const char* prefix, const char* format, va_list args, const char* fileName)
{
    char line[kLineBufferSize];
    size_t used = 0;
    if (prefix)
    {
        std::snprintf(line, sizeof(line), "%s", prefix);
        used = std::strlen(line);
    }
    // Prefix and message share the buffer. After "[INFO] " (7 characters) 2040 characters of
    // message fit beside the terminator, and longer text is cut.
    std::vsnprintf(line + used, sizeof(line) - used, format, args);
    Output(line, fileName);
}

static void TraceOutput(const char* prefix, const char* format, va_list args)
{
    if (!VeRev::g_bTraceOutputOn)
        return;
    char line[kLineBufferSize];
    size_t used = 0;
    if (prefix)
    {
        std::snprintf(line, sizeof(line), "%s", prefix);
        used = std::strlen(line);
    }
    std::vsnprintf(line + used, sizeof(line) - used, format, args);
    if (s_bLineStart)
        s_bLineStart = false;
    NoteLineState(line);
}

// Nothing to prepare: OpenLogFile opens the day's file when the first line needs it.
bool DebugInitialize()
{
    return true;
}

void DebugShutdown()
{
    if (VeRev::g_hDefaultLogFile)
    {
        std::fclose(VeRev::g_hDefaultLogFile);
        VeRev::g_hDefaultLogFile = nullptr;
    }
    s_lastChar = '\n';
    s_bLineStart = true;
    s_dayBytes = -1;
    s_refusedLog.clear();
}

FILE* OpenLogFile(const char* name)
{
    if (name)
        return OpenForAppend(CKvFile::GetFileWithDocPath(name));
    if (!VeRev::g_hDefaultLogFile)
        VeRev::g_hDefaultLogFile = OpenForAppend(CKvFile::GetFileWithDocPath(DayLogFileName().c_str()));
    return VeRev::g_hDefaultLogFile;
}

#define KV_LOG_BODY(mask, prefix)                                                                            \
    do                                                                                                       \
    {                                                                                                        \
        if (!(VeRev::g_nLogLevel & (mask)))                                                                  \
            return;                                                                                          \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        FormatAndOutput(prefix, format, args, nullptr);                                                      \
        va_end(args);                                                                                        \
    } while (0)

void DebugLog(const char* format, ...)
{
    KV_LOG_BODY(VeRev::kLogDebug, nullptr);
}

void DebugLogInfo(const char* format, ...)
{
    KV_LOG_BODY(VeRev::kLogInfo, "[INFO] ");
}

void DebugLogWarning(const char* format, ...)
{
    KV_LOG_BODY(VeRev::kLogWarning, "[WARNING] ");
}

void DebugLogError(const char* format, ...)
{
    KV_LOG_BODY(VeRev::kLogError, "[ERROR] ");
}

void DebugLogChannel(int channel, const char* format, ...)
{
    // The range check comes first so that the shift never gets a negative or oversized count. Each
    // channel has its own bit: channel 3 tests kLogChannel0 << 3 and is prefixed "[CH:3] ".
    if (channel < 0 || channel > 7 || !(VeRev::g_nLogLevel & (VeRev::kLogChannel0 << channel)))
        return;
    char prefix[16];
    std::snprintf(prefix, sizeof(prefix), "[CH:%d] ", channel);
    va_list args;
    va_start(args, format);
    FormatAndOutput(prefix, format, args, nullptr);
    va_end(args);
}

// Has no mask test, so g_bLogOutputOn alone decides whether it writes. A null file sends the text
// to the day's file, where the cap applies.
void DebugLogToFile(const char* file, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatAndOutput(nullptr, format, args, file);
    va_end(args);
}

void KvReportV(const char* format, va_list args)
{
    // Whole, however long: these lines name paths, and a cut path names the wrong file.
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    std::string message(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(&message[0], message.size() + 1, format, again);
    va_end(again);
    const char* text = message.c_str();
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, text);

    // Written as a line of its own, after whatever the log held, without disturbing the
    // line state of the masked lines.
    if (FILE* f = VeRev::g_hDefaultLogFile)
    {
        std::fprintf(f, "%s[ERROR] %s\n", s_lastChar == '\n' ? "" : "\n", text);
        std::fflush(f);
        s_lastChar = '\n';
        s_bLineStart = true;
        s_dayBytes = -1; // never held back by the day's cap, but counted towards it
    }
    else if (!eng::FileUtils::getInstance()->isWritablePathChosen())
    {
        // Before the documents directory is chosen (or in a test that chose none) the line
        // stays on stderr: writing it would create the player's default folder unasked.
    }
    else if (FILE* day = OpenForAppend(CKvFile::GetFileWithDocPath(DayLogFileName().c_str())))
    {
        std::fprintf(day, "[ERROR] %s\n", text);
        std::fclose(day);
    }
}

void KvReport(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    KvReportV(format, args);
    va_end(args);
}

#define KV_TRACE_BODY(prefix)                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        TraceOutput(prefix, format, args);                                                                   \
        va_end(args);                                                                                        \
    } while (0)

void DebugTrace(const char* format, ...)
{
    KV_TRACE_BODY(nullptr);
}

void DebugTraceInfo(const char* format, ...)
{
    KV_TRACE_BODY("[INFO] ");
}

void DebugTraceWarning(const char* format, ...)
{
    KV_TRACE_BODY("[WARNING] ");
}

void DebugTraceError(const char* format, ...)
{
    KV_TRACE_BODY("[ERROR] ");
}

void DebugTraceChannel(int channel, const char* format, ...)
{
    if (channel < 0 || channel > 7)
        return;
    char prefix[16];
    std::snprintf(prefix, sizeof(prefix), "[CH:%d] ", channel);
    KV_TRACE_BODY(prefix);
}

// Sets the day's cap and deletes the oldest day logs beyond keepFiles. A maxBytes of zero or less
// removes the cap, and a negative keepFiles deletes nothing. Returns false if a file could not be
// removed.
bool KvLimitLogFiles(int keepFiles, long maxBytes)
{
    s_maxDayBytes = maxBytes > 0 ? maxBytes : 0;
    // Forces the next output to measure the file, since the size is not tracked while there is no
    // cap.
    s_dayBytes = -1;
    // Day logs are named by date, so their names sort oldest first.
    const std::string dir = CKvFile::GetDocPath();
    std::vector<std::string> logs;
    std::error_code ec;
    // Passing ec keeps a missing or unreadable directory from throwing; the loop then has no
    // entries and nothing is deleted.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    {
        const std::string name = entry.path().filename().string();
        if (name.size() == std::strlen("kv_log_2015_06_30.txt") && name.compare(0, 7, "kv_log_") == 0 &&
            name.compare(name.size() - 4, 4, ".txt") == 0 && entry.is_regular_file(ec))
            logs.push_back(name);
    }
    std::sort(logs.begin(), logs.end());
    bool ok = true;
    // Stops when keepFiles names are left: with 7 logs and 5 to keep, indexes 0 and 1 go, as 2 + 5
    // is no longer below 7. Keeping 0 removes them all, today's included.
    for (size_t i = 0; keepFiles >= 0 && i + static_cast<size_t>(keepFiles) < logs.size(); ++i)
    {
        // remove returns false without an error when the file is already gone, which counts as
        // success. After a real failure the loop goes on with the remaining files.
        if (std::filesystem::remove(std::filesystem::path(dir) / logs[i], ec) || !ec)
            continue;
        std::fprintf(stderr, "tilequill: cannot remove the old log %s%s: %s\n", dir.c_str(), logs[i].c_str(),
                     ec.message().c_str());
        ok = false;
    }
    return ok;
}
