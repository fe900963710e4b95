// Static file helpers over eng::FileUtils and stdio.

#include "KvFile.h"

#include "engine/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

int CKvFile::g_nSizeOfLong = 4;

static char s_szDocPath[CKvFile::kPathSize];
static char s_szDownloadPath[CKvFile::kPathSize];
static char s_szCachePath[CKvFile::kPathSize];

static void CopyBounded(char* dst, size_t dstSize, const char* src)
{
    if (!dst || dstSize == 0)
        return;
    std::snprintf(dst, dstSize, "%s", src ? src : "");
}

static char* JoinBounded(char* dst, size_t dstSize, const char* dir, const char* name)
{
    if (dst && dstSize > 0)
        std::snprintf(dst, dstSize, "%s%s", dir, name ? name : "");
    return dst;
}

const char* CKvFile::GetDocPath()
{
    if (s_szDocPath[0] == '\0')
        CopyBounded(s_szDocPath, sizeof(s_szDocPath),
                    eng::FileUtils::getInstance()->getWritablePath().c_str());
    return s_szDocPath;
}

char* CKvFile::GetFileWithDocPath(char* dst, const char* name, size_t dstSize)
{
    return JoinBounded(dst, dstSize, GetDocPath(), name);
}

const char* CKvFile::GetDownloadContentPath()
{
    // A folder of its own, so no name a server gives can reach the saved game, the log or
    // the analytics journal beside it. A documents path too long to hold it gives "", which
    // every download refuses.
    if (s_szDownloadPath[0] == '\0')
    {
        const std::string path = std::string(GetDocPath()) + kDownloadFolder;
        if (path.size() < sizeof(s_szDownloadPath))
            CopyBounded(s_szDownloadPath, sizeof(s_szDownloadPath), path.c_str());
    }
    return s_szDownloadPath;
}

char* CKvFile::GetFileWithDownloadContentPath(char* dst, const char* name, size_t dstSize)
{
    return JoinBounded(dst, dstSize, GetDownloadContentPath(), name);
}

const char* CKvFile::GetCachePath()
{
    if (s_szCachePath[0] == '\0')
    {
        std::string dir;
        const char* xdg = std::getenv("XDG_CACHE_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && xdg[0] == '/')
            dir = std::string(xdg) + "/tilequill/";
        else if (home && *home)
            dir = std::string(home) + "/.cache/tilequill/";
        else
            dir = "/tmp/tilequill/";
        CopyBounded(s_szCachePath, sizeof(s_szCachePath), dir.c_str());
    }
    return s_szCachePath;
}

char* CKvFile::GetFileWithResPath(char* dst, const char* name, size_t dstSize)
{
    std::string full = eng::FileUtils::getInstance()->fullPathForFilename(name ? name : "");
    CopyBounded(dst, dstSize, full.c_str());
    return dst;
}

void CKvFile::ResetPaths()
{
    s_szDocPath[0] = '\0';
    s_szDownloadPath[0] = '\0';
    s_szCachePath[0] = '\0';
}

bool CKvFile::Exists(const char* path)
{
    return path && eng::FileUtils::getInstance()->isFileExist(path);
}

bool CKvFile::copyFile(const char* src, const char* dst)
{
    if (!src || !dst)
        return false;
    FILE* in = std::fopen(src, "rb");
    if (!in)
        return false;
    FILE* out = std::fopen(dst, "wb");
    if (!out)
    {
        std::fclose(in);
        return false;
    }
    const size_t kChunk = 8192;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(kChunk));
    bool ok = buffer != nullptr;
    while (ok && !std::feof(in))
    {
        size_t got = std::fread(buffer, 1, kChunk, in);
        if (got < kChunk && std::ferror(in))
        {
            ok = false;
            break;
        }
        if (got > 0 && std::fwrite(buffer, 1, got, out) != got)
            ok = false;
    }
    std::free(buffer);
    std::fclose(in);
    if (std::fclose(out) != 0)
        ok = false;
    if (!ok)
        std::remove(dst);
    return ok;
}

bool CKvFile::copyMemToFile(const char* path, const unsigned char* data, unsigned size)
{
    if (!path)
        return false;
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = size == 0 || (data && std::fwrite(data, 1, size, f) == size);
    if (std::fclose(f) != 0)
        ok = false;
    if (!ok)
        std::remove(path);
    return ok;
}

bool CKvFile::CreateDir(const char* path)
{
    if (!path || !*path)
        return false;
    if (::mkdir(path, 0755) == 0)
        return true;
    struct stat st;
    return errno == EEXIST && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool CKvFile::CreatePath(const char* path)
{
    if (!path)
        return false;
    char work[kPathSize];
    CopyBounded(work, sizeof(work), path);
    for (char* p = work; *p; ++p)
    {
        if (*p != '/')
            continue;
        // Only a separator that ends a non-empty component makes a prefix to create.
        if (p == work || p[-1] == '/')
            continue;
        *p = '\0';
        bool ok = CreateDir(work);
        *p = '/';
        if (!ok)
            return false;
    }
    return CreateDir(work);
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
