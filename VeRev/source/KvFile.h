// Static file helpers over the engine's file utilities: the documents, download and cache
// directories, whole-file copy and write, directory creation, asset path resolution and
// the little-endian field readers of the saved-game parser. Failures are bool results only.
// Paths are built as std::string and never cut; the char-buffer forms are checked and give
// null (and an empty buffer) when a path does not fit.
#pragma once

#include <cstddef>
#include <string>

class CKvFile
{
public:
    // Default size of a caller's path buffer for the char-buffer forms.
    static constexpr size_t kPathSize = 256;
    // Byte width of a "long" field in stored data.
    static int g_nSizeOfLong;

    // Documents directory (ends with '/'): saved game, log, screenshots. Cached on first use.
    static const char* GetDocPath();
    static std::string GetFileWithDocPath(const char* name);
    // dst = documents directory + name; null (dst "") when that does not fit in dstSize.
    static char* GetFileWithDocPath(char* dst, const char* name, size_t dstSize = kPathSize);
    // Folder of the documents directory that holds every download (ends with '/').
    static constexpr const char* kDownloadFolder = "downloads/";
    // Where downloaded data goes: the download folder of the documents directory (made by
    // whoever writes into it). Nothing else of the game lives there. "" when the documents
    // path is too long to hold it.
    static const char* GetDownloadContentPath();
    static std::string GetFileWithDownloadContentPath(const char* name);
    static char* GetFileWithDownloadContentPath(char* dst, const char* name, size_t dstSize = kPathSize);
    // Temporary-files directory; the game never writes there.
    static const char* GetCachePath();
    // Full path of an asset ("assets/..."), or "" when no search root holds it.
    static std::string GetFileWithResPath(const char* name);
    static char* GetFileWithResPath(char* dst, const char* name, size_t dstSize = kPathSize);
    // Makes sure the documents directory can hold the game's files: it exists (created with
    // its parents), is a directory, and its path with longestName stays within the system's
    // path limit. false with the directory and the reason in error otherwise. (Whether it
    // is writable shows, and is reported, when a file is written.)
    static bool CheckDocPath(const char* longestName, std::string* error);
    // Forgets the cached directories so the next call asks the engine again
    // (after the documents directory was changed, e.g. by a test or a command-line option).
    static void ResetPaths();

    // True for an existing asset and for an existing file given by absolute path.
    static bool Exists(const char* path);
    // Copies a whole file. The source is read only when it is a regular file (no link, no
    // FIFO); the copy goes to a side file of a fresh name that replaces dst once it is whole
    // and on disk, so dst is never cut short, and a link at dst is replaced, not followed.
    // false with the reason in error (when given).
    static bool copyFile(const char* src, const char* dst, std::string* error = nullptr);
    // Writes size bytes as the whole content of path, the same way (a side file renamed over
    // path); path must be absent or a regular file.
    static bool copyMemToFile(const char* path, const unsigned char* data, unsigned size);
    // Makes sure every directory along path exists (the last component is a directory too).
    static bool CreatePath(const char* path);
    // Creates one directory; true when it exists afterwards.
    static bool CreateDir(const char* path);
    // Text after the last "." of path, or "" without one.
    static const char* GetExt(const char* path);

    // Field readers: copy the value and return the position after it. No alignment needed.
    static unsigned char* ReadBool(unsigned char* p, bool* out);
    static unsigned char* ReadChar(unsigned char* p, char* out);
    static unsigned char* ReadUnsignedChar(unsigned char* p, unsigned char* out);
    static unsigned char* ReadInt(unsigned char* p, int* out);
    static unsigned char* ReadUnsignedLong(unsigned char* p, unsigned long* out);
    static unsigned char* ReadLong(unsigned char* p, long* out);
    static unsigned char* ReadDWord(unsigned char* p, unsigned long* out);

    static bool IsCloudAvailable() { return false; }
};
