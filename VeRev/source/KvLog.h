// The library logger: formatted lines to a daily file "kv_log_YYYY_MM_DD.txt" in the
// documents directory, filtered by a level mask that is 0 (nothing written) unless raised.
// Main thread only.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace VeRev
{

// Level mask bits.
constexpr int kLogError = 0x02;
constexpr int kLogWarning = 0x04;
constexpr int kLogInfo = 0x08;
constexpr int kLogDebug = 0x10;
constexpr int kLogChannel0 = 0x20; // channel n is kLogChannel0 << n, n = 0..7

extern int g_nLogLevel;
extern bool g_bLogOutputOn;   // lines go to a file at all
extern bool g_bAddTimeStamp;  // prefix each new line with the time of day
extern bool g_bTraceOutputOn; // trace output wanted (no destination on this platform)
extern FILE* g_hDefaultLogFile;

} // namespace VeRev

// Tab indentation written at the start of each new line; a scope object raises it.
class CKvIndent
{
public:
    static int g_IndentLevel;
    CKvIndent() { ++g_IndentLevel; }
    ~CKvIndent() { --g_IndentLevel; }
};

bool DebugInitialize();
void DebugShutdown();
// Null name: the day's default file, opened on first use. Otherwise opens that file.
// Both live in the documents directory and are opened for appending.
FILE* OpenLogFile(const char* name);

void DebugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugLogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugLogWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugLogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugLogChannel(int channel, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes to the named file in the documents directory whatever the mask.
void DebugLogToFile(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A problem the player or maintainer must hear of (a file that cannot be read or written,
// content that cannot be loaded, a feature that is not available): one line on stderr after
// the program's name, and an [ERROR] line in the day's log file whatever the mask. The text
// names the file and the reason.
void KvReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
void KvReportV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Keeps the day logs small: removes all but the newest keepFiles of them from the documents
// directory, and caps the day's file at maxBytes (later masked lines are dropped, after one
// line that says so; KvReport lines are always written); a negative keepFiles keeps them
// all, a maxBytes of 0 lifts the cap.
// Called at start-up. Returns false, naming the file on stderr, when an old log cannot be
// removed.
bool KvLimitLogFiles(int keepFiles, long maxBytes);

// Debugger-console variants: no destination here, only the line-start state is kept.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugTraceInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugTraceWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugTraceError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugTraceChannel(int channel, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Writes one error line naming the source file, function and line to stderr, and goes on.
#define KV_CHECK(cond)                                                                                       \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            std::fprintf(stderr, "%s:%d: %s: check failed: %s\n", __FILE__, __LINE__, __func__, #cond);      \
    } while (0)
