// Static file helpers over eng::FileUtils and stdio.

#include "KvFile.h"

#include "engine/FileUtils.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Builds the game's file paths, creates directories, copies and writes whole files, and decodes
// stored fields. The three directory strings are filled on first request and then shared by the
// path builders; the download path is built from the documents path, so the two must be forgotten
// together. Files are replaced through a side file, so a failed copy leaves the target as it was.
// The field readers chain: each returns the position for the next, without any bounds check, so
// the caller must know that enough bytes remain.
int CKvFile::g_nSizeOfLong = 4;

static std::string s_docPath;
static std::string s_downloadPath;
static std::string s_cachePath;

// dst = text when it fits in dstSize bytes with its zero; else dst "" and null.
static char* CopyChecked(char* dst, size_t dstSize, const std::string& text)
{
    if (!dst || dstSize == 0)
        return nullptr;
    // The terminating zero needs a byte too: a 256-byte buffer takes at most 255 characters.
    if (text.size() >= dstSize)
    {
        dst[0] = '\0';
        return nullptr;
    }
    std::memcpy(dst, text.c_str(), text.size() + 1);
    return dst;
}

const char* CKvFile::GetDocPath()
{
    // The returned pointer refers to the static string, so it must not be kept across ResetPaths.
    if (s_docPath.empty())
        s_docPath = eng::FileUtils::getInstance()->getWritablePath();
    return s_docPath.c_str();
}

std::string CKvFile::GetFileWithDocPath(const char* name)
{
    return std::string(GetDocPath()) + (name ? name : "");
}

char* CKvFile::GetFileWithDocPath(char* dst, const char* name, size_t dstSize)
{
    return CopyChecked(dst, dstSize, GetFileWithDocPath(name));
}

const char* CKvFile::GetDownloadContentPath()
{
    // A folder of its own, so no name a server gives can reach the saved game, the log or
    // the analytics journal beside it.
    if (s_downloadPath.empty())
        s_downloadPath = std::string(GetDocPath()) + kDownloadFolder;
    return s_downloadPath.c_str();
}

std::string CKvFile::GetFileWithDownloadContentPath(const char* name)
{
    return std::string(GetDownloadContentPath()) + (name ? name : "");
}

char* CKvFile::GetFileWithDownloadContentPath(char* dst, const char* name, size_t dstSize)
{
    return CopyChecked(dst, dstSize, GetFileWithDownloadContentPath(name));
}

const char* CKvFile::GetCachePath()
{
    if (s_cachePath.empty())
    {
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        // A relative XDG_CACHE_HOME is ignored and HOME is tried next; with HOME=/home/u the
        // result is /home/u/.cache/tilequill/.
        if (xdg && xdg[0] == '/')
            s_cachePath = std::string(xdg) + "/tilequill/";
        else if (home && *home)
            s_cachePath = std::string(home) + "/.cache/tilequill/";
        else
            s_cachePath = "/tmp/tilequill/";
    }
    return s_cachePath.c_str();
}

std::string CKvFile::GetFileWithResPath(const char* name)
{
    return eng::FileUtils::getInstance()->fullPathForFilename(name ? name : "");
}

char* CKvFile::GetFileWithResPath(char* dst, const char* name, size_t dstSize)
{
    return CopyChecked(dst, dstSize, GetFileWithResPath(name));
}

bool CKvFile::CheckDocPath(const char* longestName, std::string* error)
{
    const std::string dir = GetDocPath();
    // The error code arrives by value, because building the message could change errno.
    auto fail = [&](int code)
    {
        if (error)
            *error = "cannot use the data folder " + dir + ": " + std::strerror(code);
        return false;
    };
    // PATH_MAX counts the terminating zero, so a combined length equal to it is already too long.
    if (dir.size() + std::strlen(longestName ? longestName : "") >= PATH_MAX)
        return fail(ENAMETOOLONG);
    if (!CreatePath(dir.c_str()))
        return fail(errno);
    return true;
}

void CKvFile::ResetPaths()
{
    s_docPath.clear();
    s_downloadPath.clear();
    s_cachePath.clear();
}

bool CKvFile::Exists(const char* path)
{
    return path && eng::FileUtils::getInstance()->isFileExist(path);
}

bool CKvFile::copyFile(const char* src, const char* dst, std::string* error)
{
    std::string why;
    std::string& reason = error ? *error : why;
    if (!src || !dst)
    {
        reason = "no file named";
        return false;
    }
    // Read without following a link or waiting on a FIFO; written to a side file of a fresh
    // name that replaces dst only once the copy is whole and on disk.
    const int in = eng::FileUtils::openForReading(src, &reason);
    if (in < 0)
        return false;
    std::string side;
    const int out = eng::FileUtils::createSideFile(dst, side, &reason);
    if (out < 0)
    {
        ::close(in);
        return false;
    }
    const size_t kChunk = 8192;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(kChunk));
    int code = buffer ? 0 : ENOMEM;
    while (code == 0)
    {
        const ssize_t got = ::read(in, buffer, kChunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            code = got == 0 ? 0 : errno;
            break;
        }
        // A write may take fewer bytes than asked: if 5000 of 8192 go out, the next pass sends the
        // remaining 3192 from offset 5000.
        for (ssize_t done = 0; code == 0 && done < got;)
        {
            const ssize_t put = ::write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            // A write that returns 0 sets no errno and would repeat forever, so it ends the copy
            // as EIO.
            if (put <= 0)
                code = put < 0 ? errno : EIO;
            else
                done += put;
        }
    }
    std::free(buffer);
    ::close(in);
    // Covers a failed allocation, read or write alike; the side file is removed and dst has not
    // been touched.
    if (code != 0)
    {
        ::close(out);
        ::unlink(side.c_str());
        reason = std::strerror(code);
        return false;
    }
    return eng::FileUtils::commitSideFile(out, side, dst, &reason);
}

bool CKvFile::copyMemToFile(const char* path, const unsigned char* data, unsigned size)
{
    // Null data is accepted with size 0, which writes an empty file.
    if (!path || (size > 0 && !data))
        return false;
    return eng::FileUtils::writeFileAtomically(path, data, size, nullptr);
}

bool CKvFile::CreateDir(const char* path)
{
    if (!path || !*path)
        return false;
    if (::mkdir(path, 0755) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat st;
    // stat follows links, so a link to a directory counts as a directory.
    if (::stat(path, &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    errno = ENOTDIR; // something else holds the name: say so rather than "exists"
    return false;
}

bool CKvFile::CreatePath(const char* path)
{
    if (!path)
        return false;
    const std::string work = path;
    // Starting at 1 skips the root slash. For "/a//b" the loop creates "/a" and passes over the
    // second slash; the call after the loop creates the last component.
    for (size_t i = 1; i < work.size(); ++i)
    {
        // Only a separator that ends a non-empty component makes a prefix to create.
        if (work[i] != '/' || work[i - 1] == '/')
            continue;
        if (!CreateDir(work.substr(0, i).c_str()))
            return false;
    }
    return CreateDir(path);
}

const char* CKvFile::GetExt(const char* path)
{
    if (!path)
        return "";
    const char* dot = std::strrchr(path, '.');
    return dot ? dot + 1 : path + std::strlen(path);
}

unsigned char* CKvFile::ReadBool(unsigned char* p, bool* out)
{
    *out = *p != 0;
    return p + 1;
}

unsigned char* CKvFile::ReadChar(unsigned char* p, char* out)
{
    *out = static_cast<char>(*p);
    return p + 1;
}

unsigned char* CKvFile::ReadUnsignedChar(unsigned char* p, unsigned char* out)
{
    *out = *p;
    return p + 1;
}

static uint32_t ReadLE32(const unsigned char* p)
{
    // Each byte is widened before shifting, since a promoted int would overflow for a top byte of
    // 0x80 or more. Bytes 78 56 34 12 give 0x12345678.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

unsigned char* CKvFile::ReadInt(unsigned char* p, int* out)
{
    *out = static_cast<int32_t>(ReadLE32(p));
    return p + 4;
}

unsigned char* CKvFile::ReadUnsignedLong(unsigned char* p, unsigned long* out)
{
    *out = ReadLE32(p);
    // Four bytes are decoded, but the step is the stored width, not sizeof(long), which is 8 on
    // 64-bit Linux.
    return p + g_nSizeOfLong;
}

unsigned char* CKvFile::ReadLong(unsigned char* p, long* out)
{
    *out = static_cast<int32_t>(ReadLE32(p));
    return p + g_nSizeOfLong;
}

unsigned char* CKvFile::ReadDWord(unsigned char* p, unsigned long* out)
{
    *out = ReadLE32(p);
    return p + g_nSizeOfLong;
}
